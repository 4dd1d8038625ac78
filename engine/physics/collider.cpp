/*
 * Turns each collider component into a Bullet shape and answers closest-point queries about it.
 * Enabling and disabling a collider registers it with the physics system and takes it out again.
 * That system then calls shapeKey, where the base writes the shared fields and describe adds the
 * rest, and buildShape for the shape itself. ClosestPoint does not use the Bullet shape: it moves
 * the point into the collider's rotated frame and lets closestLocal solve it there, so size
 * formulas in buildShape and closestLocal have to change together.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/primitive_geometry.h"

namespace kv {

namespace {

Vec3 absScale(Vec3 s) { return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}; }
float maxOf(Vec3 v) { return std::max({v.x, v.y, v.z}); }

// A triangle mesh shape that owns its triangles.
class OwnedMeshShape : public btBvhTriangleMeshShape {
 public:
  // The base class is constructed first, so it receives the raw pointer before the unique_ptr is
  // moved into mesh_. Bullet's mesh shape only refers to its triangles, which is why they must
  // live as long as the shape.
  explicit OwnedMeshShape(std::unique_ptr<btTriangleMesh> mesh)
      : btBvhTriangleMeshShape(mesh.get(), true, true), mesh_(std::move(mesh)) {}

 private:
  std::unique_ptr<btTriangleMesh> mesh_;
};

}  // namespace

// ---- Collider ----

Collider::~Collider() {
  // No exit callbacks from a destructor: the derived part of the collider is already gone here.
  // OnDisable passes true instead, while the object is still whole.
  if (physics_) physics_->colliderDisabled(*this, false);
}

void Collider::OnEnable() { Physics::of(engine()).colliderEnabled(*this); }

void Collider::OnDisable() {
  if (physics_) physics_->colliderDisabled(*this, true);
}

// The search starts at the collider's own object. A disabled or inactive Rigidbody is passed over,
// so the collider then belongs to the next active one further up.
Rigidbody* Collider::attachedRigidbody() const {
  for (const GameObject* o = &gameObject(); o; o = o->parent())
    for (auto* rb : o->GetComponents<Rigidbody>())
      if (rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

Vec3 Collider::worldCenter() const { return transform().transformPoint(center); }

// Only position and rotation are taken out of the point, while the scale is handed on to
// closestLocal. Distances in the local frame thus stay in world units and the result needs no
// rescaling.
Vec3 Collider::ClosestPoint(Vec3 world) const {
  Vec3 origin = worldCenter();
  Quat q = transform().rotation();
  Vec3 local = q.inverse() * (world - origin);
  return origin + q * closestLocal(local, absScale(transform().lossyScale()));
}

// Slots 0 to 2 hold the centre and describe fills those from 3 on. Slots left alone keep their
// zero, so two keys of an unchanged collider compare equal.
ShapeKey Collider::shapeKey() const {
  ShapeKey k;
  k.trigger = isTrigger;
  k.values[0] = center.x;
  k.values[1] = center.y;
  k.values[2] = center.z;
  describe(k);
  return k;
}

// ---- BoxCollider ----

void BoxCollider::describe(ShapeKey& k) const {
  // Each collider class needs its own kind number; otherwise a box and a capsule with the same
  // three values would give equal keys.
  k.kind = 1;
  k.values[3] = size.x;
  k.values[4] = size.y;
  k.values[5] = size.z;
}

std::unique_ptr<btCollisionShape> BoxCollider::buildShape(Vec3 scale, bool) const {
  // Size 2 at scale 3 gives a half extent of 3. Negative sizes and mirrored scales count as
  // positive, and a flat box still gets 1e-3 of thickness per half.
  Vec3 half = kv::scale(absScale(size), absScale(scale)) * 0.5f;
  half = {std::max(half.x, 1e-3f), std::max(half.y, 1e-3f), std::max(half.z, 1e-3f)};
  // With a smallest half extent of 0.1 the margin becomes 0.025; from 0.16 upwards it stays at
  // 0.04.
  auto shape = std::make_unique<btBoxShape>(bt::vec(half));
  // The margin lies inside a box; keep it small for thin boxes.
  shape->setMargin(std::min(0.04f, 0.25f * std::min({half.x, half.y, half.z})));
  return shape;
}

Vec3 BoxCollider::closestLocal(Vec3 p, Vec3 scale) const {
  Vec3 h = kv::scale(absScale(size), scale) * 0.5f;
  return {std::clamp(p.x, -h.x, h.x), std::clamp(p.y, -h.y, h.y), std::clamp(p.z, -h.z, h.z)};
}

// ---- SphereCollider ----

void SphereCollider::describe(ShapeKey& k) const {
  k.kind = 2;
  k.values[3] = radius;
}

std::unique_ptr<btCollisionShape> SphereCollider::buildShape(Vec3 scale, bool) const {
  // A sphere cannot be stretched, so the largest axis decides: radius 0.5 at scale (1, 2, 3)
  // becomes 1.5.
  return std::make_unique<btSphereShape>(std::max(1e-3f, std::fabs(radius) * maxOf(absScale(scale))));
}

Vec3 SphereCollider::closestLocal(Vec3 p, Vec3 scale) const {
  float r = std::fabs(radius) * maxOf(scale);
  float len = p.length();
  // A point at the centre has length 0 and takes the first branch, so the division never sees
  // zero.
  return len <= r ? p : p * (r / len);
}

// ---- CapsuleCollider ----

namespace {
// Radius and half-length of the inner segment of a scaled capsule.
void capsuleDims(const CapsuleCollider& c, Vec3 scale, float& r, float& halfSegment, int& axis) {
  // Clamping keeps a wrong direction value from indexing outside s.
  axis = std::clamp(c.direction, 0, 2);
  float s[3] = {scale.x, scale.y, scale.z};
  float along = s[axis];
  float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
  r = std::max(1e-3f, std::fabs(c.radius) * across);
  // The caps are taken off the height: radius 0.5 and height 2 leave a half segment of 0.5. A
  // height below the diameter leaves 0, which makes the capsule a sphere.
  halfSegment = std::max(0.0f, std::fabs(c.height) * along * 0.5f - r);
}
}  // namespace

void CapsuleCollider::describe(ShapeKey& k) const {
  k.kind = 3;
  k.values[3] = radius;
  k.values[4] = height;
  k.values[5] = static_cast<float>(direction);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::buildShape(Vec3 scale, bool) const {
  float r, hs;
  int axis;
  capsuleDims(*this, absScale(scale), r, hs, axis);
  // Bullet's capsule height is the distance between the cap centres, hence 2 * hs and not the full
  // height.
  if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, 2 * hs);
  if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, 2 * hs);
  return std::make_unique<btCapsuleShape>(r, 2 * hs);
}

Vec3 CapsuleCollider::closestLocal(Vec3 p, Vec3 scale) const {
  float r, hs;
  int axis;
  capsuleDims(*this, scale, r, hs, axis);
  float comp[3] = {p.x, p.y, p.z};
  // The nearest point on the inner segment comes first; from there the capsule is solved like a
  // sphere of radius r around that point.
  float t = std::clamp(comp[axis], -hs, hs);
  Vec3 seg{axis == 0 ? t : 0, axis == 1 ? t : 0, axis == 2 ? t : 0};
  Vec3 d = p - seg;
  float len = d.length();
  return len <= r ? p : seg + d * (r / len);
}

// ---- MeshCollider ----

std::shared_ptr<const Mesh> MeshCollider::effectiveMesh() const {
  // An assigned sharedMesh wins even if it has no vertices; only the filter's mesh is checked for
  // being empty before the primitive's geometry is used.
  if (sharedMesh) return sharedMesh;
  if (auto* f = gameObject().GetComponent<MeshFilter>()) {
    if (f->mesh && !f->mesh->vertices.empty()) return f->mesh;
    return primitiveCollisionMesh(f->primitive);
  }
  return nullptr;
}

void MeshCollider::describe(ShapeKey& k) const {
  k.kind = 4;
  k.convex = convex;
  auto m = effectiveMesh();
  k.mesh = m.get();
  // The revision tells apart two states of the same mesh object, whose address alone would not
  // change.
  k.meshRevision = m ? m->revision : 0;
}

std::unique_ptr<btCollisionShape> MeshCollider::buildShape(Vec3 scale, bool wantConvex) const {
  auto m = effectiveMesh();
  if (!m || m->vertices.empty()) {
    engine().log().warning("MeshCollider on '" + gameObject().path() + "' has no mesh; it collides with nothing");
    // An empty shape rather than null, so the caller has a shape to work with in every case.
    return std::make_unique<btEmptyShape>();
  }
  if (convex || wantConvex || m->triangles.size() < 3) {
    auto hull = std::make_unique<btConvexHullShape>();
    // Passing false puts off the bounds update for each point; the one recalcLocalAabb call below
    // does it for all of them.
    for (Vec3 v : m->vertices) hull->addPoint(bt::vec(kv::scale(v, scale)), false);
    hull->recalcLocalAabb();
    hull->setMargin(0.01f);
    return hull;
  }
  auto tris = std::make_unique<btTriangleMesh>();
  const auto n = m->vertices.size();
  // The bound i + 2 drops an incomplete last triple: with 7 indices, two triangles are read and
  // the seventh index is ignored.
  for (std::size_t i = 0; i + 2 < m->triangles.size(); i += 3) {
    unsigned a = m->triangles[i], b = m->triangles[i + 1], c = m->triangles[i + 2];
    if (a >= n || b >= n || c >= n) continue;  // a broken index list is skipped, not read past
    tris->addTriangle(bt::vec(kv::scale(m->vertices[a], scale)), bt::vec(kv::scale(m->vertices[b], scale)),
                      bt::vec(kv::scale(m->vertices[c], scale)));
  }
  if (tris->getNumTriangles() == 0) return std::make_unique<btEmptyShape>();
  return std::make_unique<OwnedMeshShape>(std::move(tris));
}

Vec3 MeshCollider::closestLocal(Vec3 p, Vec3 scale) const {
  // The mesh's bounds stand in for the mesh.
  auto m = effectiveMesh();
  // Without vertices there are no bounds to clamp to, so the point counts as its own closest
  // point.
  if (!m || m->vertices.empty()) return p;
  Vec3 lo = kv::scale(m->vertices.front(), scale), hi = lo;
  for (Vec3 v : m->vertices) {
    Vec3 s = kv::scale(v, scale);
    lo = {std::min(lo.x, s.x), std::min(lo.y, s.y), std::min(lo.z, s.z)};
    hi = {std::max(hi.x, s.x), std::max(hi.y, s.y), std::max(hi.z, s.z)};
  }
  return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y), std::clamp(p.z, lo.z, hi.z)};
}

}  // namespace kv
