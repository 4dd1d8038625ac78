// The popups' figures, the reward claims and the settings popup.
#include <gtest/gtest.h>

#include "game/menus/car_unlock_popup_menu.h"
#include "game/menus/congrats_popup.h"
#include "game/menus/level_up_menu_manager.h"
#include "game/menus/no_video_alert_dialog_manager.h"
#include "game/menus/setting_menu_manger.h"
#include "tests/game/menus/menu_test_support.h"
#include "vehicle/vehicle_controller.h"

using menutest::HubWorld;
using menutest::SentEvent;

namespace {
// The label hangs under the given parent, so it goes with that popup. The engine owns the
// component, and the returned pointer is good until its scene is replaced.
kv::Text* labelOn(kv::Engine& e, kv::GameObject& parent, const std::string& name) {
  return &e.createObject(name, &parent).AddComponent<kv::Text>();
}
}  // namespace

// Opens the popup twice, in separate worlds, to check that isCarBuy picks which price the held
// gold is taken from. With true it is the selected vehicle's unlock price: 3000 - 1200 = 1800.
// With false it is the selected environment's price: 1500 - 1499 = 1, the smallest shortfall there
// can be.
TEST(OutOfCashMenu, ShowsTheShortfallOfTheLastCheckedPurchase) {
  struct Case {
    bool isCarBuy;
    int gold;
    const char* needed;
  };
  for (const Case& c : {Case{true, 1200, "1800"}, Case{false, 1499, "1"}}) {
    SCOPED_TRACE(c.isCarBuy);
    HubWorld h;
    h.profile().CurrentSelectedVehicle = 2;
    // The selection counts from one and the list from zero, so vehicle 2 is CarsList.at(1).
    h.profile().CarsList.at(1).UnlockPrice = 3000;
    h.profile().CurrentEnvironment = 2;  // priced 1500
    h.profile().PlayerGold = c.gold;
    OutOfCashMenu* menu = nullptr;
    h.enter([&](HubWorld& hw, kv::Engine& e) {
      auto& p = hw.popup(SubMenuNames::OUT_OF_CASH);
      menu = &p.AddComponent<OutOfCashMenu>();
      menu->requiredCoins = labelOn(e, p, "Needed");
      menu->totalCoins = labelOn(e, p, "Held");
    });
    // This has to follow the HubWorld constructor, whose resetStatics() clears the flag, and come
    // before showSubMenu, because the expected texts depend on it.
    OutOfCashMenu::isCarBuy = c.isCarBuy;
    h.hub->showSubMenu(SubMenuNames::OUT_OF_CASH);
    EXPECT_EQ(menu->requiredCoins->text, c.needed);
    EXPECT_EQ(menu->totalCoins->text, std::to_string(c.gold));
  }
}

TEST(CarUnlockPopupMenu, UnlockShowsTheUnlockPriceUpgradeTheUpgradePrice) {
  HubWorld h;
  // Vehicle 4 is CarsList.at(3). Its two prices differ, so a popup that read the wrong one would
  // show the wrong figure.
  h.profile().CurrentSelectedVehicle = 4;
  h.profile().CarsList.at(3).UnlockPrice = 5000;
  h.profile().CarsList.at(3).UpgradePrice = 3000;
  CarUnlockPopupMenu *unlock = nullptr, *upgrade = nullptr;
  h.enter([&](HubWorld& hw, kv::Engine& e) {
    auto& a = hw.popup(SubMenuNames::CAR_UNLOCK_POPUP);
    unlock = &a.AddComponent<CarUnlockPopupMenu>();
    unlock->requiredCoins = labelOn(e, a, "Price");
    auto& b = hw.popup(SubMenuNames::CAR_UPGRADE_POPUP);
    upgrade = &b.AddComponent<CarUnlockPopupMenu>();
    // Both popups use the same component class, and this flag alone makes the second one show
    // UpgradePrice instead of UnlockPrice.
    upgrade->isUpgrade = true;
    upgrade->requiredCoins = labelOn(e, b, "Price");
  });
  h.hub->showSubMenu(SubMenuNames::CAR_UNLOCK_POPUP);
  h.hub->showSubMenu(SubMenuNames::CAR_UPGRADE_POPUP);
  EXPECT_EQ(unlock->requiredCoins->text, "5000");
  EXPECT_EQ(upgrade->requiredCoins->text, "3000");
}

