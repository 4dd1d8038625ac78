// Wheel colliders on a plain box body: suspension at rest, rolling spin,
// ground contact and its loss.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/physics.h"
#include "tests/support/test_world.h"

using namespace kv;

namespace {

// Sets a four-wheeled cart on flat ground and checks spring load, rolling speed, slip and steering
// against simple formulas. The constructor builds the cart and lets it settle, so each test starts
// from rest on its springs. Tests then set a velocity or wheel torques, run time, and read the
// contact data from every wheel.
struct Cart {
  test::TestWorld w;
  Rigidbody* rb = nullptr;
  std::vector<WheelCollider*> wheels;

  Cart() {
    auto& g = w->createObject("Ground");
    g.transform().setPosition({0, -0.5f, 0});
    g.AddComponent<BoxCollider>().size = {2000, 1, 2000};
    auto& root = w->createObject("Cart");
    root.transform().setPosition({0, 0.3f, 0});
    rb = &root.AddComponent<Rigidbody>();
    rb->setMass(400);
    auto& body = w->createObject("Body", &root);
    body.transform().setLocalPosition({0, 0.6f, 0});
    body.AddComponent<BoxCollider>().size = {1.6f, 0.4f, 3};
    for (Vec3 at : {Vec3{-0.7f, 0.5f, 1.2f}, Vec3{0.7f, 0.5f, 1.2f}, Vec3{-0.7f, 0.5f, -1.2f}, Vec3{0.7f, 0.5f, -1.2f}}) {
      auto& wg = w->createObject("Wheel", &root);
      wg.transform().setLocalPosition(at);
      auto& wc = wg.AddComponent<WheelCollider>();
      wc.radius = 0.3f;
      wc.suspensionDistance = 0.3f;
      wc.suspensionSpring = {20000, 2500, 0};
      wheels.push_back(&wc);
    }
    // The wheel mounts start at 0.3 + 0.5 = 0.8 above the ground, more than radius plus suspension
    // travel (0.6), so the cart drops first and needs time to settle.
    w.seconds(2);
  }
};

}  // namespace

TEST(Wheels, RestOnTheirSpringsAndRollWithoutSlip) {
  Cart c;
  const float load = 400 * 9.81f / 4;
  for (auto* wc : c.wheels) {
    WheelHit hit;
    ASSERT_TRUE(wc->GetGroundHit(hit));
    EXPECT_NEAR(hit.force, load, 0.05f * load);
    // Each wheel carries 981 N. On a 20000 N/m spring that is 0.049 m, or about 0.16 of the 0.3 m
    // travel.
    EXPECT_NEAR(wc->compression(), load / 20000 / 0.3f, 0.02f);  // spring law, target 0
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    EXPECT_EQ(hit.collider->gameObject().name, "Ground");
  }

  // Pushed to 6 m/s, the free wheels spin up to rolling speed.
  c.rb->setVelocity({0, 0, 6});
  c.w.seconds(0.5);
  // The speed is read back, as the cart may no longer be moving at exactly 6 m/s.
  const float v = c.rb->velocity().z;
  for (auto* wc : c.wheels) {
    // Speed over circumference gives turns per second: 6 / 1.885 * 60 is about 191 rpm.
    EXPECT_NEAR(wc->rpm(), v / (2 * kPi * 0.3f) * 60, 3.0f);
    WheelHit hit;
    wc->GetGroundHit(hit);
    EXPECT_LT(std::fabs(hit.forwardSlip), 0.02f);
    EXPECT_LT(std::fabs(hit.sidewaysSlip), 0.02f);
  }

  // A locked wheel slides: slip about −1.
  c.wheels[0]->brakeTorque = 5000;
  // Only one wheel is braked, so it stops turning while the cart still rolls on the other three.
  c.w.frames(6);
  WheelHit locked;
  c.wheels[0]->GetGroundHit(locked);
  EXPECT_NEAR(locked.forwardSlip, -1.0f, 0.05f);

  // Lifted off the ground: no contact.
  c.rb->transform().setPosition({0, 5, 0});
  c.w.frames(2);
  WheelHit air;
  for (auto* wc : c.wheels) EXPECT_FALSE(wc->GetGroundHit(air));
}

TEST(Wheels, MotorTorqueDrivesAndSteeringTurns) {
  Cart c;
  for (auto* wc : c.wheels) wc->motorTorque = 150;
  // Wheels 0 and 1 are the ones mounted at z = +1.2, the front pair.
  c.wheels[0]->steerAngle = c.wheels[1]->steerAngle = 20;
  c.w.seconds(3);
  EXPECT_GT(c.rb->velocity().length(), 3.0f);
  EXPECT_GT(c.rb->transform().rotation().yawDegrees(), 10.0f);  // positive steer turns right
  EXPECT_GT(c.rb->transform().position().x, 0.5f);
}
