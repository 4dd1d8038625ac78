#pragma once
// Bookkeeping of the physics system, shared by its source files only.
#include <btBulletDynamicsCommon.h>

#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/physics/bullet_math.h"
#include "engine/physics/physics.h"

namespace kv {

// User index of a Bullet object, telling what its user pointer is.
enum RecKind : int { kBodyRec = 1, kColliderRec = 2 };

// Sum of the revisions of a transform and its parents: changes whenever the
// world pose (or scale) of the object may have changed.
unsigned chainRevision(const GameObject& go);

struct BodyRec;

struct ColliderRec {
  Collider* collider = nullptr;
  unsigned id = 0;        // registration order, the sort key of trigger pairs
  BodyRec* body = nullptr;  // the body it moves with, if any
  ShapeKey key;
  Vec3 scale{1, 1, 1};    // absolute world scale the shape was built at
  unsigned chainRev = ~0u;  // own-object colliders: revision at the last pose push
  unsigned relRev = 0;      // attached colliders: revision relative to the body
  std::unique_ptr<btCollisionShape> shape;
  // Static colliders and triggers have a collision object of their own;
  // solid colliders of a body are children of its compound.
  std::unique_ptr<btCollisionObject> object;
  btTransform localToBody;  // for triggers following a body (body COM frame)
  int childIndex = -1;
  bool stale = false;  // waits in Impl::staleColliders for its body to be found again
  bool ownObject() const { return object != nullptr; }
};

struct WheelRec {
  WheelCollider* wheel = nullptr;
  unsigned id = 0;
  BodyRec* body = nullptr;
  Vec3 attachLocal;  // mounting point in the body object's frame
  unsigned relRev = ~0u;
  // The ground under the wheel, cast once per step and reused by its sub-steps.
  bool hasGround = false;
  Vec3 groundPoint, groundNormal;
  Collider* groundCollider = nullptr;
  btRigidBody* groundBody = nullptr;
  bool stale = false;  // waits in Impl::staleWheels
};

struct BodyRec {
  Rigidbody* rb = nullptr;
  unsigned id = 0;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderRec*> colliders;  // solid children, in compound order
  std::vector<ColliderRec*> triggers;   // trigger colliders following the body
  std::vector<WheelRec*> wheels;
  Vec3 com;  // centre of mass in the object's frame
  unsigned chainRev = ~0u;
  bool needsRebuild = true;
  bool destroyQueued = false;  // its component's destroy was seen: parts look past it
  bool kinematic() const { return rb->isKinematic(); }
  // Object pose from the body's (centre-of-mass) pose.
  void objectPose(Vec3& p, Quat& q) const;
};

struct Physics::Impl {
  explicit Impl(Engine& e);
  ~Impl();

  Engine& engine;
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  std::unique_ptr<btOverlapFilterCallback> filter;

  unsigned nextId = 1;
  std::vector<std::unique_ptr<ColliderRec>> colliders;  // registration order
  std::vector<std::unique_ptr<BodyRec>> bodies;
  std::vector<std::unique_ptr<WheelRec>> wheels;
  std::vector<PhysicsStepListener*> listeners;
  bool structureDirty = false;
  // Colliders and wheels whose body may have changed since they were last
  // attached (registered, reparented, or a body above them came or went);
  // every other one is attached to the body liveBodyFor() would give it.
  std::vector<ColliderRec*> staleColliders;
  std::vector<WheelRec*> staleWheels;
  // Objects holding registered bodies, with how many: liveBodyFor() looks
  // at the components of these objects only.
  std::unordered_map<const GameObject*, int> bodyObjects;
  bool inSubstep = false;  // forces added now act on this sub-step only
  long steps = 0;

  // Overlapping pairs (lower id first) of which at least one is a trigger.
  using PairKey = std::pair<unsigned, unsigned>;
  struct PairInfo {
    Collider* a;
    Collider* b;
    GameObject* aBody;  // objects of the bodies they move with, or nullptr
    GameObject* bBody;
    bool notified = false;  // both sides were told of the enter
  };
  std::map<PairKey, PairInfo> overlaps;
  // While trigger callbacks run, pairs they end are told of their exit only
  // after the pair being delivered is complete.
  bool delivering = false;
  std::vector<PairInfo> pendingExits;
  void flushExits();

  // ---- structure (physics_bodies.cpp) ----
  void sync();  // everything before a step or a query
  void resolveAttachments();
  void markStale(ColliderRec& c);
  void markStale(WheelRec& w);
  void markSubtreeStale(const GameObject& root);
  void markPartsStale(const BodyRec& b);
  void rebuildBody(BodyRec& b);
  void removeBodyFromWorld(BodyRec& b);
  void addOwnObject(ColliderRec& c);
  void removeOwnObject(ColliderRec& c);
  void pushPoses();
  void writeBack();
  void moveFollowers();
  void placeCollider(ColliderRec& c);
  void followOffset(ColliderRec& c);
  BodyRec* liveBodyFor(const GameObject& go) const;
  ColliderRec* colliderOf(const btCollisionObject* o, int childIndex) const;

  // ---- stepping ----
  void collectOverlaps(std::map<PairKey, PairInfo>& out) const;
  void deliverTriggers(std::map<PairKey, PairInfo>&& fresh);
  void exitPairsOf(Collider& c, bool notify);
  void simulateWheels(float h, bool firstSubstep);

  // ---- queries ----
  bool raycast(Vec3 from, Vec3 to, RaycastHit& hit, int mask, bool hitTriggers, const BodyRec* ignore);
};

// Sends a trigger callback to the components of a collider's object and of
// its body's object. `force` delivers also while the object is going inactive.
void sendTrigger(Engine& engine, Collider& self, GameObject* selfBody, Collider& other, int which, bool force);

}  // namespace kv
