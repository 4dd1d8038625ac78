// The cars' models made by code: every vehicle of the designer file gets a
// body that clears its wheels (the arches), and the level's templates show
// the model while the prefab's boxes stay the colliders.
#include <cmath>

#include <gtest/gtest.h>

#include "content/level/level_scene.h"
#include "content/level/vehicle_model.h"
#include "content/level/vehicle_templates.h"
#include "engine/physics/collider.h"
#include "tests/support/test_world.h"

namespace content::level {
namespace {

// Works on the designer data alone, without an engine or a spawned car, so a failure here points
// at the frame or mesh builders and not at the scene. Changing the number of vehicles in the file
// means changing the expected five as well.
TEST(VehicleModel, EveryBodyClearsItsWheelsAndStaysWithinItsSize) {
  const LevelScene scene = content::loadLevelContent();
  ASSERT_EQ(scene.vehicles.size(), 5u);
  for (const VehicleLook& look : scene.vehicles) {
    SCOPED_TRACE(look.name);
    const VehicleFrame f = vehicleFrame(look);
    const VehicleMeshes m = vehicleMeshes(look);
    ASSERT_TRUE(m.body && m.wheel);
    EXPECT_TRUE(m.body->oneSided);
    EXPECT_EQ(m.body->triangles.size() % 3, 0u);
    int inside = 0;
    float top = 0;
    for (const kv::Vec3& v : m.body->vertices) {
      top = std::max(top, v.y);
      EXPECT_LE(std::fabs(v.x), f.width / 2 + 0.25f);
      EXPECT_LE(std::fabs(v.z), f.length / 2 + 0.05f);
      // Each corner is tried against both axles. Wheel centres sit at height wheelRadius, at plus
      // and minus wheelZ.
      for (float zc : {f.wheelZ, -f.wheelZ}) {
        const float d = std::hypot(v.y - f.wheelRadius, v.z - zc);
        // A corner counts only when it is within the wheel's circle seen from the side and within
        // the tyre's width across the car. Taking the absolute x lets one test serve the left and
        // right wheels. The 0.98 forgives corners on the rim: for a radius of 0.5, one at 0.495
        // passes and one at 0.48 is counted.
        if (d < f.wheelRadius * 0.98f && std::fabs(std::fabs(v.x) - f.wheelX) < f.wheelWidth / 2) ++inside;
      }
    }
    EXPECT_EQ(inside, 0) << "body corners inside a tyre: the arch does not clear the wheel";
    EXPECT_NEAR(top, f.height, 0.35f) << "the roof stands about where the cabin's collider ends";
  }
}

TEST(VehicleModel, TemplatesShowTheModelOverTheirColliders) {
  kv::test::TestWorld w;
  const LevelScene scene = content::loadLevelContent();
  kv::GameObject* car = w->instantiate(vehicleTemplate(scene.vehicles[3]), {0, 1, 0}, {});
  ASSERT_NE(car, nullptr);
  for (const char* box : {"Body", "Cabin"}) {
    kv::GameObject* go = car->find(box);
    ASSERT_NE(go, nullptr);
    EXPECT_NE(go->GetComponent<kv::BoxCollider>(), nullptr) << box;
    // The box keeps its renderer, merely disabled, so removing the component from the template
    // would break this line.
    EXPECT_FALSE(go->GetComponent<kv::MeshRenderer>()->enabled()) << box;
  }
  ASSERT_NE(car->find("Shell"), nullptr);
  EXPECT_TRUE(car->find("Shell")->GetComponent<kv::MeshFilter>()->mesh);
  for (const char* wheel : {"WheelFL", "WheelRR"}) {
    kv::GameObject* tyre = car->find(wheel)->find("Model")->find("Tyre");
    EXPECT_TRUE(tyre->GetComponent<kv::MeshFilter>()->mesh) << wheel;
  }
  EXPECT_EQ(car->find("BrakeLights")->children().size(), 2u);
  ASSERT_NE(car->find("ReverseLights"), nullptr);
  EXPECT_FALSE(car->find("ReverseLights")->activeSelf()) << "off until the car reverses";
  EXPECT_NE(car->find("DustL"), nullptr);
  EXPECT_NE(car->find("NitroFlame"), nullptr);
  EXPECT_NE(car->find("Sparks"), nullptr);
}

}  // namespace
}  // namespace content::level
