// The vehicle screen over the 3D room: browsing, the padlock, buy, upgrade
// and the fully-upgraded marker, the four figure bars, free gold and play.
// Which showroom is built follows the menus' setting.
#include "content/menus/menu_dressing.h"
#include "content/menus/ui_scene_build.h"
#include "game/garage/orbit_camera.h"
#include "game/garage/vehicle_menu_manager.h"
#include "game/garage/vehicle_menu_manager_off_road.h"
#include "game/menus/main_menu_manager.h"
#include "game/menus/profile_access.h"

namespace content::menus {

namespace p = ui::palette;

namespace {

// Carries the shared objects back to the showroom's builder, which copies them into its own
// manager; the two manager types are set up separately.
struct CommonControls {
  kv::GameObject* padlock = nullptr;
  kv::GameObject* buy = nullptr;
  kv::Text* buyPrice = nullptr;
};

// Controls both showrooms share; `showroom` takes the browse and free-gold presses.
CommonControls commonControls(MenuBuild& b, kv::GameObject& s, kv::Component& showroom) {
  // The showroom comes in as a plain component and its operations are bound by name, so both
  // managers have to offer loadPreviousCar, loadNextCar and ShowRewardedAdd under exactly these
  // names.
  auto& e = b.e;
  CommonControls c;
  auto& name = ui::label(e, s, "VehicleName", ui::at(0.5f, 1, 0, -130, 600, 60), "", look::title);
  name.bold = true;
  auto& namer = s.AddComponent<ShowroomNameLabel>();
  // The names follow the order of settings.vehicles, the same list the room is built from, so a
  // name and its car share an index: vehicle n is at n - 1.
  for (const auto& look : b.settings.vehicles) namer.names.push_back(look.name);
  namer.label = &name;

  ui::button(e, s, "Previous", ui::centered(-290, 10, 96, 96), "<", kv::Color{0, 0, 0, 0.5f}, &showroom,
             "loadPreviousCar", {}, 56);
  ui::button(e, s, "Next", ui::centered(290, 10, 96, 96), ">", kv::Color{0, 0, 0, 0.5f}, &showroom, "loadNextCar", {},
             56);

  // Under the vehicle's name, whatever the window's shape.
  auto& padlock = ui::group(e, s, "Padlock", ui::centered(0, 90, 240, 200));
  icon(e, padlock, "Icon", ui::centered(0, 25, 110, 110), b.art.padlock);
  ui::label(e, padlock, "Caption", ui::centered(0, -60, 240, 40), "LOCKED", look::heading).bold = true;
  c.padlock = &padlock;

  auto& buy = ui::button(e, s, "Buy", ui::at(0.5f, 0, 0, 90, 320, 96), "", p::accent, &b.hub, "openCarUnlockPopup");
  ui::label(e, buy.gameObject(), "Caption", ui::at(0, 0.5f, 70, 0, 120, 50), "BUY", look::heading).bold = true;
  c.buyPrice = &price(e, buy.gameObject(), "Price", ui::at(1, 0.5f, -100, 0, 180, 50), b.art.coin);
  c.buy = &buy.gameObject();

  auto& play = ui::button(e, s, "Play", ui::at(1, 0, -180, 90, 300, 104), "PLAY", p::good, &b.hub, "openGameModesMenu",
                          {}, 48);
  // The caption is looked up by the child name "Text" that ui::button gives it; the lookup is used
  // unchecked.
  play.gameObject().find("Text")->GetComponent<kv::Text>()->bold = true;
  // This is a second binding on the same button: openGameModesMenu was bound when it was created,
  // so a press reaches both the hub and the sound.
  bind(play, lockedSound(e, b.sounds, play.gameObject(), &padlock, false), "Play");  // a "no" while the car is locked
  auto& gold = ui::button(e, s, "FreeGold", ui::at(0, 0, 180, 90, 300, 84), "", look::purple, &showroom,
                          "ShowRewardedAdd");
  icon(e, gold.gameObject(), "Icon", ui::at(0, 0.5f, 46, 0, 48, 40), b.art.video);
  ui::label(e, gold.gameObject(), "Caption", ui::at(0.5f, 0.5f, 26, 0, 220, 40), "FREE GOLD", look::body).bold = true;
  backButton(e, s, b.hub);
  return c;
}

// A figure: its caption and a bar whose element 0 (the next upgrade) sits
// behind element 1 (now).
void figureBar(MenuBuild& b, kv::GameObject& panel, const char* name, const char* caption, float y,
               std::vector<kv::Ref<kv::Image>>& bars) {
  auto& e = b.e;
  auto& row = ui::group(e, panel, name, ui::at(0.5f, 1, 0, y, 240, 60));
  ui::label(e, row, "Caption", ui::at(0, 1, 120, -12, 240, 26), caption, look::small, look::muted,
            kv::TextAnchor::MiddleLeft);
  auto& track = ui::panel(e, row, "Bar", ui::at(0.5f, 0, 0, 14, 240, 20), kv::Color{0, 0, 0, 0.5f}, 8);
  // The bar is display only, so it must not catch taps meant for something else.
  track.raycastTarget = false;
  auto fillImage = [&](const char* n, kv::Color color) -> kv::Image& {
    auto& img = ui::panel(e, track.gameObject(), n, ui::fill(2), color, 7);
    // A filled image is cut off by its fill amount, so the bar's length can change without
    // touching its rect.
    img.type = kv::ImageType::Filled;
    img.fillMethod = kv::FillMethod::Horizontal;
    img.raycastTarget = false;
    return img;
  };
  // Next is created before Now so that Now is drawn over it. With Now at 0.5 and Next at 0.6, only
  // the strip between the two shows in the paler orange, as the gain of the upgrade.
  auto& next = fillImage("Next", kv::Color{0.98f, 0.62f, 0.10f, 0.45f});
  auto& now = fillImage("Now", p::accent);
  bars = {&next, &now};
}

void driveOutShowroom(MenuBuild& b, kv::GameObject& s) {
  auto& e = b.e;
  // This room is built with vehicle 1 whatever the profile says; only the orbit showroom reads the
  // selected vehicle here.
  GarageRoom room = buildGarageRoom(e, ShowroomKind::DriveOut, 1, b.settings.vehicles);
  auto& vm = s.AddComponent<VehicleMenuManager>();
  // offRoadShowroom stays null, so code that gets the MenuBuild later can tell which showroom
  // exists, or use showroomComponent for either.
  b.showroom = &vm;
  b.showroomComponent = &vm;
  vm.menuManger = &b.hub;
  vm.target = room.exitPoint;
  vm.speed = 16;
  for (auto* car : room.cars) vm.GarageCars.push_back(car);
  // The manager has to exist before this call, because the controls are bound to it; the objects
  // it needs from them can be assigned only afterwards.
  CommonControls c = commonControls(b, s, vm);
  vm.carLock = c.padlock;
  vm.BuyButton = c.buy;
  vm.BuyPrice = c.buyPrice;

  // Buy, Upgrade and FullyUpgraded share one place at the bottom centre and would cover each other
  // if shown together, so the manager gets each object to switch.
  auto& upgrade = ui::button(e, s, "Upgrade", ui::at(0.5f, 0, 0, 90, 360, 96), "", p::blue, &b.hub,
                             "openCarUpGradePopup");
  ui::label(e, upgrade.gameObject(), "Caption", ui::at(0, 0.5f, 96, 0, 170, 50), "UPGRADE", look::heading).bold = true;
  vm.UpgradePrice = &price(e, upgrade.gameObject(), "Price", ui::at(1, 0.5f, -95, 0, 170, 50), b.art.cash);
  vm.UpgradeButton = &upgrade.gameObject();
  // A panel and not a button: at the last upgrade there is nothing left to press.
  auto& full = ui::panel(e, s, "FullyUpgraded", ui::at(0.5f, 0, 0, 90, 360, 96), look::neutral, 14);
  ui::label(e, full.gameObject(), "Caption", ui::fill(), "FULLY UPGRADED", look::heading, p::gold).bold = true;
  vm.FullyUpgradedButton = &full.gameObject();

  auto& figures = ui::panel(e, s, "Figures", ui::at(0, 0.5f, 160, 10, 270, 300), kv::Color{0, 0, 0, 0.45f}, 16);
  figures.raycastTarget = false;
  // The rows are 60 high and 70 apart, which leaves 10 between them; the last, centred at -260,
  // ends at -290 inside the panel's 300.
  figureBar(b, figures.gameObject(), "Speed", "SPEED", -50, vm.SpeedBars);
  figureBar(b, figures.gameObject(), "Acceleration", "ACCELERATION", -120, vm.AccBars);
  figureBar(b, figures.gameObject(), "Control", "CONTROL", -190, vm.CtrlBars);
  figureBar(b, figures.gameObject(), "Nitro", "NITRO", -260, vm.N2oBars);
}

void orbitShowroom(MenuBuild& b, kv::GameObject& s) {
  // There may be no profile yet, and then the room starts with vehicle 1.
  auto profile = currentProfile();
  GarageRoom room =
      buildGarageRoom(b.e, ShowroomKind::Orbit, profile ? profile->CurrentSelectedVehicle : 1, b.settings.vehicles);
  auto& vm = s.AddComponent<VehicleMenuManagerOffRoad>();
  b.offRoadShowroom = &vm;
  b.showroomComponent = &vm;
  vm.menuManger = &b.hub;
  for (auto* car : room.cars) vm.GarageCars.push_back(car);
  vm.garageOrbitCamera = room.orbit;
  // The orbit showroom takes just these shared controls; it has no upgrade button and no figure
  // bars.
  CommonControls c = commonControls(b, s, vm);
  vm.carLock = c.padlock;
  vm.BuyButton = c.buy;
  vm.BuyPrice = c.buyPrice;
}

}  // namespace

void buildShowroomScreen(MenuBuild& b) {
  auto& s = screen(b.e, b.menuCanvas, "VehicleMenu");
  b.screens[static_cast<int>(MenuNames::VEHICLE_MENU)] = &s;
  // Every kind other than Orbit gets the drive-out showroom, so exactly one of the two is built.
  if (b.settings.showroom == ShowroomKind::Orbit)
    orbitShowroom(b, s);
  else
    driveOutShowroom(b, s);
}

}  // namespace content::menus
