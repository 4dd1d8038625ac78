/*
 * Builds the collision meshes of the primitive types from separate quads and triangles and hands
 * them out as shared read-only pointers. Each builder fills a new mesh through two append helpers,
 * which give every face its own vertices. The first request builds the whole set, and later ones
 * only pick from it. A type without a mesh here yields null, so callers must be ready for that.
 */
#include "engine/physics/primitive_geometry.h"

#include <cmath>

namespace kv {

namespace {

// Corners must follow the outline, since the quad is split along a to c. With 4 vertices already
// present, the triangles are 4, 5, 6 and 4, 6, 7.
void addQuad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
  auto base = static_cast<unsigned>(m.vertices.size());
  m.vertices.insert(m.vertices.end(), {a, b, c, d});
  m.triangles.insert(m.triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void addTriangle(Mesh& m, Vec3 a, Vec3 b, Vec3 c) {
  auto base = static_cast<unsigned>(m.vertices.size());
  m.vertices.insert(m.vertices.end(), {a, b, c});
  m.triangles.insert(m.triangles.end(), {base, base + 1, base + 2});
}

// On each face (b - a) x (c - a) points out of the cube; keep that corner order when editing. The
// wedge follows the same rule.
std::shared_ptr<Mesh> cube() {
  auto m = std::make_shared<Mesh>();
  const float h = 0.5f;
  addQuad(*m, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h});      // top
  addQuad(*m, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h});  // bottom
  addQuad(*m, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h});      // back
  addQuad(*m, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h});  // front
  addQuad(*m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h});      // right
  addQuad(*m, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h});  // left
  return m;
}

std::shared_ptr<Mesh> wedge() {
  auto m = std::make_shared<Mesh>();
  const float h = 0.5f;
  addQuad(*m, {-h, -h, -h}, {-h, h, h}, {h, h, h}, {h, -h, -h});    // slope
  addQuad(*m, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h});  // bottom
  addQuad(*m, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h});      // back wall
  addTriangle(*m, {h, -h, -h}, {h, h, h}, {h, -h, h});              // right side
  addTriangle(*m, {-h, -h, -h}, {-h, -h, h}, {-h, h, h});           // left side
  return m;
}

std::shared_ptr<Mesh> plane() {
  auto m = std::make_shared<Mesh>();
  addQuad(*m, {-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5});
  return m;
}

std::shared_ptr<Mesh> quad() {
  auto m = std::make_shared<Mesh>();
  addQuad(*m, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0});
  return m;
}

std::shared_ptr<Mesh> cylinder() {
  auto m = std::make_shared<Mesh>();
  // Sides are 22.5 degrees wide and flat, so their middles lie about 0.49 from the axis instead of
  // 0.5. The height runs from -1 to 1.
  const int n = 16;
  for (int i = 0; i < n; ++i) {
    float a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n;
    Vec3 p0{0.5f * std::sin(a0), 0, 0.5f * std::cos(a0)}, p1{0.5f * std::sin(a1), 0, 0.5f * std::cos(a1)};
    Vec3 up{0, 1, 0};
    addQuad(*m, p0 - up, p0 + up, p1 + up, p1 - up);
    addTriangle(*m, up, p1 + up, p0 + up);
    addTriangle(*m, -up, p0 - up, p1 - up);
  }
  return m;
}

}  // namespace

// C++ runs a local static's initialiser once, even if two threads make the first call together.
std::shared_ptr<const Mesh> primitiveCollisionMesh(PrimitiveType type) {
  // Built once; the meshes are never changed afterwards.
  static const std::shared_ptr<const Mesh> cubeMesh = cube(), wedgeMesh = wedge(), planeMesh = plane(),
                                           quadMesh = quad(), cylinderMesh = cylinder();
  switch (type) {
    case PrimitiveType::Cube: return cubeMesh;
    case PrimitiveType::Wedge: return wedgeMesh;
    case PrimitiveType::Plane: return planeMesh;
    case PrimitiveType::Quad: return quadMesh;
    case PrimitiveType::Cylinder: return cylinderMesh;
    default: return nullptr;
  }
}

}  // namespace kv
