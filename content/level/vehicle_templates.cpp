/*
 * Turns a vehicle's look into a prefab that builds a finished car each time it is spawned. The
 * look first becomes a physics spec and one set of meshes. The prefab's function then has the
 * plain car built from that spec, sets its steering, and covers it with the shaped model, lamps
 * and particle emitters. VehicleEffects is handed the dust, flame and reverse lamps and switches
 * them as the car drives.
 */
#include "content/level/vehicle_templates.h"

#include "content/level/scene_effects.h"
#include "content/level/scene_parts.h"
#include "content/level/vehicle_effects.h"
#include "content/level/vehicle_model.h"
#include "engine/render/particles.h"
#include "engine/render/render.h"
#include "vehicle/vehicle_dynamics.h"

namespace content::level {

namespace {

kv::ParticleEmitter& emitter(kv::Engine& e, kv::GameObject& parent, const std::string& name, kv::Vec3 at, kv::Quat facing) {
  auto& go = e.createObject(name, &parent);
  go.layer = parent.layer;
  go.transform().setLocalPosition(at);
  go.transform().setLocalRotation(facing);
  return go.AddComponent<kv::ParticleEmitter>();
}

// The prefab's boxes stay the colliders; the car shows the shaped model in
// their place, its wheels on the prefab's wheel models (which the physics
// pose: spin, steering, suspension), and the lamps and effects.
void dress(kv::Engine& e, kv::GameObject& root, const VehicleLook& look, const VehicleMeshes& meshes, bool player) {
  // The same frame the meshes were shaped from, so lamps and emitters line up with the body.
  const VehicleFrame f = vehicleFrame(look);
  for (const char* boxName : {"Body", "Cabin"})
    if (kv::GameObject* box = root.find(boxName))
      if (auto* r = box->GetComponent<kv::MeshRenderer>()) r->setEnabled(false);
  auto& shell = e.createObject("Shell", &root);
  shell.layer = root.layer;
  shell.AddComponent<kv::MeshFilter>().mesh = meshes.body;
  // No colour is set, since paint, trim and glass colours are in the mesh's vertices.
  auto paint = std::make_shared<kv::Material>();
  paint->name = look.name + " paint";
  shell.AddComponent<kv::MeshRenderer>().setMaterial(paint);

  // The order matters: even indices are left wheels, whose -1 scale below mirrors the rim from +x
  // to -x.
  const char* wheels[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
  for (int i = 0; i < 4; ++i) {
    kv::GameObject* wheel = root.find(wheels[i]);
    kv::GameObject* model = wheel ? wheel->find("Model") : nullptr;
    kv::GameObject* tyre = model ? model->find("Tyre") : nullptr;
    if (!tyre) continue;
    tyre->GetComponent<kv::MeshFilter>()->mesh = meshes.wheel;
    // The wheel mesh already has its axle along x, so a rotation left from the prefab's own tyre
    // would tilt it.
    tyre->transform().setLocalRotation({});
    tyre->transform().setLocalScale({i % 2 == 0 ? -1.0f : 1.0f, 1, 1});  // rims face outwards
  }
  // The prefab's brake lamps move onto the tail of the body.
  if (kv::GameObject* group = root.find("BrakeLights"))
    for (kv::GameObject* lamp : group->children()) {
      // A lamp with any other name goes to the right. On a car 1.8 wide the centres land 0.6 from
      // the middle, outside the reverse lamps at 0.28.
      const float side = lamp->name == "BrakeLightL" ? -1.0f : 1.0f;
      lamp->transform().setLocalPosition({side * (f.width / 2 - 0.3f), meshes.tailY, -f.length / 2 - 0.015f});
      lamp->transform().setLocalScale({0.34f, 0.12f, 0.04f});
    }
  addLamps(e, root, look, meshes);

  auto& effects = root.AddComponent<VehicleEffects>();
  // Must follow addLamps, which creates this group.
  effects.reverseLights = root.find("ReverseLights");
  for (int k = 0; k < 2; ++k) {
    const float side = k == 0 ? -1.0f : 1.0f;
    auto& dust = emitter(e, root, k == 0 ? "DustL" : "DustR", {side * f.wheelX, 0.15f, -f.wheelZ - f.wheelRadius * 0.6f},
                         kv::Quat::euler(-35, 180, 0));
    // No rate is set here because VehicleEffects::Update writes it every frame, up to 60 a second.
    // With a life of 1.4 s that is about 84 live particles, just within the limit of 90.
    dust.emitting = false;
    dust.speed = 2.5f;
    dust.spread = 35;
    dust.lifetime = 1.4f;
    dust.gravity = {0, 0.4f, 0};
    dust.drag = 1.2f;
    dust.startSize = 0.5f;
    dust.endSize = 2.6f;
    dust.startColor = {0.72f, 0.66f, 0.55f, 0.38f};
    dust.endColor = {0.8f, 0.76f, 0.68f, 0};
    dust.maxParticles = 90;
    effects.dust[static_cast<std::size_t>(k)] = &dust;
  }
  auto& flame = emitter(e, root, "NitroFlame", {f.width * 0.22f, f.bodyBottom + 0.08f, -f.length / 2 - 0.1f},
                        kv::Quat::euler(0, 180, 0));
  flame.emitting = false;
  // Update only switches the flame on and off, so this rate holds: 90 a second for 0.22 s keeps
  // about 20 alive.
  flame.rate = 90;
  flame.speed = 7;
  flame.spread = 8;
  flame.lifetime = 0.22f;
  flame.startSize = 0.42f;
  flame.endSize = 0.12f;
  flame.startColor = {0.45f, 0.65f, 1, 1};
  flame.endColor = {1, 0.45f, 0.1f, 0.6f};
  flame.additive = true;
  flame.maxParticles = 60;
  effects.nitroFlame = &flame;

  if (!player) return;
  auto& sparks = emitter(e, root, "Sparks", {0, f.bodyBottom + 0.2f, f.length / 2}, kv::Quat::euler(-20, 0, 0));
  sparks.emitting = false;
  sparks.speed = 7;
  sparks.spread = 70;
  sparks.lifetime = 0.55f;
  sparks.gravity = {0, -9.81f, 0};
  sparks.startSize = 0.16f;
  sparks.endSize = 0.05f;
  sparks.startColor = {1, 0.9f, 0.5f, 1};
  sparks.endColor = {1, 0.4f, 0.1f, 0.8f};
  sparks.additive = true;
  sparks.maxParticles = 80;
  // Finds the component only because the template adds ImpactDamage before calling dress.
  if (auto* damage = root.GetComponent<ImpactDamage>()) damage->sparks = &sparks;
}

}  // namespace

vehicle::VehicleSpec vehicleSpec(const VehicleLook& look, vehicle::VehicleRole role) {
  vehicle::VehicleSpec s;
  s.name = look.name;
  s.role = role;
  s.mass = look.mass;
  s.size = look.size;
  s.color = look.color;
  s.wheelRadius = look.wheelRadius;
  s.torque = look.torque;
  s.topSpeed = look.topSpeed;
  s.nitroTopSpeed = look.nitroTopSpeed;
  s.grip = look.grip;
  // Any text but "front" or "rear", even empty or misspelt, gives all-wheel drive.
  s.drive = look.drive == "front"  ? vehicle::DriveLayout::FrontWheels
            : look.drive == "rear" ? vehicle::DriveLayout::RearWheels
                                   : vehicle::DriveLayout::AllWheels;
  s.opponentEnabled = false;  // released by the level's intro
  return s;
}

kv::Prefab vehicleTemplate(const VehicleLook& look, vehicle::VehicleRole role) {
  vehicle::VehicleSpec blueprint = vehicleSpec(look, role);
  const float steer = look.steerAngle;
  // One set of meshes for every car made from this template.
  const VehicleMeshes meshes = vehicleMeshes(look);
  // Captured by value, so the prefab can outlive the look passed in; copies of the meshes share
  // the same data.
  return kv::Prefab{look.name, [blueprint, steer, look, meshes](kv::Engine& e) {
                      kv::GameObject& root = vehicle::buildVehicle(e, blueprint);
                      // The spec filled above carries no steering angle, so it is set on the built
                      // car.
                      if (auto* car = root.GetComponent<vehicle::VehicleDynamics>()) car->tuning.maxSteerAngle = steer;
                      const bool player = blueprint.role == vehicle::VehicleRole::Player;
                      if (player) root.AddComponent<ImpactDamage>();
                      dress(e, root, look, meshes, player);
                      addVehicleEffects(root, blueprint.role);
                      return &root;
                    }};
}

}  // namespace content::level
