// The drive-out showroom: browsing with its lock and drive-out, the buttons
// and bars of the selected vehicle, upgrades and the purchase.
#include "game/garage/vehicle_menu_manager.h"

#include <gtest/gtest.h>

#include "engine/render/animation.h"
#include "tests/game/menus/menu_test_support.h"

using menutest::HubWorld;
using menutest::SentEvent;

namespace {

// Wires a five-vehicle showroom whose outgoing vehicle drives to an exit point, and checks
// browsing, the drive-out, the stat bars, upgrades and the purchase. addShowroom builds the
// objects inside the hub scene, and the Showroom fixture edits the profile, enters the hub and
// opens the vehicle screen in that order. Tests then press the manager's operations directly and
// compare three places: the live profile, the saved profile and the widgets. Simulated time drives
// both the browse lock and the drive-out, so a test has to let it pass before the next press
// counts.
constexpr kv::Vec3 kExit{-12.36f, 1.51f, 13.45f};  // 12 units from the display spot

// Shared by the Showroom fixture and the rewarded-ad test, which needs a hub built with ads. The
// returned pointer refers to a component owned by the scene.
VehicleMenuManager* addShowroom(HubWorld& h, kv::Engine& e) {
  auto& screen = h.screen(MenuNames::VEHICLE_MENU);
  auto& vm = screen.AddComponent<VehicleMenuManager>();
  vm.menuManger = h.hub;
  // At 10 units per second the 12-unit way to the exit comes within 2 units after one second, the
  // figure the drive-out test is timed by.
  vm.speed = 10;
  auto& target = e.createObject("ExitPoint");
  target.transform().setPosition(kExit);
  vm.target = &target;
  for (int i = 1; i <= 5; ++i) {
    auto& car = e.createObject("Car" + std::to_string(i));
    // The animator starts disabled and the vehicle hidden, so a test that finds either one on
    // knows the manager did it.
    car.AddComponent<kv::Animator>().setEnabled(false);
    car.transform().setPosition(VehicleMenuManager::kDisplaySpot);
    car.SetActive(false);
    vm.GarageCars.push_back(&car);
  }
  vm.carLock = &e.createObject("Padlock", &screen);
  vm.BuyButton = &e.createObject("Buy", &screen);
  vm.UpgradeButton = &e.createObject("Upgrade", &screen);
  vm.FullyUpgradedButton = &e.createObject("FullyUpgraded", &screen);
  vm.BuyPrice = &e.createObject("BuyPrice", &screen).AddComponent<kv::Text>();
  vm.UpgradePrice = &e.createObject("UpgradePrice", &screen).AddComponent<kv::Text>();
  // Each stat has a pair of images: index 1 shows the present figure and index 0 the figure after
  // one more upgrade.
  for (auto* bars : {&vm.SpeedBars, &vm.AccBars, &vm.CtrlBars, &vm.N2oBars})
    for (int i = 0; i < 2; ++i) bars->push_back(&e.createObject("Bar", &screen).AddComponent<kv::Image>());
  return &vm;
}

struct Showroom {
  HubWorld h;
  VehicleMenuManager* vm = nullptr;
  explicit Showroom(std::function<void(PlayerDataSerializeable&)> profile = {}) {
    // The callback has to run before the hub is entered, since entering and showing the screen
    // read the profile.
    if (profile) profile(h.profile());
    h.enter([this](HubWorld& hw, kv::Engine& e) { vm = addShowroom(hw, e); });
    h.hub->showMenu(MenuNames::VEHICLE_MENU);
  }
  // Takes the vehicle's number counting from 1, like currentCar; at() throws for a number outside
  // the list.
  PlayerCar& car(int n) { return h.profile().CarsList.at(static_cast<std::size_t>(n - 1)); }
  kv::GameObject& garageCar(int n) { return *vm->GarageCars.at(static_cast<std::size_t>(n - 1)); }
  // Which of buy / upgrade / fully-upgraded / padlock are up.
  std::string buttons() const {
    // The names come in a fixed order, each followed by a space, so expected strings such as "buy
    // lock " end in one.
    std::string s;
    if (vm->BuyButton->activeSelf()) s += "buy ";
    if (vm->UpgradeButton->activeSelf()) s += "upgrade ";
    if (vm->FullyUpgradedButton->activeSelf()) s += "full ";
    if (vm->carLock->activeSelf()) s += "lock ";
    return s;
  }
};

}  // namespace

// Vehicle 3 is still locked, so it offers the purchase only, yet the upgrade price is filled in as
// well.
TEST(VehicleMenuManager, EnteringShowsTheSelectedVehicleWithItsAnimator) {
  Showroom s([](auto& p) { p.CurrentSelectedVehicle = 3; });
  EXPECT_EQ(s.vm->currentCar, 3);
  EXPECT_TRUE(s.garageCar(3).activeSelf());
  EXPECT_TRUE(s.garageCar(3).GetComponent<kv::Animator>()->enabled());
  EXPECT_EQ(s.buttons(), "buy lock ");
  EXPECT_EQ(s.vm->BuyPrice->text, "2500");
  EXPECT_EQ(s.vm->UpgradePrice->text, "2500");
  // Leaving parks it at the exit point, hidden.
  s.h.hub->handleBackMenu();
  EXPECT_FALSE(s.garageCar(3).activeSelf());
  EXPECT_EQ(s.garageCar(3).transform().position(), kExit);
}

