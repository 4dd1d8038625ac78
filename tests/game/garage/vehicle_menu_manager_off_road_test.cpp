// The off-road showroom and its orbit camera.
#include "game/garage/vehicle_menu_manager_off_road.h"

#include <gtest/gtest.h>

#include "engine/physics/rigidbody.h"

#include "game/garage/orbit_camera.h"
#include "tests/game/menus/menu_test_support.h"

using menutest::HubWorld;
using menutest::SentEvent;

namespace {

// Builds an off-road showroom on the hub's vehicle screen and checks browsing, its short input
// locks, the purchase widgets and the orbit camera. The OffRoad fixture prepares the profile
// first, then lets h.enter build the scene; show() opens the vehicle screen, after which tests
// call the manager directly and read back the state it shares with the profile and the camera.
// Most camera tests use the separate Orbit fixture instead, which runs one camera around one
// target and steps frames after feeding it input.
struct OffRoad {
  HubWorld h;
  VehicleMenuManagerOffRoad* vm = nullptr;
  OrbitCamera* camera = nullptr;

  explicit OffRoad(int vehicles, std::function<void(PlayerDataSerializeable&)> profile = {}) {
    // A sixth vehicle needs a sixth profile entry.
    while (static_cast<int>(h.profile().CarsList.size()) < vehicles) {
      // The copy takes the last entry's ID plus one, so IDs stay consecutive. This reads back(),
      // so the profile must already hold at least one vehicle.
      PlayerCar extra = h.profile().CarsList.back();
      extra.ID += 1;
      h.profile().CarsList.push_back(extra);
    }
    // Runs after the padding, so a callback may select vehicle 6, and before h.enter, so the hub
    // sees its values on entry.
    if (profile) profile(h.profile());
    h.enter([&, vehicles](HubWorld& hw, kv::Engine& e) {
      auto& screen = hw.screen(MenuNames::VEHICLE_MENU);
      vm = &screen.AddComponent<VehicleMenuManagerOffRoad>();
      vm->menuManger = hw.hub;
      for (int i = 1; i <= vehicles; ++i) {
        auto& car = e.createObject("Car" + std::to_string(i));
        car.transform().setPosition({4.0f * i, 0, 0});
        vm->GarageCars.push_back(&car);
      }
      auto& cam = e.createObject("GarageCamera");
      camera = &cam.AddComponent<OrbitCamera>();
      // The target starts on vehicle 1 whatever the profile selects, which lets a test tell
      // whether entering moves it.
      camera->target = vm->GarageCars.front();
      // Starts disabled so that finding it enabled later proves that showing the screen switched
      // it on.
      camera->setEnabled(false);
      vm->garageOrbitCamera = camera;
      vm->carLock = &e.createObject("Padlock", &screen);
      vm->BuyButton = &e.createObject("Buy", &screen);
      vm->BuyPrice = &e.createObject("BuyPrice", &screen).AddComponent<kv::Text>();
    });
  }
  void show() { h.hub->showMenu(MenuNames::VEHICLE_MENU); }
};

}  // namespace

// currentCar counts from 1 while GarageCars counts from 0, so vehicle 6 is index 5. With six
// vehicles, next from 6 gives 1 and previous from 1 gives 6.
TEST(VehicleMenuManagerOffRoad, BrowsingWrapsOverAllShowroomVehicles) {
  OffRoad s(6, [](auto& p) { p.CurrentSelectedVehicle = 6; });
  s.show();
  EXPECT_EQ(s.vm->maxCars, 6);
  s.vm->loadNextCar();
  EXPECT_EQ(s.vm->currentCar, 1);
  EXPECT_EQ(s.camera->target.getIfAlive(), s.vm->GarageCars[0].getIfAlive());
  // Lets the lock from the next press run out, otherwise the previous press would be ignored.
  s.h.w.seconds(0.3);
  s.vm->loadPreviousCar();
  EXPECT_EQ(s.vm->currentCar, 6);
  EXPECT_EQ(s.h.profile().CurrentSelectedVehicle, 6);
  EXPECT_EQ(s.camera->target.getIfAlive(), s.vm->GarageCars[5].getIfAlive());
}

// The wait starts at the first press. After next, a second press is refused at 0.2 s and accepted
// at 0.3 s; after previous it is already accepted at 0.22 s.
TEST(VehicleMenuManagerOffRoad, NextAndPreviousLockForDifferentTimes) {
  struct Case {
    bool firstNext;
    double wait;
    bool accepted;
  };
  for (const Case& c : {Case{true, 0.2, false}, Case{true, 0.3, true}, Case{false, 0.22, true}}) {
    SCOPED_TRACE(testing::Message() << (c.firstNext ? "next" : "previous") << " then next after " << c.wait);
    OffRoad s(5, [](auto& p) { p.CurrentSelectedVehicle = 3; });
    s.show();
    if (c.firstNext)
      s.vm->loadNextCar();
    else
      s.vm->loadPreviousCar();
    // Taken after the first press, which moves from 3 to 4 or to 2, so that only the second press
    // can make a difference.
    const int after = s.vm->currentCar;
    s.h.w.seconds(c.wait);
    s.vm->loadNextCar();
    EXPECT_EQ(s.vm->currentCar != after, c.accepted);
  }
}

