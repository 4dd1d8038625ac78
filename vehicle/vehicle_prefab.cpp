/*
 * Turns a blueprint of sizes, masses and forces into a car's object tree. The root gets the rigid
 * body, then the body and cabin boxes, then the driving component, whose tuning and wheel slots
 * are filled from the blueprint before lamps, AI and sound are added. A prefab wraps the same
 * build for repeated use, and a lookup finds the lamps again by the group name the build gave
 * them.
 */
#include "vehicle/vehicle_prefab.h"

#include <algorithm>

#include "vehicle/smart_ai_car.h"
#include "vehicle/vehicle_audio.h"
#include "vehicle/vehicle_controller.h"

using namespace kv;

namespace vehicle {

namespace {

std::shared_ptr<Material> material(const std::string& name, Color c, float emission = 0) {
  auto m = std::make_shared<Material>();
  m->name = name;
  m->color = c;
  m->emission = emission;
  return m;
}

GameObject& part(Engine& e, GameObject& parent, const std::string& name, Vec3 at, Vec3 scale, PrimitiveType shape,
                 std::shared_ptr<Material> mat) {
  auto& go = e.createObject(name, &parent);
  go.layer = layers::Vehicle;
  go.transform().setLocalPosition(at);
  go.transform().setLocalScale(scale);
  go.AddComponent<MeshFilter>().primitive = shape;
  go.AddComponent<MeshRenderer>().setMaterial(std::move(mat));
  return go;
}

}  // namespace

GameObject& buildVehicle(Engine& e, const VehicleSpec& s) {
  // Stays open until the return, so objects, components and their settings are all made inside
  // this scope.
  Engine::ConstructionScope scope(e);
  const bool player = s.role == VehicleRole::Player;
  const float w = s.size.x, h = s.size.y, len = s.size.z, r = s.wheelRadius;
  const float travel = s.suspensionTravel;
  // Mount height: the wheel touches the ground at rest under its share of the weight.
  const float sag = std::min(0.8f * travel, s.mass / 4 * 9.81f / s.spring);
  // With the default blueprint the sag is 300 kg * 9.81 / 35000 = 0.084 m, so the mount sits at
  // 0.36 + 0.3 - 0.084 = 0.576 m. The cap at 0.8 of the travel keeps a soft spring or heavy car
  // from using up the whole stroke in this estimate.
  const float mountY = r + travel - sag;
  const float bodyBottom = std::max(0.25f, r * 0.85f), bodyTop = bodyBottom + 0.55f * (h - bodyBottom);

  auto& root = e.createObject(s.name);
  root.tag = player ? "PlayerMain" : "Untagged";
  root.layer = layers::Vehicle;
  auto& rb = root.AddComponent<Rigidbody>();
  rb.setMass(s.mass);
  rb.setAngularDrag(0.1f);
  // Heights count from the ground, so the default car's centre of mass is at 0.386 m, low in a
  // body that spans 0.306 to 0.88 m.
  rb.setCenterOfMass({0, bodyBottom + 0.08f, 0.05f});

  auto paint = material(s.name + " paint", s.color);
  auto& body = part(e, root, "Body", {0, (bodyBottom + bodyTop) / 2, 0}, {w, bodyTop - bodyBottom, len},
                    PrimitiveType::Cube, paint);
  body.tag = player ? "Player" : "AICarCollider";
  body.AddComponent<BoxCollider>();
  auto& cabin = part(e, root, "Cabin", {0, (bodyTop + h) / 2, -0.1f * len}, {w * 0.86f, h - bodyTop, len * 0.5f},
                     PrimitiveType::Cube, material(s.name + " glass", {0.12f, 0.16f, 0.22f, 1}));
  cabin.tag = player ? "PlayerCollider" : "Untagged";
  cabin.AddComponent<BoxCollider>();

  // Both roles are tuned through this one base pointer, so the settings below apply to either
  // component.
  VehicleDynamics* car = nullptr;
  if (player) {
    car = &root.AddComponent<VehicleController>();
  } else {
    car = &root.AddComponent<VehicleDynamics>();
  }
  car->tuning.motorTorque = s.torque;
  car->tuning.brakeTorque = s.brakeTorque;
  car->tuning.topSpeed = s.topSpeed;
  // Nitro never lowers the limit: a top speed of 45 with a nitro speed of 42 gives 45.
  car->tuning.nitroTopSpeed = std::max(s.nitroTopSpeed, s.topSpeed);
  car->tuning.grip = s.grip;
  car->tuning.drive = s.drive;

  auto tyre = material(s.name + " tyre", {0.08f, 0.08f, 0.08f, 1});
  const float wx = w / 2 - s.wheelWidth / 2 - 0.02f, wz = len / 2 - r - 0.45f;
  const char* names[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
  // The order must match the Wheel enum, front left to rear right, because the index also fills
  // the car's wheel slots and picks the rear pair.
  const Vec3 mounts[4] = {{-wx, mountY, wz}, {wx, mountY, wz}, {-wx, mountY, -wz}, {wx, mountY, -wz}};
  for (int i = 0; i < 4; ++i) {
    auto& wheelGo = e.createObject(names[i], &root);
    wheelGo.layer = layers::Vehicle;
    wheelGo.transform().setLocalPosition(mounts[i]);
    auto& wc = wheelGo.AddComponent<WheelCollider>();
    wc.radius = r;
    wc.suspensionDistance = travel;
    wc.suspensionSpring = {s.spring, s.damper, 0};
    wc.forceAppPointDistance = std::min(0.3f, bodyBottom);
    if (i >= 2) wc.sidewaysFriction.stiffness = 1.1f;  // a little more grip at the back: stable, not twitchy
    auto& model = e.createObject("Model", &wheelGo);
    model.layer = layers::Vehicle;
    // The cylinder's long axis is y, so the width goes there, and the quarter turn about forward
    // lays that axis across the car.
    auto& t = part(e, model, "Tyre", {}, {2 * r, s.wheelWidth / 2, 2 * r}, PrimitiveType::Cylinder, tyre);
    t.transform().setLocalRotation(Quat::angleAxis(90, Vec3::forward()));
    car->wheels[i] = Ref<WheelCollider>(wc);
    car->wheelModels[i] = Ref<GameObject>(model);
  }

  auto& lights = e.createObject("BrakeLights", &root);
  lights.layer = layers::Vehicle;
  auto lamp = material(s.name + " brake light", {1, 0.05f, 0.05f, 1}, 1);
  for (int side = -1; side <= 1; side += 2) {
    part(e, lights, side < 0 ? "BrakeLightL" : "BrakeLightR", {side * (w / 2 - 0.3f), bodyTop - 0.12f, -len / 2 - 0.01f},
         {0.35f, 0.12f, 0.04f}, PrimitiveType::Cube, lamp);
  }

  if (!player) {
    auto& ai = root.AddComponent<SAICSmartAICar>();
    ai.setEnabled(s.opponentEnabled);
  }
  if (s.sound) addVehicleAudio(e, root, !player);
  return root;
}

Prefab vehiclePrefab(VehicleSpec blueprint) {
  std::string name = blueprint.name;
  // The name is copied out beforehand because the blueprint is moved into the lambda, which keeps
  // it for every later build.
  return Prefab{name, [blueprint = std::move(blueprint)](Engine& e) { return &buildVehicle(e, blueprint); }};
}

// The result is empty when the root has no such group; the pointers don't own the lamps.
std::vector<GameObject*> brakeLights(GameObject& root) {
  std::vector<GameObject*> out;
  if (GameObject* group = root.find("BrakeLights"))
    for (GameObject* c : group->children()) out.push_back(c);
  return out;
}

}  // namespace vehicle