// Every case gets its own showroom, because the lock after one browse step would swallow the next.
// The step changes the selection in the live profile while the saved one keeps its initial 1.
TEST(VehicleMenuManager, BrowsingWrapsAroundTheFiveVehicles) {
  struct Case {
    int from;
    bool next;
    int to;
  };
  for (const Case& c : {Case{5, true, 1}, Case{1, false, 5}, Case{3, true, 4}, Case{3, false, 2}}) {
    SCOPED_TRACE(testing::Message() << c.from << (c.next ? " next" : " previous"));
    Showroom s([&](auto& p) { p.CurrentSelectedVehicle = c.from; });
    if (c.next)
      s.vm->loadNextCar();
    else
      s.vm->loadPreviousCar();
    EXPECT_EQ(s.vm->currentCar, c.to);
    EXPECT_EQ(s.vm->previousCar, c.from);
    EXPECT_EQ(s.h.profile().CurrentSelectedVehicle, c.to);
    EXPECT_EQ(s.h.saved().CurrentSelectedVehicle, 1) << "browsing does not save";
  }
}

// The press at 1.4 s is refused and the one at 1.55 s accepted. The refused press therefore does
// not restart the lock, or the last one would fail too.
TEST(VehicleMenuManager, BrowsingIsLockedForOneAndAHalfSeconds) {
  Showroom s;
  s.vm->loadNextCar();
  s.h.w.seconds(1.4);
  s.vm->loadNextCar();
  EXPECT_EQ(s.vm->currentCar, 2);
  s.h.w.seconds(0.15);
  s.vm->loadNextCar();
  EXPECT_EQ(s.vm->currentCar, 3);
}

TEST(VehicleMenuManager, OutgoingVehicleDrivesOutBeforeTheNextOneShows) {
  Showroom s;
  s.vm->loadNextCar();
  // The buttons switch to vehicle 2 at once.
  EXPECT_EQ(s.buttons(), "buy lock ");
  EXPECT_EQ(s.vm->BuyPrice->text, "1000");
  s.h.w.frames(30);  // half a second at 10 units per second: 5 units out
  EXPECT_TRUE(s.garageCar(1).activeSelf());
  EXPECT_FALSE(s.garageCar(2).activeSelf());
  // The tolerance covers a little more than one frame of travel, about 0.17 units at 60 frames per
  // second.
  EXPECT_NEAR(kv::distance(s.garageCar(1).transform().position(), VehicleMenuManager::kDisplaySpot), 5.0f, 0.2f);
  s.h.w.seconds(0.6);  // within 2 units of the exit by now
  EXPECT_FALSE(s.vm->move);
  EXPECT_FALSE(s.garageCar(1).activeSelf());
  // The vehicle goes back to the display spot once hidden, ready to be shown there again.
  EXPECT_EQ(s.garageCar(1).transform().position(), VehicleMenuManager::kDisplaySpot);
  EXPECT_TRUE(s.garageCar(2).activeSelf());
  EXPECT_TRUE(s.garageCar(2).GetComponent<kv::Animator>()->enabled());
}

// Speed 200 against a full scale of 220 fills 0.909, and one upgrade more gives 220 and a full
// bar. N2O 100 would become 110 against a scale of 100, which the image shows as 1.
TEST(VehicleMenuManager, BarsShowTheFigureAndTheFigureAfterOneMoreUpgrade) {
  Showroom s([](auto& p) {
    p.CarsList.at(0).Speed = 200;
    p.CarsList.at(0).N2O = 100;
  });
  EXPECT_NEAR(s.vm->SpeedBars[1]->fillAmount(), 200.0f / 220.0f, 1e-6f);
  EXPECT_FLOAT_EQ(s.vm->SpeedBars[0]->fillAmount(), 1.0f);
  EXPECT_FLOAT_EQ(s.vm->N2oBars[0]->fillAmount(), 1.0f);  // 110 % shows full
  // The last argument picks the bar as in the pairs above: 0 asks for the upgraded figure, so 200
  // x 1.1 over 220 gives 1.
  EXPECT_FLOAT_EQ(figureBarFraction(200, 220, 0), 1.0f);
  EXPECT_FLOAT_EQ(figureBarFraction(100, 100, 0), 1.1f);  // not clamped by the showroom
}