// Vehicle 3 is selected but the camera still aims at vehicle 1: entering fills in the price and
// buttons without retargeting, while browsing does retarget.
TEST(VehicleMenuManagerOffRoad, EnteringShowsTheSelectedVehicleWhileTheCameraKeepsItsTarget) {
  OffRoad s(5, [](auto& p) { p.CurrentSelectedVehicle = 3; });
  s.show();
  EXPECT_EQ(s.vm->BuyPrice->text, "2500");
  EXPECT_TRUE(s.vm->BuyButton->activeSelf());
  EXPECT_TRUE(s.vm->carLock->activeSelf());
  EXPECT_EQ(s.camera->target.getIfAlive(), s.vm->GarageCars[0].getIfAlive());
  EXPECT_TRUE(s.camera->enabled());
  s.h.hub->handleBackMenu();
  EXPECT_FALSE(s.camera->enabled());
}

// Vehicle 2 costs 1000, so the gold given is exactly enough and the saved balance ends at 0.
TEST(VehicleMenuManagerOffRoad, BoughtVehiclesShowNeitherBuyButtonNorPadlock) {
  OffRoad s(5, [](auto& p) {
    p.CurrentSelectedVehicle = 2;
    p.PlayerGold = 1000;
  });
  s.show();
  s.vm->Unlock();
  EXPECT_FALSE(s.vm->BuyButton->activeSelf());
  EXPECT_FALSE(s.vm->carLock->activeSelf());
  EXPECT_EQ(s.h.saved().PlayerGold, 0);
  EXPECT_EQ(s.h.analytics->events.back(), (SentEvent{"Unlock", {{"CarId", "2"}}}));
}

// Showing the screen enables the camera and leaving disables it, so both steps run here with the
// camera reference null.
TEST(VehicleMenuManagerOffRoad, WorksWithoutACamera) {
  OffRoad s(5);
  s.vm->garageOrbitCamera = nullptr;
  s.show();
  s.h.hub->handleBackMenu();
  EXPECT_FALSE(s.h.w.logs().contains("Exception"));
}

// An angle beyond a full turn is first brought back by 360, then held to the limits: -400 becomes
// -40 and then -20, while 500 becomes 140 and then 80. The limits themselves pass unchanged.
TEST(OrbitCamera, ClampAngle) {
  struct Case {
    float angle, expected;
  };
  for (const Case& c : {Case{-400, -20}, Case{-370, -10}, Case{370, 10}, Case{500, 80}, Case{45, 45},
                        Case{-20, -20}, Case{80, 80}, Case{-25, -20}, Case{85, 80}}) {
    EXPECT_FLOAT_EQ(OrbitCamera::ClampAngle(c.angle, -20, 80), c.expected) << c.angle;
  }
}

namespace {
// Holds a world with one target and one camera. The camera's starting rotation matters, because
// the orbit takes its first pitch of 30 and yaw of 90 from it.
struct Orbit {
  kv::test::TestWorld w;
  OrbitCamera* cam = nullptr;
  kv::GameObject* target = nullptr;
  kv::Rigidbody* body = nullptr;
  explicit Orbit(bool withBody = false) {
    w->registerScene("S", [this, withBody](kv::Engine& e) {
      target = &e.createObject("Target");
      target->transform().setPosition({10, 1, 5});
      auto& go = e.createObject("Camera");
      go.transform().setRotation(kv::Quat::euler(30, 90, 0));
      // The body is attached before the orbit component, so it is already there when that
      // component starts. Gravity is off so the body does not fall by itself.
      if (withBody) {
        body = &go.AddComponent<kv::Rigidbody>();
        body->setUseGravity(false);
      }
      cam = &go.AddComponent<OrbitCamera>();
      cam->target = target;
    });
    w->loadSceneNow("S");
    // One frame lets the camera start and take its place before a test reads it.
    w.frames(1);
  }
  // The motion is carried by the touch's delta; its position stays at (100, 100) on every call.
  void drag(float dx, float dy) {
    w->input().setTouches({kv::Touch{0, {100, 100}, {dx, dy}, kv::TouchPhase::Moved}});
    w.frames(1);
  }
};
}  // namespace

