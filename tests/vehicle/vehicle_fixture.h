#pragma once
// A flat test ground and a car from the prefab builder, stepped on the
// virtual clock.
#include "engine/physics/physics.h"
#include "tests/support/test_world.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_prefab.h"

namespace vehicle::test {

inline kv::GameObject& flatGround(kv::Engine& e, float size = 4000) {
  auto& g = e.createObject("Ground");
  g.layer = kv::layers::Ground;
  g.transform().setPosition({0, -0.5f, 0});
  g.AddComponent<kv::BoxCollider>().size = {size, 1, size};
  return g;
}

struct Drive {
  kv::test::TestWorld w;
  kv::GameObject* root = nullptr;
  VehicleController* car = nullptr;

  explicit Drive(VehicleSpec blueprint = {}, kv::Vec3 at = {0, 0.2f, 0}) {
    flatGround(w.engine());
    root = &buildVehicle(w.engine(), blueprint);
    root->transform().setPosition(at);
    car = root->GetComponent<VehicleController>();
    car->canControl = true;
    car->externalControl = true;  // tests set the input directly
    w.seconds(1.0);               // settle on the springs
  }
  kv::Vec3 position() const { return root->transform().position(); }
  float speed() const { return car->speed(); }
  void hold(DriveInput in, double seconds) {
    car->input = in;
    w.seconds(seconds);
  }
};

}  // namespace vehicle::test
