// The chase camera: a short lag without overshoot behind a turning car, and
// never an obstacle between the camera and the car.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/vehicle/vehicle_fixture.h"
#include "vehicle/car_camera.h"

using namespace kv;
using namespace vehicle;

namespace {

float wrapDegrees(float a) {
  while (a > 180) a -= 360;
  while (a < -180) a += 360;
  return a;
}

}  // namespace

TEST(ChaseCamera, SwingsBehindATurnWithAShortLagAndNoOvershoot) {
  vehicle::test::Drive d;
  CarCamera& rig = buildCameraRig(d.w.engine());
  rig.SetTarget(*d.root);
  d.hold({1, 0, 0, 0, false}, 3);
  EXPECT_NEAR(wrapDegrees(rig.headingDegrees() - d.root->transform().rotation().yawDegrees()), 0, 2);

  // A steady turn: the view trails the car by a little and leads into the
  // turn only as much as its lead allows, never by swinging past.
  d.car->input = {0.5f, 0, 1, 0, false};
  float worstLag = 0;
  for (int i = 0; i < 120; ++i) {
    d.w.frames(1);
    const float lag = wrapDegrees(d.root->transform().rotation().yawDegrees() - rig.headingDegrees());
    worstLag = std::max(worstLag, std::fabs(lag));
  }
  EXPECT_GT(worstLag, 1.0f) << "the camera follows, it is not bolted on";
  EXPECT_LT(worstLag, 35.0f) << "a short lag: the car is never seen side-on";

  // Stopped, the car is turned 60 degrees at once: the view swings round
  // within a second without passing the car's heading.
  d.car->input = {0, 1, 0, 1, false};
  d.w.seconds(3);
  d.root->transform().setRotation(Quat::angleAxis(60, Vec3::up()) * d.root->transform().rotation());
  const float carYaw = d.root->transform().rotation().yawDegrees();
  float last = std::fabs(wrapDegrees(rig.headingDegrees() - carYaw));
  EXPECT_GT(last, 50.0f);
  for (int i = 0; i < 60; ++i) {
    d.w.frames(1);
    const float now = wrapDegrees(carYaw - rig.headingDegrees());
    EXPECT_GE(now * 1.0f, -0.5f) << "no overshoot, frame " << i;
    EXPECT_LE(std::fabs(now), last + 1e-3f) << "closer every frame, frame " << i;
    last = std::fabs(now);
  }
  EXPECT_LT(last, 3.0f);
  const Vec3 local = d.root->transform().inverseTransformPoint(rig.transform().position());
  EXPECT_LT(local.z, -5.0f);
  EXPECT_GT(local.y, 1.0f);
}

TEST(ChaseCamera, PullsInInFrontOfAWallBehindTheCar) {
  vehicle::test::Drive d;
  CarCamera& rig = buildCameraRig(d.w.engine());
  rig.SetTarget(*d.root);
  d.w.frames(2);
  const float free = distance(rig.transform().position(), d.position());
  EXPECT_GT(free, 6.0f);
  // A wall 3 m behind the car, across the camera's line to it.
  auto& wall = d.w->createObject("Wall");
  wall.layer = layers::Props;
  wall.transform().setPosition(d.position() - d.root->transform().forward() * 3 + Vec3::up() * 2);
  wall.transform().setRotation(d.root->transform().rotation());
  wall.AddComponent<BoxCollider>().size = {20, 6, 0.5f};
  d.w.frames(2);
  const Vec3 cam = rig.transform().position();
  EXPECT_LT(distance(cam, d.position()), 3.2f);
  RaycastHit hit;
  EXPECT_FALSE(Physics::of(d.w.engine()).Linecast(d.position() + Vec3::up() * 1.2f, cam, hit,
                                                   kAllLayers & ~(1 << layers::Vehicle)))
      << "the camera sees the car";
}
