// The player's side of the package: keyboard and on-screen controls, the
// steering switches, the reset flag, presets, the camera rig and the prefab.
#include <gtest/gtest.h>

#include "tests/vehicle/vehicle_fixture.h"
#include "vehicle/car_camera.h"
#include "vehicle/mobile_buttons.h"
#include "vehicle/smart_ai_car.h"

using namespace kv;
using namespace vehicle;

namespace {

// The package's process-wide switches, put back after each test.
class Controls : public ::testing::Test {
 protected:
  // The switches are static, so a value left set would carry over into the next test of the
  // process. TearDown also runs when an ASSERT has ended the test early.
  void TearDown() override {
    VehicleController::isResetting = false;
    VehicleController::useAccelerometerForSteering = false;
    VehicleController::useSteeringWheelForSteering = false;
    VehicleController::SetBehavior(kRacingPreset);
  }
};

// A car driven through the real input path: with externalControl off, the controller fills
// car->input from keys, axes and on-screen controls instead of leaving it to the test.
struct Player : vehicle::test::Drive {
  MobileButtons* buttons = nullptr;
  Player() {
    car->externalControl = false;
    buttons = &buildMobileButtons(w.engine());
  }
};

}  // namespace

TEST_F(Controls, KeyboardDrivesOnlyTheControlledVehicle) {
  Player p;
  p.w->input().pressKey(Key::W);
  p.w.seconds(1.5);
  EXPECT_GT(p.speed(), 5.0f);
  p.w->input().releaseKey(Key::W);
  p.w->input().pressKey(Key::Right);
  // Three frames are 0.05 s, so the steer is caught while it is still ramping in.
  p.w.frames(3);
  EXPECT_GT(p.car->input.steer, 0.0f);
  EXPECT_LT(p.car->input.steer, 0.6f) << "the key turns the wheel in, not at once";
  p.w.seconds(0.4);
  EXPECT_GT(p.car->input.steer, 0.7f);
  p.w->input().releaseKey(Key::Right);
  p.w.seconds(0.1);
  EXPECT_EQ(p.car->input.steer, 0.0f) << "back to centre on release";
  p.w->input().pressKey(Key::Space);
  p.w.frames(3);
  EXPECT_EQ(p.car->input.handbrake, 1.0f);
  p.w->input().releaseKey(Key::Space);

  // No key is down at this point, so the axes are the sole source, and they must arrive unramped:
  // -0.5 in, exactly -0.5 out three frames later.
  p.w->input().setAxes(-0.5f, 0.8f, 0);  // a game controller
  p.w.frames(3);
  EXPECT_FLOAT_EQ(p.car->input.steer, -0.5f);
  EXPECT_FLOAT_EQ(p.car->input.throttle, 0.8f);
  p.w->input().setAxes(0, 0, 0);

  p.car->canControl = false;
  // W stays down from here to the end of the test. That is why the throttle can come back to 1 at
  // the end without another key press.
  p.w->input().pressKey(Key::W);
  p.w.seconds(3);
  EXPECT_LT(std::fabs(p.speed()), 0.5f);  // parked: handbrake on, keys ignored
  p.car->canControl = true;
  // The car is under control again and W is held, so the reset flag alone accounts for the zero
  // throttle.
  VehicleController::isResetting = true;
  p.w.seconds(1);
  EXPECT_EQ(p.car->input.throttle, 0.0f);
  VehicleController::isResetting = false;
  p.w.frames(2);
  EXPECT_EQ(p.car->input.throttle, 1.0f);
}

