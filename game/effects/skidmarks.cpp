#include "game/effects/skidmarks.h"

#include <algorithm>
#include <cmath>

using namespace kv;

namespace {

// The zero vector for lengths of 0.00001 or less.
Vec3 normalizeOrZero(Vec3 v) {
  const float len = v.length();
  return len > 0.00001f ? v / len : Vec3{};
}

}  // namespace

void SAICSkidmarks::Awake() {
  // A ring of no slots would make every slot index a division by zero.
  maxMarks = std::max<std::int32_t>(1, maxMarks);
  skidmarks.assign(static_cast<std::size_t>(maxMarks), markSection{});
  auto* filter = gameObject().GetComponent<MeshFilter>();
  if (!filter) filter = &gameObject().AddComponent<MeshFilter>();
  if (!filter->mesh) {
    filter->mesh = std::make_shared<Mesh>();
    filter->mesh->name = "Skidmarks";
  }
  filter->mesh->dynamic = true;
  mesh_ = filter->mesh;
}

void SAICSkidmarks::Start() {
  // Sections are stored in world coordinates, so the mesh must be drawn
  // untransformed: at the origin, unrotated and unscaled.
  Transform& t = transform();
  t.setPositionAndRotation(Vec3{}, Quat::identity());
  t.setLocalScale(Vec3::one());
}

std::int32_t SAICSkidmarks::AddSkidMark(Vec3 pos, Vec3 normal, float intensity, std::int32_t lastIndex) {
  intensity = std::min(intensity, 1.0f);
  if (intensity < 0) return -1;
  if (skidmarks.empty()) return -1;  // not woken yet

  markSection& curr = slot(numMarks);
  curr.pos = pos + normal * groundOffset;
  curr.normal = normal;
  curr.intensity = intensity;
  curr.lastIndex = lastIndex;

  if (lastIndex != -1) {
    markSection& last = slot(lastIndex);
    const Vec3 side = normalizeOrZero(cross(curr.pos - last.pos, normal));
    const Vec3 half = side * (markWidth * 0.5f);
    curr.posl = curr.pos + half;
    curr.posr = curr.pos - half;
    curr.tangent = {side.x, side.y, side.z, 1};
    if (last.lastIndex == -1) {
      // The streak's first section takes the second one's edges, so the
      // first quad of every streak has zero length.
      last.tangent = curr.tangent;
      last.posl = curr.pos + half;
      last.posr = curr.pos - half;
    }
  }

  updated = true;
  return numMarks++;
}

bool SAICSkidmarks::drawable(const markSection& s) const {
  // The ring holds running numbers numMarks − maxMarks … numMarks − 1.
  return s.lastIndex != -1 && s.lastIndex >= numMarks - maxMarks;
}

void SAICSkidmarks::LateUpdate() {
  if (updated) UpdateSkidmarksMesh();
}

void SAICSkidmarks::UpdateSkidmarksMesh() {
  updated = false;
  if (!mesh_) return;
  Mesh& m = *mesh_;

  const std::size_t used = static_cast<std::size_t>(std::min(maxMarks, numMarks));
  std::size_t k = 0;
  for (std::size_t i = 0; i < used; ++i)
    if (drawable(skidmarks[i])) ++k;

  // The arrays are resized in place rather than cleared and refilled: a
  // rebuild of the same size allocates nothing. Texture coordinates and
  // triangles follow the quad's number only, so those already in the arrays
  // are kept and only new quads get theirs.
  const std::size_t kept = std::min(k, std::min(m.uv.size() / 4, m.triangles.size() / 6));
  m.vertices.resize(4 * k);
  m.normals.resize(4 * k);
  m.tangents.resize(4 * k);
  m.colors.resize(4 * k);
  m.uv.resize(4 * k);
  m.triangles.resize(6 * k);

  std::size_t j = 0;
  for (std::size_t i = 0; i < used; ++i) {
    const markSection& curr = skidmarks[i];
    if (!drawable(curr)) continue;
    const markSection& last = skidmarks[static_cast<std::size_t>(curr.lastIndex % maxMarks)];
    const std::size_t b = 4 * j;
    m.vertices[b] = last.posl;
    m.vertices[b + 1] = last.posr;
    m.vertices[b + 2] = curr.posl;
    m.vertices[b + 3] = curr.posr;
    m.normals[b] = m.normals[b + 1] = last.normal;
    m.normals[b + 2] = m.normals[b + 3] = curr.normal;
    m.tangents[b] = m.tangents[b + 1] = last.tangent;
    m.tangents[b + 2] = m.tangents[b + 3] = curr.tangent;
    m.colors[b] = m.colors[b + 1] = Color{0, 0, 0, last.intensity};
    m.colors[b + 2] = m.colors[b + 3] = Color{0, 0, 0, curr.intensity};
    ++j;
  }
  for (std::size_t q = kept; q < k; ++q) {
    const std::size_t b = 4 * q, t = 6 * q;
    m.uv[b] = {0, 0};
    m.uv[b + 1] = {1, 0};
    m.uv[b + 2] = {0, 1};
    m.uv[b + 3] = {1, 1};
    const auto v = static_cast<unsigned>(b);
    m.triangles[t] = v;
    m.triangles[t + 1] = v + 2;
    m.triangles[t + 2] = v + 1;
    m.triangles[t + 3] = v + 2;
    m.triangles[t + 4] = v + 3;
    m.triangles[t + 5] = v + 1;
  }
  m.markChanged();
}