// The second upgrade builds on the first one's result: 200 becomes 220 and then 242. The price
// stays at 1000, so two upgrades take the cash from 5000 to 3000, in the profile and in the hub's
// text.
TEST(VehicleMenuManager, UpgradeRaisesEveryFigureByTenPercentInSinglePrecision) {
  Showroom s([](auto& p) {
    auto& c = p.CarsList.at(0);
    c.Speed = 200, c.Acceleration = 20, c.Control = 50, c.N2O = 30;
    c.UpgradePrice = 1000;
    p.PlayerCash = 5000;
  });
  s.vm->upgrade();
  const PlayerCar& c = s.car(1);
  EXPECT_FLOAT_EQ(c.Speed, 220.0f);
  EXPECT_FLOAT_EQ(c.Acceleration, 22.0f);
  EXPECT_FLOAT_EQ(c.Control, 55.0f);
  EXPECT_FLOAT_EQ(c.N2O, 33.0f);
  s.vm->upgrade();
  EXPECT_FLOAT_EQ(c.Speed, 242.0f);
  EXPECT_FLOAT_EQ(c.Acceleration, 24.2f);
  EXPECT_FLOAT_EQ(c.Control, 60.5f);
  EXPECT_FLOAT_EQ(c.N2O, 36.3f);
  // Stored as the float the showroom computed, bit for bit.
  EXPECT_EQ(s.h.saved().CarsList.at(0).Acceleration, c.Acceleration);
  EXPECT_EQ(c.UpgradePrice, 1000);
  EXPECT_EQ(s.h.profile().PlayerCash, 3000);
  EXPECT_EQ(s.h.cash->text, "3000");
  EXPECT_EQ(s.h.analytics->events.back(), (SentEvent{"Upgrade", {{"CarId", "1"}}}));
}

TEST(VehicleMenuManager, FiveUpgradesMakeAVehicleFullyUpgraded) {
  Showroom s([](auto& p) {
    p.PlayerCash = 100000;
    p.CarsList.at(0).Speed = 130;
    p.CarsList.at(0).N2O = 46;
  });
  // Read once up front, which is enough because an upgrade leaves the price as it was.
  const int price = s.car(1).UpgradePrice;
  for (int i = 1; i <= 5; ++i) {
    s.vm->upgrade();
    // Only the fifth upgrade swaps the upgrade button for the fully-upgraded one.
    EXPECT_EQ(s.buttons(), i < 5 ? "upgrade " : "full ") << "after upgrade " << i;
  }
  EXPECT_TRUE(s.h.saved().CarsList.at(0).isFullyUpgraded);
  EXPECT_EQ(s.h.profile().PlayerCash, 100000 - 5 * price);
  // Compounded step by step in single precision (a double-precision 1.1^5
  // lands one float away: 209.366287 and 74.0834656).
  EXPECT_EQ(s.car(1).Speed, 209.366302f);
  // Exact equality is needed here, since EXPECT_FLOAT_EQ accepts values up to four floats apart
  // and would let the double-precision result through.
  EXPECT_EQ(s.car(1).N2O, 74.0834503f);
}

// The buttons follow the stored isFullyUpgraded mark and not the level. The extra upgrade sets the
// mark and leaves the level at 6.
TEST(VehicleMenuManager, StoredLevelFiveWithoutTheMarkOffersOneMoreUpgrade) {
  Showroom s([](auto& p) { p.CarsList.at(0).UpgradeLevel = 5; });
  EXPECT_EQ(s.buttons(), "upgrade ");
  s.vm->upgrade();
  EXPECT_EQ(s.buttons(), "full ");
  EXPECT_EQ(s.car(1).UpgradeLevel, 6);
}

// A balance equal to the price is enough: 1000 - 1000 leaves 0. Vehicle 2 is index 1 in the saved
// list.
TEST(VehicleMenuManager, UnlockWithExactlyThePriceLeavesNoGold) {
  Showroom s([](auto& p) {
    p.CurrentSelectedVehicle = 2;
    p.PlayerGold = 1000;
  });
  s.vm->Unlock();
  EXPECT_EQ(s.h.profile().PlayerGold, 0);
  EXPECT_EQ(s.buttons(), "upgrade ");
  EXPECT_FALSE(s.h.saved().CarsList.at(1).isLocked);
  EXPECT_EQ(s.h.saved().CurrentSelectedVehicle, 2) << "the purchase saves the selection too";
  EXPECT_EQ(s.h.gold->text, "0");
  EXPECT_EQ(s.h.analytics->events.back(), (SentEvent{"Unlock", {{"CarId", "2"}}}));
}

TEST(VehicleMenuManager, FreeGoldStartsARewardedAdForGold) {
  HubWorld h({.withAds = true});
  VehicleMenuManager* vm = nullptr;
  h.enter([&](HubWorld& hw, kv::Engine& e) { vm = addShowroom(hw, e); });
  // The flag is static and is set to true first, so reading false afterwards proves that the call
  // cleared it.
  AdsManager::isUnLockLevel = true;
  vm->ShowRewardedAdd();
  EXPECT_FALSE(AdsManager::isUnLockLevel);
  EXPECT_EQ(h.ads->calls["ShowRewardedAdd"], 1);
  EXPECT_EQ(h.analytics->events.back(), (SentEvent{"ShowRewardedAdd", {{"Positon", "Garage"}}}));
}
