// The car on flat ground and over a ramp: speed, brakes, steering, tyre
// slips and determinism.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/vehicle/vehicle_fixture.h"

using namespace kv;
using namespace vehicle;
using vehicle::test::Drive;

namespace {

// Takes the slip to read as a member pointer, so one helper serves both directions. It returns the
// larger magnitude of the two rear wheels: -0.3 and 0.1 give 0.3. A wheel off the ground is
// skipped, so with both in the air the result is 0.
float rearSlip(const VehicleDynamics& car, float WheelHit::*which) {
  float worst = 0;
  for (int i : {VehicleDynamics::RearLeft, VehicleDynamics::RearRight}) {
    WheelHit h;
    if (car.wheels[i]->GetGroundHit(h)) worst = std::max(worst, std::fabs(h.*which));
  }
  return worst;
}

float yaw(const Drive& d) { return d.root->transform().rotation().yawDegrees(); }

}  // namespace

TEST(Driving, ReachesTwentyWithinSixSecondsAndStopsAgain) {
  Drive d;
  // No frame has run in this test yet, so Drive must hand over a car that already stands level on
  // its wheels.
  EXPECT_EQ(d.car->groundedWheels(), 4);
  EXPECT_NEAR(d.root->transform().up().y, 1.0f, 1e-3f);
  // The input fields are throttle, brake, steer, handbrake and nitro, in this order.
  d.car->input = {1, 0, 0, 0, false};
  EXPECT_TRUE(d.w.until([&] { return d.speed() >= 20; }, 6.0));
  EXPECT_NEAR(d.position().x, 0.0f, 0.5f);  // straight on
  d.car->input = {0, 1, 0, 0, false};
  d.w.frames(10);
  EXPECT_GT(d.car->brakeInput(), 0.9f);  // the brake lights' input
  EXPECT_TRUE(d.w.until([&] { return d.speed() < 0.3f; }, 4.0));
  // The brake is let go once the car has stopped, because holding it at a standstill would make
  // the car reverse.
  d.hold({0, 0, 0, 1, false}, 2.0);  // handbrake on, pedals off: it stays
  Vec3 parked = d.position();
  d.w.seconds(1.0);
  EXPECT_LT(distance(d.position(), parked), 0.05f);
  // The handbrake does not count as brake input, so it leaves the brake lights off.
  EXPECT_EQ(d.car->brakeInput(), 0.0f);
}

TEST(Driving, SteersLeftAndRight) {
  for (float steer : {-1.0f, 1.0f}) {
    Drive d;
    d.hold({0.6f, 0, 0, 0, false}, 2.0);
    float before = yaw(d);
    d.hold({0.4f, 0, steer, 0, false}, 1.5);
    float turned = yaw(d) - before;
    // Multiplying by the steer folds both directions into one check: a turn of -40 degrees at
    // steer -1 gives 40.
    EXPECT_GT(turned * steer, 30.0f) << steer;  // right is clockwise: yaw grows
    EXPECT_GT(d.position().x * steer, 2.0f) << steer;
    EXPECT_GT(d.root->transform().up().y, 0.95f);
  }
}

TEST(Driving, TopSpeedWithAndWithoutNitro) {
  Drive d;
  d.hold({1, 0, 0, 0, false}, 14);
  EXPECT_GT(d.speed(), 28.0f);
  EXPECT_LT(d.speed(), 34.0f);
  d.hold({1, 0, 0, 0, true}, 5);
  EXPECT_GT(d.speed(), 36.0f);
  // Five seconds of nitro nearly empty the store, so the higher speed above is reached on a
  // limited supply.
  EXPECT_LT(d.car->nitroAmount(), 0.05f);
}

TEST(Driving, BrakeHeldAtAStandstillReversesAndLightsStayOff) {
  Drive d;
  d.hold({0, 1, 0, 0, false}, 2);
  // Speed is signed along the car's heading, so driving backwards reads negative. The brake pedal
  // acts as reverse throttle by now, hence the zero brake input.
  EXPECT_LT(d.speed(), -3.0f);
  EXPECT_TRUE(d.car->reversing());
  EXPECT_EQ(d.car->brakeInput(), 0.0f);
}

TEST(Slips, NearZeroRollingBigInBurnoutAndSidewaysInAHandbrakeTurn) {
  Drive d;
  d.hold({0.5f, 0, 0, 0, false}, 3);
  EXPECT_LT(rearSlip(*d.car, &WheelHit::forwardSlip), 0.08f);
  EXPECT_LT(rearSlip(*d.car, &WheelHit::sidewaysSlip), 0.02f);

  // Handbrake turn from speed: the rear slides, then grips again once let go.
  d.hold({1, 0, 0, 0, false}, 2);
  ASSERT_GT(d.speed(), 15.0f);
  float sideways = 0;
  d.car->input = {0, 0, -1, 1, false};
  // Keeps the peak over 40 frames, about 0.67 s, since the slide builds up and fades. The locked
  // wheels are read once, after the loop, while the handbrake is still on.
  for (int i = 0; i < 40; ++i) {
    d.w.frames(1);
    sideways = std::max(sideways, rearSlip(*d.car, &WheelHit::sidewaysSlip));
  }
  EXPECT_GT(sideways, 0.25f);
  EXPECT_GT(rearSlip(*d.car, &WheelHit::forwardSlip), 0.5f);  // locked
  d.hold({0.5f, 0, 0, 0, false}, 3);
  EXPECT_LT(rearSlip(*d.car, &WheelHit::sidewaysSlip), 0.1f);
  EXPECT_GT(d.speed(), 5.0f);
  EXPECT_GT(d.root->transform().up().y, 0.95f);

  // Burnout: throttle and brake together at a standstill.
  Drive b;
  // The throttle is what makes this a burnout: the brake alone at a standstill would put the car
  // in reverse.
  b.hold({1, 1, 0, 0, false}, 1);
  EXPECT_GT(rearSlip(*b.car, &WheelHit::forwardSlip), 0.5f);
  EXPECT_LT(std::fabs(b.speed()), 1.0f);
  EXPECT_GT(b.car->brakeInput(), 0.9f);
}

