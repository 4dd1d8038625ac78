#include "content/level/vehicle_templates.h"

#include "content/level/scene_parts.h"
#include "vehicle/vehicle_dynamics.h"

namespace content::level {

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
  s.drive = look.drive == "front"  ? vehicle::DriveLayout::FrontWheels
            : look.drive == "rear" ? vehicle::DriveLayout::RearWheels
                                   : vehicle::DriveLayout::AllWheels;
  s.opponentEnabled = false;  // released by the level's intro
  return s;
}

kv::Prefab vehicleTemplate(const VehicleLook& look, vehicle::VehicleRole role) {
  vehicle::VehicleSpec blueprint = vehicleSpec(look, role);
  const float steer = look.steerAngle;
  return kv::Prefab{look.name, [blueprint, steer](kv::Engine& e) {
                      kv::GameObject& root = vehicle::buildVehicle(e, blueprint);
                      if (auto* car = root.GetComponent<vehicle::VehicleDynamics>()) car->tuning.maxSteerAngle = steer;
                      if (blueprint.role == vehicle::VehicleRole::Player) root.AddComponent<ImpactDamage>();
                      return &root;
                    }};
}

}  // namespace content::level
