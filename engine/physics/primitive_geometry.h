#pragma once
// Collision geometry of the render model's primitive meshes, for mesh
// colliders on objects that draw a primitive. Sizes follow the primitives:
// Cube: the unit cube centred on the origin. Wedge: the unit cube's volume
// under a slope that rises along +z from the bottom front edge (y −0.5,
// z −0.5) to the top back edge (y +0.5, z +0.5) — a ramp driven up along
// +z. Plane: 10 × 10 in x and z at y 0. Quad: 1 × 1 in x and y at z 0.
// Cylinder: radius 0.5, height 2 along y.
#include <memory>

#include "engine/render/render.h"

namespace kv {

// nullptr for primitives that have no collision geometry here.
std::shared_ptr<const Mesh> primitiveCollisionMesh(PrimitiveType type);

}  // namespace kv
