// Keeping Bullet's objects in step with the scene: which body each collider
// and wheel belongs to, compound shapes, poses pushed before a step and
// written back after it.
#include <algorithm>
#include <cmath>

#include "engine/physics/physics_internal.h"

namespace kv {

namespace {

// Drops the sign of mirrored scales: (-2, 1, 1) becomes (2, 1, 1). sync() compares scales in this
// form, so flipping an object's sign alone does not rebuild its shape.
Vec3 absScale(Vec3 s) { return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}; }

template <class T>
void insertById(std::vector<T*>& list, T* item) {
  // The list must already be sorted by id. Inserting in place keeps compound children in
  // registration order however late a collider joins.
  list.insert(std::upper_bound(list.begin(), list.end(), item, [](T* a, T* b) { return a->id < b->id; }), item);
}

btTransform colliderPose(const Collider& c) { return bt::pose(c.worldCenter(), c.transform().rotation()); }

// Bullet places a body by its centre of mass, so the offset is rotated and added to the object's
// position. With com (0, 1, 0), an unrotated object at (5, 0, 0) gives a body at (5, 1, 0).
btTransform bodyPoseFromObject(const BodyRec& b) {
  const Transform& t = b.rb->gameObject().transform();
  Quat q = t.rotation();
  return bt::pose(t.position() + q * b.com, q);
}

}  // namespace

// Climbs from the object towards the root and returns the first registered body, so the nearest
// one wins. bodyObjects spares the component search on objects that hold none; nullptr means the
// part is on its own.
BodyRec* Physics::Impl::liveBodyFor(const GameObject& go) const {
  for (const GameObject* o = &go; o; o = o->parent()) {
    if (!bodyObjects.contains(o)) continue;
    for (auto* rb : o->GetComponents<Rigidbody>())
      if (rb->rec_) return rb->rec_;
  }
  return nullptr;
}

void Physics::Impl::markStale(ColliderRec& c) {
  // The flag keeps a record from being listed twice; resolveAttachments() clears it when it takes
  // the record off the list.
  if (c.stale) return;
  c.stale = true;
  staleColliders.push_back(&c);
}

void Physics::Impl::markStale(WheelRec& w) {
  if (w.stale) return;
  w.stale = true;
  staleWheels.push_back(&w);
}

// Walks the subtree with an explicit stack and does not stop at nested bodies. Marking too much
// costs only a lookup, since resolveAttachments() leaves a part alone when its body is unchanged.
void Physics::Impl::markSubtreeStale(const GameObject& root) {
  std::vector<const GameObject*> open{&root};
  while (!open.empty()) {
    const GameObject* o = open.back();
    open.pop_back();
    for (auto& comp : o->components()) {
      if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->rec_) markStale(*c->rec_);
      else if (auto* w = dynamic_cast<WheelCollider*>(comp.get()); w && w->rec_) markStale(*w->rec_);
    }
    for (const GameObject* ch : o->children()) open.push_back(ch);
  }
}

// Only parts attached to a body can lose it when it goes: parts attached
// elsewhere have a live body nearer to them, or none above them.
void Physics::Impl::markPartsStale(const BodyRec& b) {
  for (auto& c : colliders)
    if (c->body == &b) markStale(*c);
  for (WheelRec* w : b.wheels) markStale(*w);
}

// Attaches the stale colliders and wheels to the body they belong to now, in
// registration order, as a rescan of every one of them would.
void Physics::Impl::resolveAttachments() {
  structureDirty = false;
  // A body whose component is being destroyed is looked past at once.
  for (auto& b : bodies)
    if (!b->destroyQueued && b->rb->destroyQueued()) {
      b->destroyQueued = true;
      markPartsStale(*b);
    }
  auto byId = [](auto* a, auto* b) { return a->id < b->id; };
  std::vector<ColliderRec*> stale = std::move(staleColliders);
  staleColliders.clear();
  std::sort(stale.begin(), stale.end(), byId);
  for (ColliderRec* cp : stale) {
    ColliderRec& c = *cp;
    c.stale = false;
    BodyRec* want = liveBodyFor(c.collider->gameObject());
    // An unchanged owner leaves the body in the world. If the part moved relative to it, sync()
    // notices through relRev.
    if (want == c.body) continue;
    if (c.body) {
      if (std::find(c.body->colliders.begin(), c.body->colliders.end(), &c) != c.body->colliders.end()) {
        // The compound points at this collider's shape, so the body and compound must go before
        // the collider leaves the list.
        removeBodyFromWorld(*c.body);
        std::erase(c.body->colliders, &c);
        c.body->needsRebuild = true;
      }
      std::erase(c.body->triggers, &c);
    }
    removeOwnObject(c);
    c.body = want;
    // A kind of -1 marks the collider as not placed, so sync() places it again without treating it
    // as a switch between solid and trigger.
    c.key.kind = -1;  // placed again below
  }
  std::vector<WheelRec*> staleW = std::move(staleWheels);
  staleWheels.clear();
  std::sort(staleW.begin(), staleW.end(), byId);
  for (WheelRec* wp : staleW) {
    WheelRec& w = *wp;
    w.stale = false;
    BodyRec* want = liveBodyFor(w.wheel->gameObject());
    if (want == w.body) continue;
    if (w.body) std::erase(w.body->wheels, &w);
    w.body = want;
    // Forces a mismatch in sync(), which rebuilds the new body and thereby recomputes the wheel's
    // mounting point.
    w.relRev = ~0u;
    w.hasGround = false;
    if (want) insertById(want->wheels, &w);
  }
}

