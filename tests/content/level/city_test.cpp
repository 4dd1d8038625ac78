// The city round each course: buildings stand, and none of them (nor their
// walls) comes near the racing line or a checkpoint of its course.
#include <cmath>

#include <gtest/gtest.h>

#include "content/level/city_builder.h"
#include "content/level/level_scene.h"
#include "engine/physics/collider.h"
#include "tests/support/test_world.h"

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

}  // namespace
}  // namespace content::level
