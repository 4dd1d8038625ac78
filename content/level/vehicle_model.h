#pragma once
// The visible car, made by code from a vehicle's look: a shaped body with
// wheel arches, glass, head, brake and reverse lamps, and wheels with rims.
// Car space: the origin on the ground under the middle, +z forward, +x right.
// The same model dresses the level's templates and the showroom's cars.
#include <memory>

#include "content/level/course_data.h"
#include "engine/core/engine.h"
#include "engine/render/render.h"

namespace content::level {

// Where the prefab puts things, from the look's size (the colliders follow
// the same figures).
struct VehicleFrame {
  float width, height, length, wheelRadius, wheelWidth;
  float bodyBottom, bodyTop;  // of the lower body box
  float wheelX, wheelZ;       // wheel centres at (±wheelX, wheelRadius, ±wheelZ)
};
VehicleFrame vehicleFrame(const VehicleLook& look);

struct VehicleMeshes {
  std::shared_ptr<kv::Mesh> body;   // paint, trim, glass and lamps' housings, vertex-coloured
  std::shared_ptr<kv::Mesh> wheel;  // tyre and rim, axle along x, rim facing +x
  float tailY = 0;                  // height of the tail lamps' row
  float noseY = 0;                  // height of the headlamps' row
};
VehicleMeshes vehicleMeshes(const VehicleLook& look);

// The lamps added to a car: head lamps always lit, reverse lamps under
// "ReverseLights" (inactive until the car reverses).
void addLamps(kv::Engine& e, kv::GameObject& car, const VehicleLook& look, const VehicleMeshes& meshes);

}  // namespace content::level
