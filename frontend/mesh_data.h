#pragma once
// Vertex data the renderer uploads: the engine's primitives built once, and
// meshes made by code converted with their gaps filled (normals, UVs,
// colours). No GL here.
//
// Primitive sizes follow the designer data: Cube 1×1×1, Sphere diameter 1,
// Cylinder and Capsule diameter 1 and height 2, Plane 10×10 facing +y, Quad
// 1×1 facing -z, Wedge a 1×1×1 ramp whose top rises from the bottom at -z to
// the full height at +z. All are centred on the origin. Triangles wind so
// that cross(b - a, c - a) points out of the surface.
#include <vector>

#include "engine/core/math.h"
#include "engine/render/render.h"

namespace frontend {

struct Vertex {
  float px, py, pz;
  float nx, ny, nz;
  float u, v;
  float r, g, b, a;
};

struct Bounds {
  kv::Vec3 min{0, 0, 0}, max{0, 0, 0};
  kv::Vec3 center() const { return (min + max) * 0.5f; }
  kv::Vec3 extents() const { return (max - min) * 0.5f; }
  float radius() const { return extents().length(); }
};

struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<unsigned> indices;
  Bounds bounds;
  bool hasAlpha = false;  // some vertex colour is not opaque
};

MeshData buildPrimitive(kv::PrimitiveType type);

// Converts a mesh made by code. Missing normals are computed from the
// triangles, missing UVs and colours default to 0 and white; indices that
// point past the vertices drop their triangle.
MeshData meshDataFrom(const kv::Mesh& mesh);

}  // namespace frontend