// Expects c.body and c.key to be current. The collider is first taken out of both lists and the
// world, because it may have been the other kind before. A solid part of a body then only requests
// a rebuild, and rebuildBody() makes its shape; the rest get an object of their own.
void Physics::Impl::placeCollider(ColliderRec& c) {
  if (c.body) {
    auto& solid = c.body->colliders;
    if (std::find(solid.begin(), solid.end(), &c) != solid.end()) {
      removeBodyFromWorld(*c.body);
      std::erase(solid, &c);
    }
    std::erase(c.body->triggers, &c);
  }
  removeOwnObject(c);
  if (c.body && !c.key.trigger) {
    insertById(c.body->colliders, &c);
    c.body->needsRebuild = true;
    return;
  }
  if (c.body) insertById(c.body->triggers, &c);
  addOwnObject(c);
}

void Physics::Impl::addOwnObject(ColliderRec& c) {
  GameObject& go = c.collider->gameObject();
  c.scale = absScale(go.transform().lossyScale());
  c.shape = c.collider->buildShape(c.scale, c.body != nullptr);
  c.object = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *c.object;
  o.setCollisionShape(c.shape.get());
  o.setUserPointer(&c);
  o.setUserIndex(kColliderRec);
  o.setWorldTransform(colliderPose(*c.collider));
  o.setFriction(0.8f);
  o.setRestitution(0);
  int flags = o.getCollisionFlags();
  if (c.key.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  int group, mask;
  if (c.body) {
    // A trigger riding on a body.
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    o.setActivationState(DISABLE_DEACTIVATION);
    group = btBroadphaseProxy::SensorTrigger;
    mask = btBroadphaseProxy::AllFilter;
  } else {
    flags |= btCollisionObject::CF_STATIC_OBJECT;
    // Not active: Bullet then leaves its bounds alone; sync() moves it by hand.
    o.setActivationState(ISLAND_SLEEPING);
    group = btBroadphaseProxy::StaticFilter;
    mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
  }
  o.setCollisionFlags(flags);
  world->addCollisionObject(&o, group, mask);
  c.chainRev = chainRevision(go);
  // The body may not be built yet, in which case its centre of mass is not final; rebuildBody()
  // measures the offset again.
  if (c.body) followOffset(c);
}

void Physics::Impl::followOffset(ColliderRec& c) {
  if (!c.body) return;
  // Both poses come from the scene, not from Bullet, so the offset holds even when the object was
  // teleported and its body has not been moved yet.
  c.localToBody = bodyPoseFromObject(*c.body).inverse() * colliderPose(*c.collider);
  c.relRev = chainRevision(c.collider->gameObject()) - chainRevision(c.body->rb->gameObject());
  if (c.body->body) c.object->setWorldTransform(c.body->body->getWorldTransform() * c.localToBody);
}

void Physics::Impl::removeOwnObject(ColliderRec& c) {
  if (!c.object) return;
  // The world holds a raw pointer to the object and the object one to its shape, so they are
  // released in that order.
  world->removeCollisionObject(c.object.get());
  c.object.reset();
  c.shape.reset();
}

// Velocities are saved in the component first, so that a rebuild in mid-flight carries on at the
// same speed. Does nothing when the body is not built, so callers that change the parts set
// needsRebuild themselves.
void Physics::Impl::removeBodyFromWorld(BodyRec& b) {
  if (!b.body) return;
  Rigidbody& rb = *b.rb;
  if (!rb.isKinematic()) {
    rb.velocity_ = bt::vec(b.body->getLinearVelocity());
    rb.angularVelocity_ = bt::vec(b.body->getAngularVelocity());
  }
  world->removeRigidBody(b.body.get());
  b.body.reset();
  b.compound.reset();
  rb.body_ = nullptr;
  for (auto* c : b.colliders) c->childIndex = -1;
  b.needsRebuild = true;
}

// Builds in two passes: the child shapes are measured in the object's frame, then shifted so the
// centre of mass becomes the compound's origin. The shift has to wait because the default centre
// depends on the bounds of all children.
void Physics::Impl::rebuildBody(BodyRec& b) {
  removeBodyFromWorld(b);
  Rigidbody& rb = *b.rb;
  GameObject& go = rb.gameObject();
  const Vec3 p = go.transform().position();
  const Quat q = go.transform().rotation();
  const Quat qi = q.inverse();
  const unsigned rev = chainRevision(go);

  // Child shapes in the object's frame.
  struct Child {
    btTransform pose;
  };
  std::vector<Child> kids;
  btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
  float minHalf = 0.25f;
  bool any = false;
  for (ColliderRec* c : b.colliders) {
    Collider& col = *c->collider;
    c->scale = absScale(col.transform().lossyScale());
    c->shape = col.buildShape(c->scale, true);
    // World pose brought into the object's frame: with an unrotated body at (5, 0, 0), a collider
    // centred at (7, 1, 0) lands at (2, 1, 0).
    btTransform t = bt::pose(qi * (col.worldCenter() - p), (qi * col.transform().rotation()).normalized());
    kids.push_back({t});
    btVector3 a, z;
    c->shape->getAabb(t, a, z);
    lo.setMin(a);
    hi.setMax(z);
    btVector3 half = (z - a) * 0.5f;
    float m = std::min({half.x(), half.y(), half.z()});
    // The first child replaces the 0.25 default, which serves only bodies without colliders; later
    // children can only lower the value.
    minHalf = any ? std::min(minHalf, m) : m;
    any = true;
    // Moving the body raises both sums alike, so the difference changes only when something below
    // the body moves. Sums of 12 and 7 give 5, and after a body move 13 and 8 still give 5.
    c->relRev = chainRevision(col.gameObject()) - rev;
  }
  // An explicit centre wins; otherwise it is the middle of the joint bounds, so x from -1 to 3
  // gives 1. Without colliders it is the object's origin.
  b.com = rb.comSet_ ? rb.com_ : (any ? bt::vec((lo + hi) * 0.5f) : Vec3{});

  b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(kids.size()));
  for (std::size_t i = 0; i < kids.size(); ++i) {
    btTransform t = kids[i].pose;
    t.setOrigin(t.getOrigin() - bt::vec(b.com));
    b.compound->addChildShape(t, b.colliders[i]->shape.get());
    // Child i of the compound is b.colliders[i]; the two orders must stay equal.
    b.colliders[i]->childIndex = static_cast<int>(i);
  }

  const bool kinematic = rb.isKinematic();
  const float mass = kinematic ? 0.0f : rb.mass();
  btVector3 inertia(0, 0, 0);
  if (!kinematic) {
    if (any) b.compound->calculateLocalInertia(mass, inertia);
    if (inertia.isZero()) inertia = btVector3(1, 1, 1) * (0.1f * mass);
  }
  // No motion state is given, so Bullet does not move the scene object itself; writeBack() copies
  // the pose.
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.compound.get(), inertia);
  info.m_friction = 0.5f;
  info.m_restitution = 0;
  b.body = std::make_unique<btRigidBody>(info);
  btRigidBody& body = *b.body;
  btTransform start = bt::pose(p + q * b.com, q);
  body.setWorldTransform(start);
  body.setInterpolationWorldTransform(start);
  body.setUserPointer(&b);
  body.setUserIndex(kBodyRec);
  int flags = body.getCollisionFlags();
  if (!any) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  int group = btBroadphaseProxy::DefaultFilter, mask = btBroadphaseProxy::AllFilter;
  if (kinematic) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setActivationState(DISABLE_DEACTIVATION);
    group = btBroadphaseProxy::KinematicFilter;
    mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::KinematicFilter;
  } else {
    body.setLinearVelocity(bt::vec(rb.velocity_));
    body.setAngularVelocity(bt::vec(rb.angularVelocity_));
    // Fast bodies sweep a sphere so they do not pass through thin ground.
    body.setCcdMotionThreshold(minHalf);
    // With a smallest half extent of 0.5, sweeping starts above 0.5 of travel in a step and uses a
    // sphere of radius 0.4, which stays inside the shape.
    body.setCcdSweptSphereRadius(0.8f * minHalf);
  }
  body.setCollisionFlags(flags);
  body.setInterpolationLinearVelocity(body.getLinearVelocity());
  body.setInterpolationAngularVelocity(body.getAngularVelocity());
  world->addRigidBody(&body, group, mask);
  rb.body_ = &body;
  rb.pushSettings();
  if (rb.sleepRequested_ && !kinematic) body.setActivationState(ISLAND_SLEEPING);
  // Records the pose just used, so the teleport pass of sync() skips this body.
  b.chainRev = rev;
  b.needsRebuild = false;

  // Trigger offsets are relative to the centre of mass, which may have shifted in this rebuild.
  for (ColliderRec* t : b.triggers)
    if (t->object) followOffset(*t);
  for (WheelRec* w : b.wheels) {
    WheelCollider& wc = *w->wheel;
    w->attachLocal = qi * (wc.transform().transformPoint(wc.center) - p);
    w->relRev = chainRevision(wc.gameObject()) - rev;
    w->hasGround = false;
  }
}