TEST_F(Controls, OnScreenButtonsByNameAndTheSteeringSwitches) {
  Player p;
  MobileButtons& b = *p.buttons;
  // The buttons must have picked up their vehicle by the end of the first frame; the presses below
  // have no target without it.
  p.w.frames(1);
  ASSERT_EQ(b.vehicle(), p.car);

  EXPECT_TRUE(b.callOperation("GasDown"));
  p.w.frames(3);
  EXPECT_GT(b.gasButton->input, 0.0f);
  EXPECT_LT(b.gasButton->input, 1.0f);  // eases in
  p.w.seconds(1);
  EXPECT_EQ(b.gasButton->input, 1.0f);
  EXPECT_GT(p.speed(), 2.0f);
  EXPECT_TRUE(b.gasButton->callOperation("OnPointerUp"));
  p.w.seconds(0.5);
  EXPECT_EQ(p.car->touchInput().gas, 0.0f);

  struct Case {
    const char* mode;
    bool tilt, wheel;
    std::function<void()> act;
    float steer;
    bool buttonsVisible, wheelVisible;
  };
  const Case cases[] = {
      {"buttons", false, false, [&] { b.RightDown(); }, 1.0f, true, false},
      {"tilt", true, false, [&] { p.w->input().setTilt({0.25f, -1, 0}); }, 0.25f * b.tiltSensitivity, false, false},
      {"wheel", false, true, [&] {
         // Half of the lock is expected for -135 degrees, which in a linear wheel puts full lock
         // at 270: -135 / 270 = -0.5.
         b.steeringWheel->OnPointerDown();
         b.steeringWheel->Rotate(-135);
       }, -0.5f, false, true},
  };
  // The cases share one player, so each sets both switches, not just its own, and ends by undoing
  // every control.
  for (const Case& c : cases) {
    VehicleController::useAccelerometerForSteering = c.tilt;
    VehicleController::useSteeringWheelForSteering = c.wheel;
    c.act();
    // Half a second, enough for an eased input to settle within the 1e-3 tolerance.
    p.w.frames(30);
    EXPECT_NEAR(p.car->touchInput().steer, c.steer, 1e-3f) << c.mode;
    EXPECT_EQ(b.leftButton->gameObject().activeSelf(), c.buttonsVisible) << c.mode;
    EXPECT_EQ(b.steeringWheel->gameObject().activeSelf(), c.wheelVisible) << c.mode;
    if (c.wheel) {
      // The wheel is seen turned: its rim mark sits at -135 degrees, down on the left.
      const Vec2 mark = b.steeringWheel->rimMark->anchoredPosition;
      // At -135 degrees from the top, x and y are both -0.707 of the mark's radius, so passing -50
      // takes a radius of at least about 71.
      EXPECT_LT(mark.x, -50.0f);
      EXPECT_LT(mark.y, -50.0f);
    }
    // Letting go of a control that was not used is harmless here, and it keeps the held right
    // button out of the tilt and wheel cases.
    b.RightUp();
    b.steeringWheel->OnPointerUp();
    p.w->input().setTilt({0, -1, 0});
  }
  VehicleController::useSteeringWheelForSteering = false;

  // Hidden or disabled, the controls feed nothing.
  b.GasDown();
  // The gas eases in, so it needs time to reach 1 before the test can show it being cut.
  p.w.seconds(0.5);
  EXPECT_EQ(p.car->touchInput().gas, 1.0f);
  // No frame runs between hiding and the check: the input has to drop within the call, not ease
  // out over later frames. Disabling the component below is held to the same.
  b.HideButtons();
  EXPECT_FALSE(b.controls->activeSelf());
  EXPECT_EQ(p.car->touchInput().gas, 0.0f);
  b.ShowButtons();
  // Pressed anew because hiding cleared the gas; disabling would otherwise have nothing to cut.
  b.GasDown();
  p.w.seconds(0.5);
  b.setEnabled(false);
  EXPECT_EQ(p.car->touchInput().gas, 0.0f);
}

TEST_F(Controls, ButtonsRescanForTheVehicleUnderControl) {
  Player p;
  auto& other = buildVehicle(p.w.engine(), VehicleSpec{});
  other.transform().setPosition({10, 0.2f, 0});
  auto* second = other.GetComponent<VehicleController>();
  p.w.frames(1);
  EXPECT_EQ(p.buttons->vehicle(), p.car);
  // Control changes hands before the rescan, since GetVehicle picks the vehicle by canControl.
  // Both cars exist throughout, so finding just any vehicle would not be enough.
  p.car->canControl = false;
  second->canControl = true;
  p.buttons->GetVehicle();
  EXPECT_EQ(p.buttons->vehicle(), second);
  p.buttons->GasDown();
  p.w.seconds(1);
  EXPECT_GT(second->touchInput().gas, 0.9f);
  // The first car was the buttons' vehicle until the rescan, so this shows that the press no
  // longer reaches it.
  EXPECT_EQ(p.car->touchInput().gas, 0.0f);
}

TEST_F(Controls, BehaviourPresetsAreGlobalAndOutOfRangeIsIgnored) {
  Player p;
  for (int i = 0; i < kPresetCount; ++i) {
    VehicleController::SetBehavior(i);
    // SetBehavior is static and takes no car; the car's own presetIndex is compared after it has
    // had time to step.
    p.w.frames(2);  // a fixed step
    EXPECT_EQ(p.car->presetIndex, i);
  }
  // The loop above ended on the last preset, so an ignored index leaves that one in force. For -1
  // this also rules out clamping, which would have given 0.
  for (int bad : {-1, 6, 100}) {
    VehicleController::SetBehavior(bad);
    EXPECT_EQ(VehicleController::behavior(), kPresetCount - 1);
  }
  EXPECT_EQ(drivingPreset(kRacingPreset).name, "Racing");
  // Every preset is a distinct tuning.
  const auto& all = drivingPresets();
  // b starts after a, so each pair is compared once and no preset with itself. One differing value
  // of the four is enough to count as distinct.
  for (int a = 0; a < kPresetCount; ++a)
    for (int b = a + 1; b < kPresetCount; ++b)
      EXPECT_TRUE(all[a].frontGrip != all[b].frontGrip || all[a].torque != all[b].torque ||
                  all[a].stability != all[b].stability || all[a].tractionControl != all[b].tractionControl)
          << all[a].name << " / " << all[b].name;
}