TEST(Ramp, LaunchesFliesAndLandsOnItsWheels) {
  Drive d;
  auto& ramp = d.w->createObject("Ramp");
  // With a unit wedge, the scale and position put the ramp's base on the ground, its top at 3 m
  // and its ends at z 55 and 65.
  ramp.transform().setPosition({0, 1.5f, 60});
  ramp.transform().setLocalScale({8, 3, 10});
  ramp.AddComponent<MeshFilter>().primitive = PrimitiveType::Wedge;
  ramp.AddComponent<MeshCollider>();
  d.car->input = {1, 0, 0, 0, false};
  float top = 0;
  bool flew = false;
  // Ends after 8 seconds or at z 160, whichever comes first, so a car that gets stuck cannot hang
  // the test.
  for (int i = 0; i < 60 * 8 && d.position().z < 160; ++i) {
    d.w.frames(1);
    top = std::max(top, d.position().y);
    // One metre past the ramp's end, so wheels that leave the ground on the ramp itself do not
    // count as flight.
    if (d.position().z > 66 && d.car->groundedWheels() == 0) flew = true;
  }
  EXPECT_TRUE(flew);
  EXPECT_GT(top, 4.0f);
  d.hold({0.3f, 0, 0, 0, false}, 2);
  EXPECT_GT(d.position().z, 90.0f);
  EXPECT_EQ(d.car->groundedWheels(), 4);
  EXPECT_GT(d.root->transform().up().y, 0.95f);
  EXPECT_LT(d.position().y, 0.2f);
}

TEST(SelfRighting, ACarOnItsRoofIsPutBackOnItsWheels) {
  Drive d;
  // Half a turn about the forward axis puts the roof down, with 2 m of height to drop from.
  d.root->transform().setPositionAndRotation({0, 2, 0}, Quat::angleAxis(180, Vec3::forward()));
  d.w.seconds(5);
  EXPECT_GT(d.root->transform().up().y, 0.95f);
  EXPECT_EQ(d.car->groundedWheels(), 4);
}

TEST(Determinism, SameInputsSamePositionToTheLastBit) {
  auto run = [] {
    // Each run builds its own world, so nothing carries over from the first to the second. The
    // four stretches cover throttle, steering, a handbrake slide and nitro.
    Drive d;
    d.hold({1, 0, 0, 0, false}, 2);
    d.hold({0.7f, 0, 0.6f, 0, false}, 1.5);
    d.hold({0, 0, -1, 1, false}, 1);
    d.hold({1, 0, 0.2f, 0, true}, 2);
    return std::pair(d.position(), d.root->transform().rotation());
  };
  auto a = run(), b = run();
  // Compared without a tolerance: even a tiny drift between the runs is a failure.
  EXPECT_EQ(a.first, b.first);
  EXPECT_EQ(a.second, b.second);
}

TEST(Course, ACheckpointSeesTheCarEnterOncePerPassAndLeave) {
  class Gate : public Component {
   public:
    int enters = 0, exits = 0;
    // The car has more than one collider, and each can set off the trigger. Counting just the one
    // tagged PlayerCollider gives one enter per pass; the bool adds 1 or 0.
    void OnTriggerEnter(Collider& other) override { enters += other.CompareTag("PlayerCollider"); }
    void OnTriggerExit(Collider& other) override { exits += other.CompareTag("PlayerCollider"); }
  };
  Drive d;
  auto& cp = d.w->createObject("CheckPoint");
  cp.transform().setPosition({0, 2, 40});
  auto& s = cp.AddComponent<SphereCollider>();
  s.isTrigger = true;
  // Around z 40 this covers z 36 to 44, well ahead of the start and short of the turning point at
  // z 80.
  s.radius = 4;
  auto& gate = cp.AddComponent<Gate>();
  d.hold({1, 0, 0, 0, false}, 6);  // through at speed
  EXPECT_EQ(gate.enters, 1);
  EXPECT_EQ(gate.exits, 1);
  d.root->transform().setPositionAndRotation({0, 0.2f, 80}, Quat::angleAxis(180, Vec3::up()));
  // The car came through at speed, so its motion is cleared after the move; the way back then
  // starts from rest, facing the gate.
  d.car->ResetMotion();
  d.car->rigidbody()->setVelocity({});
  d.hold({1, 0, 0, 0, false}, 5);  // back the other way
  EXPECT_EQ(gate.enters, 2);
  EXPECT_EQ(gate.exits, 2);
}