// Follows the gold through both popups: 100 stays 100 when the first is closed unclaimed, a claim
// makes it 150, and the level-up claim makes it 200. The memory copy and the file are read
// separately, because a claim must change both.
TEST(RewardPopups, OnlyTheClaimGrantsAndSaves) {
  HubWorld h;
  h.profile().PlayerGold = 100;
  h.profile().Rank = 3;
  CongratsPopup* congrats = nullptr;
  LevelUpMenuManager* levelUp = nullptr;
  h.enter([&](HubWorld& hw, kv::Engine& e) {
    auto& a = hw.popup(SubMenuNames::CONGRATS_POPUP);
    congrats = &a.AddComponent<CongratsPopup>();
    congrats->requiredCoins = labelOn(e, a, "Reward");
    auto& b = hw.popup(SubMenuNames::LEVEL_UP);
    levelUp = &b.AddComponent<LevelUpMenuManager>();
    levelUp->requiredCoins = labelOn(e, b, "Reward");
    levelUp->rankText = labelOn(e, b, "Rank");
  });
  h.hub->showSubMenu(SubMenuNames::CONGRATS_POPUP);
  EXPECT_EQ(congrats->requiredCoins->text, "50");
  h.hub->CloseSubMenu();
  EXPECT_EQ(h.profile().PlayerGold, 100);
  h.hub->showSubMenu(SubMenuNames::CONGRATS_POPUP);
  congrats->giveReward();
  EXPECT_EQ(h.profile().PlayerGold, 150);
  // saved() loads the file afresh, so this fails if the claim changed the profile in memory
  // without writing it.
  EXPECT_EQ(h.saved().PlayerGold, 150);

  h.hub->showSubMenu(SubMenuNames::LEVEL_UP);
  // The popup shows the rank about to be reached, the stored 3 plus 1. The file is checked for
  // rank 4 after giveReward().
  EXPECT_EQ(levelUp->rankText->text, "4");
  EXPECT_EQ(levelUp->requiredCoins->text, "50");
  levelUp->giveReward();
  EXPECT_EQ(h.saved().Rank, 4);
  EXPECT_EQ(h.saved().PlayerGold, 200);
  EXPECT_EQ(h.gold->text, "200") << "the top bar shows the balance the claims made";
}

namespace {
// In the picture array an even index is a control's "off" picture and the next odd one its "on"
// picture, so the wheel has 2 for off and 3 for on.
struct Settings {
  SettingMenuManger* menu = nullptr;
  std::array<std::shared_ptr<kv::Texture>, 6> pictures;  // tilt off/on, wheel off/on, buttons off/on
};

// Call this from the setup passed to enter(), when the popup objects exist. The result points into
// that scene, so entering the hub again needs a new call.
Settings addSettings(HubWorld& h, kv::Engine& e) {
  Settings s;
  auto& p = h.popup(SubMenuNames::SETTING_MENU);
  s.menu = &p.AddComponent<SettingMenuManger>();
  // Separate texture objects are needed because the tests compare sprites by pointer. A shared one
  // would let a wrong picture pass.
  for (auto& t : s.pictures) t = std::make_shared<kv::Texture>();
  s.menu->TiltSprite = {s.pictures[0], s.pictures[1]};
  s.menu->SteeringSprite = {s.pictures[2], s.pictures[3]};
  s.menu->buttonsSprite = {s.pictures[4], s.pictures[5]};
  s.menu->Tilt = &e.createObject("Tilt", &p).AddComponent<kv::Image>();
  s.menu->Steering = &e.createObject("Steering", &p).AddComponent<kv::Image>();
  s.menu->buttons = &e.createObject("Buttons", &p).AddComponent<kv::Image>();
  auto& toggle = e.createObject("Sound", &p).AddComponent<kv::Toggle>();
  toggle.setIsOnWithoutNotify(true);
  toggle.addListener(*s.menu, "ToggleSound");
  s.menu->toggleSound = &toggle;
  return s;
}
}  // namespace

// A stored control turns its own picture on and the other two off: 2 gives tilt 0 (off), wheel 3
// (on) and buttons 4 (off), and sends "Steering". The unknown value 7 sends no event, sets no tilt
// picture and stays as stored, yet the profile is still saved.
TEST(SettingMenuManger, OpeningShowsTheStoredChoiceSendsItAndSaves) {
  struct Case {
    int stored;
    int tilt, wheel, buttons;  // picture index shown
    const char* event;         // nullptr: none
  };
  for (const Case& c : {Case{0, 0, 2, 5, "Buttons"}, Case{1, 1, 2, 4, "Tilt"}, Case{2, 0, 3, 4, "Steering"},
                        Case{7, -1, -1, -1, nullptr}}) {
    SCOPED_TRACE(c.stored);
    HubWorld h;
    h.profile().SelectedControl = c.stored;
    Settings s;
    h.enter([&](HubWorld& hw, kv::Engine& e) { s = addSettings(hw, e); });
    // Cleared after the hub has loaded, because the whole list is compared below and must hold
    // just what opening the popup sends.
    h.analytics->events.clear();
    h.profile().PlayerGold = 4321;  // only reaches the file through the popup's save
    h.hub->openSettings();
    EXPECT_EQ(h.saved().PlayerGold, 4321);
    if (!c.event) {
      EXPECT_TRUE(h.analytics->events.empty());
      EXPECT_EQ(s.menu->Tilt->sprite, nullptr);
      EXPECT_EQ(h.profile().SelectedControl, 7);
      // Leaving here also keeps the -1 picture indexes of this case from being used as array
      // positions.
      continue;
    }
    EXPECT_EQ(s.menu->Tilt->sprite, s.pictures[static_cast<std::size_t>(c.tilt)]);
    EXPECT_EQ(s.menu->Steering->sprite, s.pictures[static_cast<std::size_t>(c.wheel)]);
    EXPECT_EQ(s.menu->buttons->sprite, s.pictures[static_cast<std::size_t>(c.buttons)]);
    EXPECT_EQ(h.analytics->events, (std::vector<SentEvent>{{"ChangeController", {{"ControllerType", c.event}}}}));
  }
}

