// The city round each course: buildings stand, none of them (nor their
// walls) comes near the racing line or a checkpoint of its course, and
// nothing of it stands between the line and the checkpoint ahead; the boards
// posted at a course's bends; a car driven at its street furniture is
// stopped by it.
#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include "content/level/city_builder.h"
#include "content/level/course_edges.h"
#include "content/level/level_scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "tests/support/test_world.h"
#include "tests/vehicle/vehicle_fixture.h"

namespace content::level {
namespace {

// Distance on the ground plane, with height ignored, and 0 inside the box. For a 10 by 10 box at
// the origin, a point at x 8, z 9 is 3 and 4 outside, so 5 away. The box's centre is taken as a
// world position, which holds only while the walls object sits unturned at the origin.
float distanceToBox(kv::Vec3 p, const kv::BoxCollider& box) {
  const float dx = std::max(std::fabs(p.x - box.center.x) - box.size.x / 2, 0.0f);
  const float dz = std::max(std::fabs(p.z - box.center.z) - box.size.z / 2, 0.0f);
  return std::hypot(dx, dz);
}

TEST(City, EveryCourseGetsBuildingsClearOfItsLine) {
  const LevelScene scene = content::loadLevelContent();
  const CityLook look = makeCityLook();
  std::vector<const Course*> courses{&scene.free};
  for (const Course& c : scene.career) courses.push_back(&c);
  for (const Course& c : scene.mega) courses.push_back(&c);
  std::uint32_t seed = 1;
  // The seed rises by one per course, so the cities differ but are the same in each run.
  for (const Course* c : courses) {
    SCOPED_TRACE(c->name);
    kv::test::TestWorld w;
    auto& root = w->createObject("Course");
    const CityStats stats = buildCity(w.engine(), root, *c, look, seed++);
    EXPECT_GT(stats.buildings, 20);
    EXPECT_GT(stats.trees, 10);
    kv::GameObject* walls = root.find("City")->find("CityWalls");
    ASSERT_NE(walls, nullptr);
    const auto boxes = walls->GetComponents<kv::BoxCollider>();
    // One box per building, so the distances below cover them all.
    EXPECT_EQ(static_cast<int>(boxes.size()), stats.buildings);
    float nearest = 1e9f;
    for (const kv::BoxCollider* box : boxes) {
      for (const RoutePoint& p : c->route) nearest = std::min(nearest, distanceToBox(p.pos, *box));
      // Measured from the edge of the gate, not its middle: a gate 12 wide whose middle is 21 away
      // counts as 15, which just passes.
      for (const Checkpoint& p : c->checkpoints) nearest = std::min(nearest, distanceToBox(p.pos, *box) - p.width / 2);
      nearest = std::min(nearest, distanceToBox(c->start.pos, *box));
    }
    EXPECT_GE(nearest, 15.0f) << "a building within reach of the course";
  }
}

// Whether the segment a-b on the ground plane passes through the box's footprint.
bool crossesBox(kv::Vec3 a, kv::Vec3 b, const kv::BoxCollider& box) {
  float t0 = 0, t1 = 1;
  const float from[2] = {a.x, a.z}, by[2] = {b.x - a.x, b.z - a.z};
  const float lo[2] = {box.center.x - box.size.x / 2, box.center.z - box.size.z / 2};
  const float hi[2] = {box.center.x + box.size.x / 2, box.center.z + box.size.z / 2};
  for (int k = 0; k < 2; ++k) {
    if (std::fabs(by[k]) < 1e-6f) {
      if (from[k] < lo[k] || from[k] > hi[k]) return false;
      continue;
    }
    float s0 = (lo[k] - from[k]) / by[k], s1 = (hi[k] - from[k]) / by[k];
    if (s0 > s1) std::swap(s0, s1);
    t0 = std::max(t0, s0), t1 = std::min(t1, s1);
    if (t0 > t1) return false;
  }
  return true;
}

// Whether anything of the city built round `c` stands between the racing
// line (every 2 m along it, seen from a chase camera's place behind it) and
// the first checkpoint not come to yet; counts the looks that are blocked.
int blockedLooks(const Course& c, std::uint32_t seed, int& looks) {
  kv::test::TestWorld w;
  auto& root = w->createObject("Course");
  buildCity(w.engine(), root, c, makeCityLook(), seed);
  const auto boxes = root.find("City")->find("CityWalls")->GetComponents<kv::BoxCollider>();
  // Trees too: their crowns, as discs on the ground.
  std::vector<std::pair<kv::Vec3, float>> crowns;
  for (kv::InstancedRenderer* r : root.GetComponentsInChildren<kv::InstancedRenderer>())
    if (r->gameObject().name == "Trees")
      for (const kv::Instance& t : r->set->instances) crowns.push_back({t.position, 2.1f * t.scale.x});
  auto hidden = [&](kv::Vec3 eye, kv::Vec3 gate) {
    for (const kv::BoxCollider* box : boxes)
      if (crossesBox(eye, gate, *box)) return true;
    for (const auto& [at, r] : crowns) {
      const kv::Vec3 d{gate.x - eye.x, 0, gate.z - eye.z}, e{at.x - eye.x, 0, at.z - eye.z};
      const float t = std::clamp(kv::dot(d, e) / std::max(d.sqrLength(), 1e-6f), 0.0f, 1.0f);
      if ((e - d * t).length() < r) return true;
    }
    return false;
  };
  std::vector<kv::Vec3> line{c.start.pos};
  for (const RoutePoint& p : c.route) line.push_back(p.pos);
  std::size_t next = 0;
  int blocked = 0;
  looks = 0;
  for (std::size_t i = 0; i + 1 < line.size() && next < c.checkpoints.size(); ++i) {
    const kv::Vec3 a = line[i], b = line[i + 1];
    const float len = std::hypot(b.x - a.x, b.z - a.z);
    const kv::Vec3 back = len > 0 ? (a - b) * (6.5f / len) : kv::Vec3{};
    for (float d = 0; d < len; d += 2) {
      ++looks;
      if (hidden(a + (b - a) * (d / len) + back, c.checkpoints[next].pos)) ++blocked;
    }
    if (std::hypot(b.x - c.checkpoints[next].pos.x, b.z - c.checkpoints[next].pos.z) < 1) ++next;
  }
  return blocked;
}

TEST(City, NoBuildingOrTreeStandsBetweenTheRacingLineAndTheCheckpointAhead) {
  // A long straight and a corner with the next checkpoint far round it: the
  // view across the inside of the corner runs over ground the city would build on.
  Course corner;
  corner.name = "corner";
  corner.start.pos = {0, 0, 0};
  corner.route = {{{0, 0, 100}, 20}, {{0, 0, 200}, 20}, {{-300, 0, 200}, 20}};
  corner.checkpoints = {{{0, 0, 100}}, {{-300, 0, 200}}};
  int looks = 0;
  EXPECT_EQ(blockedLooks(corner, 1, looks), 0) << "of " << looks;

  const LevelScene scene = content::loadLevelContent();
  std::uint32_t seed = 2;  // the scene's seeds: free drive 1, career from 2
  for (const Course& c : scene.career) EXPECT_EQ(blockedLooks(c, seed++, looks), 0) << c.name << ": of " << looks;
}

TEST(TurnSigns, StandOnTheOutsideOfABendFacingTheDriverWithGroundToStandOn) {
  // From the start along +z, then a bend of 45 degrees at (0, y, 40).
  auto course = [](float bend, float height) {
    Course c;
    c.start.pos = {0, height, 0};
    const float a = bend * kv::kDeg2Rad;
    c.route = {{{0, height, 40}, 20}, {{40 * std::sin(a), height, 40 + 40 * std::cos(a)}, 20}};
    Block road;
    road.pos = {0, height > 0 ? height - 1 : 0, 40};
    road.size = {12, height > 0 ? 2.0f : 0.1f, 90};
    road.look = "road";
    c.blocks.push_back(road);
    return c;
  };
  struct Case {
    const char* what;
    float bend, height;
    int signs, turn;
  };
  const Case cases[] = {{"right", 45, 0, 1, 1},  {"left", -45, 0, 1, -1},       {"gentle", 8, 0, 0, 0},
                        {"raised", 45, 10, 0, 0}};
  for (const Case& k : cases) {
    const auto signs = turnSigns(course(k.bend, k.height));
    ASSERT_EQ(static_cast<int>(signs.size()), k.signs) << k.what;
    if (!k.signs) continue;
    const TurnSign& s = signs[0];
    EXPECT_EQ(s.turn, k.turn) << k.what;
    EXPECT_NEAR(s.heading, 0, 1e-3f) << k.what << ": faces the driver coming along +z";
    EXPECT_LT(s.foot.x * static_cast<float>(k.turn), -6) << k.what << ": beyond the edge on the outside";
    EXPECT_NEAR(s.foot.y, 0, 1e-3f) << k.what;
  }
}

// A car at full throttle from 14 m away, or arriving fast, aimed at the
// middle of a prop as drawn by the first course's city, along a lane clear of
// anything else.
TEST(City, ACarDrivenIntoStreetFurnitureIsStoppedByIt) {
  struct Case {
    const char* props;  // the instanced renderer drawing them
    float speed;        // m/s at the start
  };
  const Case cases[] = {{"LampPosts", 0}, {"Trees", 0}, {"Fences", 0}, {"LampPosts", 30}, {"Fences", 30}};
  const LevelScene scene = content::loadLevelContent();
  const CityLook look = makeCityLook();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.props) + " at " + std::to_string(c.speed) + " m/s");
    kv::test::TestWorld w;
    vehicle::test::flatGround(w.engine());
    auto& root = w->createObject("Course");
    buildCity(w.engine(), root, scene.career[0], look, 1);
    auto& physics = kv::Physics::of(w.engine());