// The order matters: placing needs the final owner, rebuilding needs the final part lists, and the
// teleport pass needs bodies that exist. Each pass compares stored keys or revisions, so an
// unchanged scene causes no rebuilds.
void Physics::Impl::sync() {
  if (structureDirty) resolveAttachments();

  // Colliders placed for the first time or edited by game code.
  std::vector<Collider*> flipped;
  // A new shape key, not a new pose, triggers placement here; movement is handled by the revision
  // checks below.
  for (auto& up : colliders) {
    ColliderRec& c = *up;
    ShapeKey k = c.collider->shapeKey();
    if (k == c.key) continue;
    if (c.key.kind != -1 && k.trigger != c.key.trigger) flipped.push_back(c.collider);
    c.key = k;
    placeCollider(c);
  }

  // Parts of a body moved relative to it: rebuild the body.
  for (auto& up : bodies) {
    BodyRec& b = *up;
    if (b.needsRebuild) continue;
    const unsigned rev = chainRevision(b.rb->gameObject());
    for (ColliderRec* c : b.colliders)
      if (chainRevision(c->collider->gameObject()) - rev != c->relRev) b.needsRebuild = true;
    for (WheelRec* w : b.wheels)
      if (chainRevision(w->wheel->gameObject()) - rev != w->relRev) b.needsRebuild = true;
    for (ColliderRec* t : b.triggers)
      if (t->object && chainRevision(t->collider->gameObject()) - rev != t->relRev) followOffset(*t);
  }
  for (auto& up : bodies)
    if (up->needsRebuild) rebuildBody(*up);

  // Dynamic bodies teleported by game code.
  for (auto& up : bodies) {
    BodyRec& b = *up;
    if (!b.body || b.kinematic()) continue;
    const unsigned rev = chainRevision(b.rb->gameObject());
    // writeBack() stores the revision after its own write, so a difference here means the
    // transform was changed by something else.
    if (rev == b.chainRev) continue;
    btTransform t = bodyPoseFromObject(b);
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    b.body->activate(true);
    world->updateSingleAabb(b.body.get());
    for (WheelRec* w : b.wheels) w->hasGround = false;
    for (ColliderRec* tr : b.triggers)
      if (tr->object) tr->object->setWorldTransform(t * tr->localToBody);
    b.chainRev = rev;
  }

  // Static colliders moved or rescaled.
  for (auto& up : colliders) {
    ColliderRec& c = *up;
    if (!c.object || c.body) continue;
    GameObject& go = c.collider->gameObject();
    const unsigned rev = chainRevision(go);
    if (rev == c.chainRev) continue;
    // The shape was built at the old scale, so a rescale needs a new object, while a plain move
    // only needs a new pose and bounds.
    if (absScale(go.transform().lossyScale()) != c.scale) {
      removeOwnObject(c);
      addOwnObject(c);
      continue;
    }
    c.object->setWorldTransform(colliderPose(*c.collider));
    world->updateSingleAabb(c.object.get());
    c.chainRev = rev;
  }

  // Left until the end so that pairs are closed once every object is in its new place.
  for (Collider* c : flipped) exitPairsOf(*c, true);
}

// Puts body triggers at the body's current Bullet pose using the stored offsets, without reading
// the scene, which may lag until writeBack().
void Physics::Impl::moveFollowers() {
  for (auto& up : bodies) {
    if (!up->body) continue;
    for (ColliderRec* t : up->triggers)
      if (t->object) t->object->setWorldTransform(up->body->getWorldTransform() * t->localToBody);
  }
}

void Physics::Impl::writeBack() {
  for (auto& up : bodies) {
    BodyRec& b = *up;
    // Kinematic bodies are skipped because their transform drives the body, not the reverse.
    if (!b.body || b.kinematic()) continue;
    Vec3 p;
    Quat q;
    b.objectPose(p, q);
    GameObject& go = b.rb->gameObject();
    go.transform().setPositionAndRotation(p, q);
    // Must follow the write, which raises the revision; otherwise the next sync() would take the
    // physics result for a teleport and wake the body.
    b.chainRev = chainRevision(go);
  }
}

}  // namespace kv
