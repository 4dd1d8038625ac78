#pragma once
// Builds a complete car object tree from a small blueprint:
//   root (Rigidbody, controller; "PlayerMain" for the player)
//   ├─ Body    lower body box collider + mesh ("Player" / "AICarCollider")
//   ├─ Cabin   cabin box collider + mesh ("PlayerCollider" for the player)
//   ├─ WheelFL, WheelFR, WheelRL, WheelRR   wheel colliders
//   │    └─ Model └─ Tyre   the visual wheel, posed every frame
//   ├─ BrakeLights └─ BrakeLightL, BrakeLightR   red lamp renderers
//   └─ Sound   the car's sounds (vehicle_audio.h), placed at opponents
// The root's origin is at ground level when the car stands on its wheels.
#include <string>

#include "engine/core/engine.h"
#include "vehicle/vehicle_dynamics.h"

namespace vehicle {

enum class VehicleRole { Player, Opponent };

struct VehicleSpec {
  std::string name = "Vehicle";
  VehicleRole role = VehicleRole::Player;
  float mass = 1200;                 // kg
  kv::Vec3 size{1.9f, 1.35f, 4.2f};  // width, height (ground to roof), length
  kv::Color color{0.8f, 0.12f, 0.1f, 1};
  float wheelRadius = 0.36f;
  float wheelWidth = 0.3f;
  float torque = 2800;       // N·m at the driven wheels
  float brakeTorque = 2600;  // N·m per wheel
  float grip = 1;
  float topSpeed = 33;       // m/s
  float nitroTopSpeed = 42;  // m/s
  DriveLayout drive = DriveLayout::AllWheels;
  float suspensionTravel = 0.3f;
  float spring = 35000;
  float damper = 4000;
  bool opponentEnabled = true;  // opponents: the AI drives from the start
  bool sound = true;            // engine, tyres, wind and knocks
};

// The root of the new car. Opponents carry VehicleDynamics and SAICSmartAICar,
// the player's car a VehicleController.
kv::GameObject& buildVehicle(kv::Engine& engine, const VehicleSpec& blueprint);
kv::Prefab vehiclePrefab(VehicleSpec blueprint);

// Lamps of a car built here (for the brake-light switcher).
std::vector<kv::GameObject*> brakeLights(kv::GameObject& vehicleRoot);

}  // namespace vehicle
