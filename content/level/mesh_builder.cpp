/*
 * Collects vertices and triangle indices into one kv::Mesh, which finish() hands over. The shapes
 * add their corners through vertex(), which keeps the position, normal, texture and colour arrays
 * the same length. Cylinder and cone pass indices to triangle(), which settles the winding from
 * the normals, while box goes through face(), where the corner order alone decides it.
 */
#include "content/level/mesh_builder.h"

#include <cmath>
#include <utility>

namespace content::level {

using kv::Vec3;

MeshBuilder::MeshBuilder(std::string name) : mesh_(std::make_shared<kv::Mesh>()) { mesh_->name = std::move(name); }

unsigned MeshBuilder::vertex(Vec3 p, Vec3 n, kv::Vec2 uv, kv::Color c) {
  mesh_->vertices.push_back(p);
  mesh_->normals.push_back(n);
  mesh_->uv.push_back(uv);
  mesh_->colors.push_back(c);
  return static_cast<unsigned>(mesh_->vertices.size() - 1);
}

// Take vertexCount() before adding a shape and pass it as `first` afterwards; shapes added in
// between are overwritten too.
void MeshBuilder::setUv(std::size_t first, kv::Vec2 uv) {
  for (std::size_t i = first; i < mesh_->uv.size(); ++i) mesh_->uv[i] = uv;
}

void MeshBuilder::triangle(unsigned a, unsigned b, unsigned c) {
  const auto& v = mesh_->vertices;
  const auto& n = mesh_->normals;
  const Vec3 face = kv::cross(v[b] - v[a], v[c] - v[a]);
  // A negative product means the winding faces against the summed normals, so swapping two corners
  // turns it round. The normals must be right before this call.
  if (kv::dot(face, n[a] + n[b] + n[c]) < 0) std::swap(b, c);
  mesh_->triangles.insert(mesh_->triangles.end(), {a, b, c});
}

void MeshBuilder::face(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, kv::Color c, kv::Vec2 uvMax) {
  // Only the first three corners set the normal, so they must not lie on one line, and p3 should
  // lie in their plane.
  const Vec3 n = kv::cross(p1 - p0, p2 - p0).normalized();
  const unsigned a = vertex(p0, n, {0, 0}, c), b = vertex(p1, n, {uvMax.x, 0}, c), d = vertex(p2, n, uvMax, c),
                 e = vertex(p3, n, {0, uvMax.y}, c);
  // Both halves keep the corners' order, so the face's outside is where the
  // corners turn counter-clockwise (seen from outside).
  mesh_->triangles.insert(mesh_->triangles.end(), {a, b, d, a, d, e});
}

void MeshBuilder::box(Vec3 centre, Vec3 size, kv::Color c, kv::Quat rotation, float uvPerMetre, bool bottom) {
  const Vec3 h = size * 0.5f;
  auto p = [&](float x, float y, float z) { return centre + rotation * Vec3{x * h.x, y * h.y, z * h.z}; };
  // A side 4 by 2 at 0.5 per metre gets {2, 1}: the texture twice along the first edge, once along
  // the second. That is why each call below passes the sizes in the order of its edges.
  auto uv = [&](float a, float b) { return uvPerMetre > 0 ? kv::Vec2{a * uvPerMetre, b * uvPerMetre} : kv::Vec2{1, 1}; };
  // Corners counter-clockwise seen from outside each face.
  face(p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1), c, uv(size.y, size.z));
  face(p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1), p(-1, -1, -1), c, uv(size.y, size.z));
  face(p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1), c, uv(size.z, size.x));
  if (bottom) face(p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), p(-1, -1, 1), c, uv(size.x, size.z));
  face(p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), p(-1, -1, 1), c, uv(size.y, size.x));
  face(p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1), p(1, -1, -1), c, uv(size.y, size.x));
}

void MeshBuilder::cylinder(Vec3 centre, float radius, float halfLength, kv::Color c, kv::Quat rotation, int sides,
                           bool caps) {
  sides = std::max(sides, 3);
  const Vec3 axis = rotation * Vec3::up();
  auto ring = [&](int i) {
    const float a = 2 * kv::kPi * static_cast<float>(i) / static_cast<float>(sides);
    return rotation * Vec3{std::cos(a), 0, std::sin(a)};
  };
  for (int i = 0; i < sides; ++i) {
    // The last side ends at i + 1 == sides, a full turn, with its own vertices at u = 1. Sharing
    // the first ones at u = 0 would run the texture backwards across that side.
    const Vec3 r0 = ring(i), r1 = ring(i + 1);
    const float u0 = static_cast<float>(i) / sides, u1 = static_cast<float>(i + 1) / sides;
    const unsigned a = vertex(centre + r0 * radius - axis * halfLength, r0, {u0, 0}, c);
    const unsigned b = vertex(centre + r1 * radius - axis * halfLength, r1, {u1, 0}, c);
    const unsigned d = vertex(centre + r1 * radius + axis * halfLength, r1, {u1, 1}, c);
    const unsigned e = vertex(centre + r0 * radius + axis * halfLength, r0, {u0, 1}, c);
    triangle(a, b, d);
    triangle(a, d, e);
  }
  if (!caps) return;
  for (float side : {-1.0f, 1.0f}) {
    const Vec3 n = axis * side;
    // Caps need vertices of their own because their normals point along the axis, not outwards
    // from it. The two ends need opposite windings, which triangle() sorts out.
    const unsigned mid = vertex(centre + n * halfLength, n, {0.5f, 0.5f}, c);
    for (int i = 0; i < sides; ++i) {
      const Vec3 r0 = ring(i), r1 = ring(i + 1);
      const unsigned a = vertex(centre + n * halfLength + r0 * radius, n, {0.5f, 0.5f}, c);
      const unsigned b = vertex(centre + n * halfLength + r1 * radius, n, {0.5f, 0.5f}, c);
      triangle(mid, a, b);
    }
  }
}

void MeshBuilder::cone(Vec3 base, float radius, float height, kv::Color c, int sides) {
  sides = std::max(sides, 3);
  const Vec3 tip = base + Vec3{0, height, 0};
  // The upward part of a side's normal: radius 1 and height 2 give 0.5. The floor on height avoids
  // dividing by zero.
  const float slope = radius / std::max(height, 1e-3f);
  for (int i = 0; i < sides; ++i) {
    const float a0 = 2 * kv::kPi * static_cast<float>(i) / static_cast<float>(sides);
    const float a1 = 2 * kv::kPi * static_cast<float>(i + 1) / static_cast<float>(sides);
    const Vec3 r0{std::cos(a0), 0, std::sin(a0)}, r1{std::cos(a1), 0, std::sin(a1)};
    const Vec3 n0 = Vec3{r0.x, slope, r0.z}.normalized(), n1 = Vec3{r1.x, slope, r1.z}.normalized();
    const unsigned a = vertex(base + r0 * radius, n0, {0, 0}, c);
    const unsigned b = vertex(base + r1 * radius, n1, {1, 0}, c);
    const unsigned t = vertex(tip, (n0 + n1).normalized(), {0.5f, 1}, c);
    triangle(a, b, t);
  }
}

std::shared_ptr<kv::Mesh> MeshBuilder::finish() {
  mesh_->oneSided = true;
  mesh_->markChanged();
  // The pointer is moved out, so the builder holds no mesh afterwards and must not be used again.
  return std::move(mesh_);
}

}  // namespace content::level