TEST(SettingMenuManger, ChoosingAControlStoresIt) {
  HubWorld h;
  Settings s;
  h.enter([&](HubWorld& hw, kv::Engine& e) { s = addSettings(hw, e); });
  h.hub->openSettings();
  // Choosing 1 and then 2 shows that a new choice also clears the steering flag of the previous
  // one, so the two modes are not on together.
  s.menu->ChangeController(1);
  EXPECT_EQ(h.saved().SelectedControl, 1);
  EXPECT_EQ(s.menu->Tilt->sprite, s.pictures[1]);
  EXPECT_TRUE(vehicle::VehicleController::useAccelerometerForSteering);
  s.menu->ChangeController(2);
  EXPECT_FALSE(vehicle::VehicleController::useAccelerometerForSteering);
  EXPECT_TRUE(vehicle::VehicleController::useSteeringWheelForSteering);
}

TEST(SettingMenuManger, SoundToggleSilencesSavesAndIsRestoredOnTheNextStart) {
  HubWorld h;
  Settings s;
  h.enter([&](HubWorld& hw, kv::Engine& e) { s = addSettings(hw, e); });
  h.hub->openSettings();
  // addSettings left the toggle on, so one press turns it off and reaches ToggleSound through the
  // listener.
  s.menu->toggleSound->press();
  EXPECT_EQ(h.w->audio().masterVolume, 0.0f);
  EXPECT_FALSE(h.saved().isSoundOn);
  // The next start of the menus applies the stored choice.
  h.w->audio().masterVolume = 1;
  // Loading the hub again builds new popups, so s must be filled again. The old pointers belong to
  // the replaced scene.
  h.enter([&](HubWorld& hw, kv::Engine& e) { s = addSettings(hw, e); });
  // Read before the settings popup is opened: the stored choice is applied when the hub starts,
  // not when the popup shows.
  EXPECT_EQ(h.w->audio().masterVolume, 0.0f);
  h.hub->openSettings();
  // addSettings switched the new toggle on, so finding it off means that opening the popup copied
  // the stored value into it.
  EXPECT_FALSE(s.menu->toggleSound->isOn());
}

TEST(SettingMenuManger, WithoutAProfileStoreOpeningDoesNothing) {
  kv::test::TestWorld w;
  // HubWorld normally does this in its constructor. This test uses a bare world to have no profile
  // store, so it must reset the statics itself.
  menutest::resetStatics();
  w->registerScene("S", [](kv::Engine& e) {
    auto& go = e.createObject("Settings");
    go.AddComponent<SettingMenuManger>();
  });
  w->loadSceneNow("S");
  w.frames(1);
  EXPECT_FALSE(w.logs().contains("Exception"));
}

TEST(NoVideoAlertDialogManager, OkDestroysTheWholeDialog) {
  kv::test::TestWorld w;
  NoVideoAlertDialogManager* dialog = nullptr;
  w->registerScene("S", [&](kv::Engine& e) {
    auto& root = e.createObject("NoVideoDialog");
    auto& card = e.createObject("Card", &root);
    dialog = &e.createObject("Ok", &card).AddComponent<NoVideoAlertDialogManager>();
    e.createObject("Other");
  });
  w->loadSceneNow("S");
  // The button sits two levels below the root, so the click has to climb past "Card" to remove the
  // whole dialog. "Other" is a separate root and must survive.
  dialog->okButtonClicked();
  // The objects are looked up after a further frame, which gives the destruction time to take
  // effect.
  w.frames(1);
  EXPECT_EQ(w->find("NoVideoDialog"), nullptr);
  EXPECT_NE(w->find("Other"), nullptr);
}