TEST(OrbitCamera, StartsFromItsOwnOrientationAndCirclesTheTarget) {
  Orbit o;
  EXPECT_NEAR(o.cam->rotationYAxis, 90, 1e-3);
  EXPECT_NEAR(o.cam->rotationXAxis, 30, 1e-3);
  const kv::Vec3 offset = o.cam->transform().position() - o.target->transform().position();
  EXPECT_NEAR(offset.length(), 1.5f, 1e-4f);
  // Looking at the target.
  const kv::Vec3 forward = o.cam->transform().forward();
  // The offset points from target to camera, so a camera facing the target looks exactly the other
  // way and the dot product of the two unit vectors is -1.
  EXPECT_NEAR(kv::dot(forward, offset.normalized()), -1.0f, 1e-4f);
}

TEST(OrbitCamera, FreezesTheRotationOfItsRigidBody) {
  Orbit o(true);
  ASSERT_NE(o.body, nullptr);
  EXPECT_TRUE(o.body->freezeRotation());
}

TEST(OrbitCamera, DragsGiveMomentumThatFadesAndPitchStaysInItsLimits) {
  Orbit o;
  o.drag(100, 0);
  // The yaw began at 90, so this drag's step of 2 gives 92.
  EXPECT_FLOAT_EQ(o.cam->rotationYAxis, 92);  // 100 px x 0.02
  o.w.seconds(3);
  EXPECT_LT(std::abs(o.cam->velocityX), 0.01f);
  const float yaw = o.cam->rotationYAxis;
  EXPECT_GT(yaw, 95);  // the momentum carried it on
  // The drags go on well after the limit is reached, so landing on exactly 80 shows the clamp
  // holding and not a lucky sum. The way back crosses the full 100 degrees and gets twice as many.
  for (int i = 0; i < 30; ++i) o.drag(0, -500);  // drag down: pitch up
  EXPECT_FLOAT_EQ(o.cam->rotationXAxis, 80);
  for (int i = 0; i < 60; ++i) o.drag(0, 500);
  EXPECT_FLOAT_EQ(o.cam->rotationXAxis, -20);
}

// The distance starts at 1.5 and one wheel unit changes it by 5: -1 would give 6.5 and is held to
// 3, 0.1 then gives 2.5, and 5 would go below zero and is held to 1.
TEST(OrbitCamera, ScrollWheelDistanceStaysInItsLimits) {
  Orbit o;
  o.w->input().addWheel(-1);  // out by 5
  o.w.frames(1);
  EXPECT_FLOAT_EQ(o.cam->distance, 3);
  o.w->input().addWheel(0.1f);
  o.w.frames(1);
  EXPECT_FLOAT_EQ(o.cam->distance, 2.5f);
  o.w->input().addWheel(5);
  o.w.frames(1);
  EXPECT_FLOAT_EQ(o.cam->distance, 1);
}

TEST(OrbitCamera, KeysSwitchTheAutomaticRotation) {
  Orbit o;
  auto tap = [&](kv::Key k) {
    o.w->input().tapKey(k);
    o.w.frames(2);
  };
  tap(kv::Key::R);
  EXPECT_TRUE(o.cam->autoRotateOn);
  EXPECT_TRUE(o.cam->rkeyActive);
  const float yaw = o.cam->rotationYAxis;
  o.w.seconds(1);
  EXPECT_GT(o.cam->rotationYAxis, yaw);
  tap(kv::Key::R);
  EXPECT_FALSE(o.cam->autoRotateOn);
  // Shift held: fast rotation, which ends with the key.
  o.w->input().pressKey(kv::Key::LeftShift);
  o.w.frames(1);
  // Shift turns the rotation on by itself, although the second R press had just switched it off,
  // and raises its speed from 1 to 5 until the key is released.
  EXPECT_TRUE(o.cam->faster);
  EXPECT_TRUE(o.cam->autoRotateOn);
  EXPECT_FLOAT_EQ(o.cam->autoRotateSpeed, 5);
  o.w->input().releaseKey(kv::Key::LeftShift);
  o.w.frames(1);
  EXPECT_FALSE(o.cam->faster);
  EXPECT_FALSE(o.cam->autoRotateOn);
  EXPECT_FLOAT_EQ(o.cam->autoRotateSpeed, 1);
  // Reverse turns the other way.
  o.cam->autoRotateReverse = true;
  tap(kv::Key::R);
  o.w.seconds(2);
  EXPECT_LT(o.cam->velocityX, 0);
}

// Thirty frames pass without a target, so a message written per frame would be counted thirty
// times. The position compared is the one the orbit had already reached.
TEST(OrbitCamera, NoTargetIsReportedOnceAndNothingMoves) {
  Orbit o;
  o.cam->target = nullptr;
  const kv::Vec3 before = o.cam->transform().position();
  o.w.frames(30);
  EXPECT_EQ(o.w.logs().count("Orbit Camera - No Target Set"), 1u);
  EXPECT_EQ(o.cam->transform().position(), before);
}
