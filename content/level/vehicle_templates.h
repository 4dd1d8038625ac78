#pragma once
// The level scene's vehicle templates, made with the car-physics package's
// prefab builder from the designer's looks and tunings.
#include "content/level/course_data.h"
#include "engine/core/engine.h"
#include "vehicle/vehicle_prefab.h"

namespace content::level {

vehicle::VehicleSpec vehicleSpec(const VehicleLook& look, vehicle::VehicleRole role);

// The player's kind carries the impact damage source; opponents drive
// themselves once released.
kv::Prefab vehicleTemplate(const VehicleLook& look, vehicle::VehicleRole role = vehicle::VehicleRole::Player);

}  // namespace content::level
