// The opponent AI on a waypoint loop with a brake zone, and the autopilot.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/vehicle/vehicle_fixture.h"
#include "vehicle/autopilot.h"
#include "vehicle/pursuit.h"
#include "vehicle/smart_ai_car.h"

using namespace kv;
using namespace vehicle;

namespace {

// A 60 × 140 m loop driven anticlockwise seen from above, starting north
// along x = 0, with a brake zone on that first straight.
struct Loop {
  kv::test::TestWorld w;
  GameObject* car = nullptr;
  SAICSmartAICar* ai = nullptr;
  GameObject* zone = nullptr;

  // With aiOn false the car is built with its AI disabled. The marks become the AI's waypoints
  // only after the car exists, because buildVehicle creates the component that holds them.
  explicit Loop(bool withZone = true, bool aiOn = true) {
    vehicle::test::flatGround(w.engine());
    // The last point is the origin, where the car is also placed, so a lap closes where it began.
    const Vec3 points[] = {{0, 0, 40}, {0, 0, 90}, {0, 0, 140}, {-30, 0, 150}, {-60, 0, 140}, {-60, 0, 0}, {-30, 0, -10}, {0, 0, 0}};
    std::vector<Ref<GameObject>> marks;
    for (Vec3 p : points) {
      auto& m = w->createObject("Waypoint");
      m.transform().setPosition(p);
      marks.emplace_back(m);
    }
    if (withZone) {
      zone = &w->createObject("BrakeZone");
      zone->transform().setPosition({0, 1, 75});
      auto& box = zone->AddComponent<BoxCollider>();
      box.isTrigger = true;
      // Centred on z = 75 and 50 long, the trigger covers z = 50 to 100. The speed windows in the
      // lap test depend on these numbers.
      box.size = {16, 6, 50};
      zone->AddComponent<SAICBrakeZone>().targetSpeed = 30;
    }
    VehicleSpec blueprint;
    blueprint.role = VehicleRole::Opponent;
    blueprint.name = "Opponent";
    blueprint.opponentEnabled = aiOn;
    car = &buildVehicle(w.engine(), blueprint);
    car->transform().setPosition({0, 0.2f, 0});
    ai = car->GetComponent<SAICSmartAICar>();
    ai->waypoints = marks;
  }
  float speed() const { return ai->car()->speed(); }
  Vec3 pos() const { return car->transform().position(); }
};

}  // namespace

TEST(Opponent, DrivesLapsOfItsLoopAndKeepsToTheBrakeZone) {
  Loop l;
  EXPECT_EQ(l.ai->rigid, l.car->GetComponent<Rigidbody>());
  EXPECT_EQ(l.ai->startTime, 0.0f);
  float fastest = 0, inZoneEnd = 0, beforeZone = 0;
  for (int i = 0; i < 60 * 70 && l.ai->completedLoops < 2; ++i) {
    l.w.frames(1);
    Vec3 p = l.pos();
    fastest = std::max(fastest, l.speed());
    // The x limit keeps out the way back along x = -60. This window ends at z = 50, where the zone
    // begins.
    if (std::fabs(p.x) < 5 && p.z > 40 && p.z < 50) beforeZone = std::max(beforeZone, l.speed());
    // Sampling starts 30 m into the zone, which leaves room to brake, and stops 2 m before its far
    // edge.
    if (std::fabs(p.x) < 5 && p.z > 80 && p.z < 98) inZoneEnd = std::max(inZoneEnd, l.speed());
  }
  EXPECT_EQ(l.ai->completedLoops, 2);
  EXPECT_GT(fastest, 15.0f);
  EXPECT_GT(beforeZone, 12.0f);                 // fast on the way in …
  // 30 km/h is 8.33 m/s, so the bound is about 9.83 m/s.
  EXPECT_LT(inZoneEnd, 30 / 3.6f + 1.5f);       // … and down to 30 km/h inside
  EXPECT_EQ(l.ai->currentLap, 0);               // laps are the course's to count
  EXPECT_GT(l.car->transform().up().y, 0.95f);
}

// This world has no zone object, so the flag is set by hand and no trigger exit follows to clear
// it.
TEST(Opponent, ARaisedBrakeZoneFlagHoldsItToTheZoneLimitForGood) {
  Loop l(false);
  l.ai->brakeZoneSpeed = 20;
  l.w.seconds(8);
  // Without real speed beforehand, the limit checked below would prove nothing.
  ASSERT_GT(l.speed(), 12.0f);
  l.ai->inBrakeZone = true;
  // Time to slow down before the peak is measured. 20 km/h is 5.56 m/s, so the bound below is
  // about 6.56.
  l.w.seconds(6);
  float fastest = 0;
  for (int i = 0; i < 60 * 10; ++i) {
    l.w.frames(1);
    fastest = std::max(fastest, l.speed());
  }
  EXPECT_LT(fastest, 20 / 3.6f + 1.0f);
  EXPECT_GT(l.speed(), 3.0f);
}

TEST(Opponent, DisabledItStandsStillAndStampsItsStartWhenFirstEnabled) {
  Loop l(false, false);
  l.w.seconds(3);
  // The car is placed 0.2 above the origin, so the tolerance has to take in that height as well as
  // any drift.
  EXPECT_LT(distance(l.pos(), {0, 0, 0}), 0.3f);
  l.ai->setEnabled(true);
  EXPECT_NEAR(l.ai->startTime, l.w->time().time, 1e-3);
  l.w.seconds(3);
  EXPECT_GT(l.pos().z, 10.0f);
}

TEST(Autopilot, DrivesThroughItsTargetsInOrderAndStops) {
  vehicle::test::Drive d;
  // Cleared first, so that it is the autopilot's own OnEnable that takes over the input.
  d.car->externalControl = false;
  auto& ap = d.root->AddComponent<Autopilot>();
  // The second target asks for 12 m/s; the others leave speed at 0 and use cruiseSpeed.
  ap.SetTargets({{{0, 0, 50}}, {{30, 0, 90}, 12}, {{0, 0, 140}}, {{-40, 0, 120}}, {{-40, 0, 60}}});
  std::vector<float> nearest(ap.targets.size(), 1e9f);
  EXPECT_TRUE(d.w.until(
      [&] {
        for (std::size_t i = 0; i < ap.targets.size(); ++i)
          nearest[i] = std::min(nearest[i], planarDistance(d.position(), ap.targets[i].position));
        return ap.finished();
      },
      60));
  EXPECT_EQ(ap.nextTarget(), 5);
  // A target also counts as passed from within 2.5 radii once it lies behind the car, hence 4 ×
  // 2.5 = 10 m here.
  for (float n : nearest) EXPECT_LT(n, ap.reachRadius * 2.5f);
  d.w.seconds(4);
  EXPECT_LT(std::fabs(d.speed()), 0.5f);
}

TEST(Autopilot, BacksOutWhenStuckAgainstAWall) {
  vehicle::test::Drive d;
  auto& wall = d.w->createObject("Wall");
  wall.transform().setPosition({0, 1.5f, 14});
  wall.AddComponent<BoxCollider>().size = {5, 3, 1};
  auto& ap = d.root->AddComponent<Autopilot>();
  ap.SetTargets({{{0, 0, 60}}});
  bool reversed = false;
  EXPECT_TRUE(d.w.until(
      [&] {
        // recovering() also covers the forward detour after backing off, so the negative speed is
        // what proves reversing.
        reversed |= ap.recovering() && d.speed() < -1;
        return ap.finished();
      },
      40));
  EXPECT_TRUE(reversed);
}
