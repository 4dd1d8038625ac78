#pragma once
// Colliders: the shapes of scene objects. A collider belongs to the nearest
// Rigidbody among its object's parents (all of a body's colliders form one
// compound shape) or, without one, is static. A trigger collider reports
// overlaps instead of colliding.
#include <array>
#include <memory>

#include "engine/core/object.h"
#include "engine/render/render.h"

class btCollisionShape;

namespace kv {

class Physics;
class Rigidbody;
struct ColliderRec;

// Everything a collider's shape is made of; the physics system compares it
// every step and rebuilds the shape when game code edits a collider.
struct ShapeKey {
  int kind = 0;
  bool trigger = false;
  bool convex = false;
  std::array<float, 10> values{};  // center, size/radius/height/direction, scale
  const void* mesh = nullptr;
  unsigned meshRevision = 0;
  bool operator==(const ShapeKey&) const = default;
};

class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger = false;
  Vec3 center{};  // offset of the shape in the object's local space

  int layer() const { return gameObject().layer; }
  bool CompareTag(const std::string& t) const { return gameObject().CompareTag(t); }
  // The body this collider moves with, or nullptr when it is static.
  Rigidbody* attachedRigidbody() const;
  // The closest point of the shape to a world point (the point itself when inside).
  Vec3 ClosestPoint(Vec3 world) const;
  // World pose of the shape's centre.
  Vec3 worldCenter() const;

  void OnEnable() override;
  void OnDisable() override;

  // ---- used by the physics system ----
  ShapeKey shapeKey() const;
  // The shape at the given absolute scale, centred on the origin. Convex is
  // asked for shapes of moving bodies (a mesh then becomes its hull).
  virtual std::unique_ptr<btCollisionShape> buildShape(Vec3 scale, bool convex) const = 0;

 protected:
  virtual void describe(ShapeKey& key) const = 0;
  // Closest point to p, both in the shape's frame with the scale applied.
  virtual Vec3 closestLocal(Vec3 p, Vec3 scale) const = 0;

 private:
  friend class Physics;
  Physics* physics_ = nullptr;  // set while registered
  ColliderRec* rec_ = nullptr;
};

class BoxCollider : public Collider {
 public:
  Vec3 size{1, 1, 1};
  std::unique_ptr<btCollisionShape> buildShape(Vec3 scale, bool convex) const override;

 protected:
  void describe(ShapeKey& key) const override;
  Vec3 closestLocal(Vec3 p, Vec3 scale) const override;
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  std::unique_ptr<btCollisionShape> buildShape(Vec3 scale, bool convex) const override;

 protected:
  void describe(ShapeKey& key) const override;
  Vec3 closestLocal(Vec3 p, Vec3 scale) const override;
};

// A capsule along the x (0), y (1) or z (2) axis; height includes the caps.
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;
  std::unique_ptr<btCollisionShape> buildShape(Vec3 scale, bool convex) const override;

 protected:
  void describe(ShapeKey& key) const override;
  Vec3 closestLocal(Vec3 p, Vec3 scale) const override;
};

// A triangle mesh for static geometry such as ramps; on a moving body (or
// with `convex`) its convex hull. Without `sharedMesh` it takes the mesh of
// the object's MeshFilter, or the geometry of the filter's primitive.
class MeshCollider : public Collider {
 public:
  std::shared_ptr<Mesh> sharedMesh;
  bool convex = false;
  std::unique_ptr<btCollisionShape> buildShape(Vec3 scale, bool convex) const override;
  // The mesh the collider uses (may be a primitive's geometry), or nullptr.
  std::shared_ptr<const Mesh> effectiveMesh() const;

 protected:
  void describe(ShapeKey& key) const override;
  Vec3 closestLocal(Vec3 p, Vec3 scale) const override;
};

}  // namespace kv