TEST_F(Controls, EngineMustRunToDrive) {
  Player p;
  p.car->KillEngine();
  // W is held from before the engine starts until the end, so the running engine is what makes the
  // difference between the two speed checks.
  p.w->input().pressKey(Key::W);
  p.w.seconds(2);
  EXPECT_LT(std::fabs(p.speed()), 0.3f);
  EXPECT_TRUE(p.car->callOperation("StartEngine"));
  p.w.seconds(1);
  EXPECT_GT(p.speed(), 2.0f);
}

TEST_F(Controls, CameraRigFollowsCyclesViewsAndHasACameraToSwitch) {
  Player p;
  CarCamera& rig = buildCameraRig(p.w.engine());
  ASSERT_NE(rig.camera(), nullptr);
  rig.SetTarget(*p.root);
  p.w->input().pressKey(Key::W);
  p.w.seconds(3);
  // Measured in the car's own frame, so negative z means behind it whatever its heading.
  Vec3 local = p.root->transform().inverseTransformPoint(rig.transform().position());
  EXPECT_LT(local.z, -4.0f);  // behind
  EXPECT_GT(local.y, 1.0f);   // above
  EXPECT_LT(distance(rig.transform().position(), p.position()), 12.0f);

  EXPECT_EQ(rig.view, CarCamera::View::Chase);
  rig.ChangeCamera();
  EXPECT_EQ(rig.view, CarCamera::View::FarChase);
  // A single frame must bring the camera to the new view's distance: a change of view jumps rather
  // than glides.
  p.w.frames(1);
  EXPECT_GT(distance(rig.transform().position(), p.position()), 10.0f);
  rig.ChangeCamera();
  EXPECT_EQ(rig.view, CarCamera::View::Hood);
  p.w.frames(1);
  EXPECT_LT(distance(rig.transform().position(), p.position()), 2.5f);
  rig.ChangeCamera();
  EXPECT_EQ(rig.view, CarCamera::View::Chase);
  rig.camera()->setEnabled(false);
  EXPECT_FALSE(rig.camera()->enabled());
}

TEST_F(Controls, PrefabTreeTagsAndRoles) {
  kv::test::TestWorld w;
  GameObject* player = w->instantiate(vehiclePrefab(VehicleSpec{}), {5, 1, 0}, Quat::angleAxis(90, Vec3::up()));
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->tag, "PlayerMain");
  EXPECT_EQ(player->transform().position(), (Vec3{5, 1, 0}));
  EXPECT_NE(player->GetComponent<Rigidbody>(), nullptr);
  auto* ctl = player->GetComponent<VehicleController>();
  ASSERT_NE(ctl, nullptr);
  // A player's vehicle comes out of the prefab with control off; whoever spawns it has to turn
  // control on.
  EXPECT_FALSE(ctl->canControl);
  std::vector<std::string> tags;
  for (auto* c : player->GetComponentsInChildren<Collider>()) tags.push_back(c->tag());
  // The vector comparison fixes the order and the number of colliders as well as their tags, so an
  // extra collider on the car fails here.
  EXPECT_EQ(tags, (std::vector<std::string>{"Player", "PlayerCollider"}));
  EXPECT_EQ(player->GetComponentsInChildren<WheelCollider>().size(), 4u);
  for (auto& m : ctl->wheelModels) EXPECT_TRUE(m);
  auto lights = brakeLights(*player);
  ASSERT_EQ(lights.size(), 2u);
  for (auto* l : lights) EXPECT_NE(l->GetComponent<MeshRenderer>(), nullptr);
  EXPECT_GE(player->GetComponentsInChildren<MeshRenderer>().size(), 8u);

  VehicleSpec blueprint;
  // The role alone turns the same default spec into an opponent: it keeps the dynamics but gets
  // the AI driver in place of the player's controller.
  blueprint.role = VehicleRole::Opponent;
  GameObject& ai = buildVehicle(w.engine(), blueprint);
  EXPECT_EQ(ai.GetComponent<VehicleController>(), nullptr);  // not a player's vehicle
  EXPECT_NE(ai.GetComponent<VehicleDynamics>(), nullptr);
  EXPECT_NE(ai.GetComponent<SAICSmartAICar>(), nullptr);
  EXPECT_EQ(ai.find("Body")->tag, "AICarCollider");
  EXPECT_EQ(ai.find("Cabin")->tag, "Untagged");
}

TEST_F(Controls, AParkedCarSleepsAndWakesWhenDriven) {
  Player p;
  p.car->canControl = false;
  // With control off the handbrake holds the car, and five seconds let it come to rest so that the
  // body can fall asleep.
  p.w.seconds(5);
  EXPECT_TRUE(p.car->rigidbody()->IsSleeping());
  p.car->canControl = true;
  // The throttle has to wake the body; if it stayed asleep, the car would stand still with W held.
  p.w->input().pressKey(Key::W);
  p.w.seconds(1);
  EXPECT_FALSE(p.car->rigidbody()->IsSleeping());
  EXPECT_GT(p.speed(), 3.0f);
}