    // A prop and a direction from which nothing else stands in the way.
    std::optional<kv::Vec3> target, toward;
    for (kv::GameObject* hood : root.find("City")->children()) {
      kv::GameObject* drawn = hood->find(c.props);
      if (!drawn || target) continue;
      for (const kv::Instance& prop : drawn->GetComponent<kv::InstancedRenderer>()->set->instances) {
        const kv::Vec3 at{prop.position.x, 0.6f, prop.position.z};
        const kv::Vec3 rail = prop.rotation * kv::Vec3{1, 0, 0};
        for (kv::Vec3 dir : {kv::Vec3{0, 0, -1}, kv::Vec3{0, 0, 1}, kv::Vec3{-1, 0, 0}, kv::Vec3{1, 0, 0}}) {
          if (std::string(c.props) == "Fences" && std::fabs(dot(dir, rail)) > 0.5f) continue;  // along the rail
          const kv::Vec3 side = cross(kv::Vec3::up(), dir);
          bool clear = true;
          kv::RaycastHit hit;
          for (float s : {-1.5f, 0.0f, 1.5f})
            clear = clear && !physics.Linecast(at + dir * 16 + side * s, at + dir * 1.0f + side * s, hit);
          if (clear) {
            target = kv::Vec3{at.x, 0, at.z};
            toward = -dir;
            break;
          }
        }
        if (target) break;
      }
    }
    ASSERT_TRUE(target) << "no prop with a clear lane";

    kv::GameObject& car = vehicle::buildVehicle(w.engine(), {});
    car.transform().setPositionAndRotation(*target - *toward * 14 + kv::Vec3{0, 0.2f, 0}, kv::Quat::lookRotation(*toward));
    auto* driver = car.GetComponent<vehicle::VehicleController>();
    driver->canControl = true;
    driver->externalControl = true;
    w.seconds(0.5);
    car.GetComponent<kv::Rigidbody>()->setVelocity(*toward * c.speed);
    driver->input.throttle = 1;
    float fastest = 0;
    for (int i = 0; i < 180; ++i) {
      w.frames(1);
      fastest = std::max(fastest, driver->speed());
    }
    const kv::Vec3 d = car.transform().position() - *target;
    const float past = dot(d, *toward), aside = std::fabs(dot(d, cross(kv::Vec3::up(), *toward)));
    EXPECT_GT(fastest, 8.0f) << "the car never got going";
    EXPECT_TRUE(past < 0 || aside > 1.5f) << "went through: " << past << " m past it, " << aside << " m aside";
    EXPECT_LT(driver->speed(), 0.5f * fastest) << "kept its speed";
  }
}

}  // namespace
}  // namespace content::level
