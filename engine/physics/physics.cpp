/*
 * Runs the simulation on a Bullet world and answers ray and sphere queries against it. Components
 * register through the enabled and disabled calls, which create or free a record and leave the
 * matching Bullet work to a later sync. A fixed step syncs, runs its sub-steps while gathering the
 * pairs that touch a trigger, writes poses back, then compares those pairs with the previous
 * step's to decide which callbacks to send. Queries sync first as well, so they do not wait for
 * the next step. Callbacks may disable colliders in the middle of delivery, which is why ended
 * pairs go through a queue.
 */
#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_internal.h"

namespace kv {

int Physics::libraryVersion() { return btGetVersion(); }

// Adds up the revisions of the object and all its parents, so one number reflects a change
// anywhere up the chain. Overflow simply wraps, as the sum is unsigned.
unsigned chainRevision(const GameObject& go) {
  unsigned s = 0;
  for (const GameObject* o = &go; o; o = o->parent()) s += o->transform().revision();
  return s;
}

GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }

// Bullet places a body at its centre of mass, so the object's origin is found by taking off the
// rotated offset. With no rotation, com (0, -0.5, 0) and a Bullet origin at y = 2, the object sits
// at y = 2.5. fixedStep applies the reverse for kinematic bodies.
void BodyRec::objectPose(Vec3& p, Quat& q) const {
  const btTransform& t = body->getWorldTransform();
  q = bt::quat(t.getRotation());
  p = bt::vec(t.getOrigin()) - q * com;
}

namespace {

// What a Bullet object stands for, for the pair filter.
struct ObjInfo {
  const BodyRec* body = nullptr;  // the body it is or follows
  bool trigger = false;
  bool dynamic = false;
};

// The user index tells which record type the user pointer holds, so it must be checked before the
// cast. An object with neither index keeps the defaults: no body, solid, not dynamic.
ObjInfo infoOf(const btCollisionObject* o) {
  ObjInfo i;
  if (o->getUserIndex() == kBodyRec) {
    auto* b = static_cast<const BodyRec*>(o->getUserPointer());
    i.body = b;
    i.dynamic = !b->kinematic();
  } else if (o->getUserIndex() == kColliderRec) {
    auto* c = static_cast<const ColliderRec*>(o->getUserPointer());
    i.body = c->body;
    i.trigger = c->key.trigger;
  }
  return i;
}

// Pairs worth testing: never two parts of one body; solid pairs only when
// one side is dynamic; anything with a trigger (static pairs never meet).
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    // Installing a filter callback replaces Bullet's own group and mask test, so it is repeated
    // here, in both directions.
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    ObjInfo a = infoOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    ObjInfo b = infoOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    // The null test matters: two colliders without a body would otherwise compare equal and count
    // as parts of one.
    if (a.body && a.body == b.body) return false;
    if (!a.trigger && !b.trigger) return a.dynamic || b.dynamic;
    return true;
  }
};

// Indexed by sendTrigger's `which`: 0 enter, 1 stay, 2 exit.
const char* kTriggerNames[3] = {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"};

}  // namespace

namespace {
// Being destroyed, with its object or a parent: it hears no more callbacks.
bool goingAway(const GameObject& go) {
  for (const GameObject* o = &go; o; o = o->parent())
    if (o->destroyQueued()) return true;
  return false;
}
}  // namespace

// Tells the components on self's object, and on its body's object if that is another one, about
// `other`. Exits are sent with `force`, so an object that has just been deactivated still hears
// that the overlap ended.
void sendTrigger(Engine& engine, Collider& self, GameObject* selfBody, Collider& other, int which, bool force) {
  // The second slot stays null when the body sits on the collider's own object; otherwise its
  // components would be called twice.
  GameObject* targets[2] = {&self.gameObject(), selfBody != &self.gameObject() ? selfBody : nullptr};
  for (GameObject* go : targets) {
    if (!go || goingAway(*go)) continue;
    for (Component* c : go->GetComponents<Component>()) {
      if (!c->hooks().triggers || !c->enabled()) continue;
      // Tested again for each component, because a callback just made may have deactivated the
      // object.
      if (!force && !go->activeInHierarchy()) break;
      engine.safeCall(c, kTriggerNames[which], [&] {
        if (which == 0) c->OnTriggerEnter(other);
        else if (which == 1) c->OnTriggerStay(other);
        else c->OnTriggerExit(other);
      });
    }
  }
}

// ---------------------------------------------------------------- world

Physics::Impl::Impl(Engine& e) : engine(e) {
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  // The world keeps raw pointers to these parts, so they must outlive it.
  world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  world->setGravity(btVector3(0, -9.81f, 0));
  // Static objects are moved by hand (updateSingleAabb); only moving ones need fresh bounds.
  world->setForceUpdateAllAabbs(false);
  filter = std::make_unique<PairFilter>();
  world->getPairCache()->setOverlapFilterCallback(filter.get());
}

// Objects leave the world while it still exists, so Bullet is not left pointing at bodies freed
// with their records.
Physics::Impl::~Impl() {
  for (auto& b : bodies)
    if (b->body) world->removeRigidBody(b->body.get());
  for (auto& c : colliders)
    if (c->object) world->removeCollisionObject(c->object.get());
}

Physics::Physics(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}

Physics::~Physics() {
  // Components still registered lose their link; they are freed after us only
  // when the engine is torn down.
  for (auto& c : impl_->colliders) c->collider->physics_ = nullptr, c->collider->rec_ = nullptr;
  for (auto& b : impl_->bodies) b->rb->physics_ = nullptr, b->rb->rec_ = nullptr, b->rb->body_ = nullptr;
  for (auto& w : impl_->wheels) w->wheel->physics_ = nullptr, w->wheel->rec_ = nullptr;
}

Vec3 Physics::gravity() const { return bt::vec(impl_->world->getGravity()); }

void Physics::setGravity(Vec3 g) {
  impl_->world->setGravity(bt::vec(g));
  // Bullet's world call hands the new value to active bodies only; this loop also reaches sleeping
  // ones that use gravity.
  for (auto& b : impl_->bodies)
    if (b->body && b->rb->useGravity()) b->body->setGravity(bt::vec(g));
}

Physics::Stats Physics::stats() const {
  Stats s;
  s.bodies = static_cast<int>(impl_->bodies.size());
  for (auto& c : impl_->colliders) {
    // A trigger counts here whether or not it follows a body. Solid parts of a body are counted in
    // neither total.
    if (c->key.trigger) ++s.triggers;
    else if (!c->body) ++s.staticColliders;
  }
  s.wheels = static_cast<int>(impl_->wheels.size());
  s.steps = impl_->steps;
  return s;
}

void Physics::addStepListener(PhysicsStepListener& l) {
  // Adding a listener twice has no effect, so it is not called twice in a sub-step.
  if (std::find(impl_->listeners.begin(), impl_->listeners.end(), &l) == impl_->listeners.end())
    impl_->listeners.push_back(&l);
}

void Physics::removeStepListener(PhysicsStepListener& l) { std::erase(impl_->listeners, &l); }

// ---------------------------------------------------------------- registration

void Physics::colliderEnabled(Collider& c) {
  if (c.physics_) return;
  auto rec = std::make_unique<ColliderRec>();
  rec->collider = &c;
  // Ids rise in registration order. Pair keys and the sorting in OverlapSphere rely on this for a
  // repeatable order.
  rec->id = impl_->nextId++;
  rec->key.kind = -1;  // placed at the next sync
  c.physics_ = this;
  c.rec_ = rec.get();
  impl_->markStale(*rec);
  // The list owns the record through a pointer, so the record keeps its address when the list
  // grows and c.rec_ stays valid.
  impl_->colliders.push_back(std::move(rec));
  impl_->structureDirty = true;
}

void Physics::colliderDisabled(Collider& c, bool notify) {
  ColliderRec* rec = c.rec_;
  if (!rec) return;
  if (rec->body) {
    auto& solid = rec->body->colliders;
    // Only solid parts are children of the compound. A trigger has an object of its own, so losing
    // one leaves the body in the world.
    if (std::find(solid.begin(), solid.end(), rec) != solid.end()) {
      // Out of the world before its compound loses this child shape.
      impl_->removeBodyFromWorld(*rec->body);
      std::erase(solid, rec);
    }
    std::erase(rec->body->triggers, rec);
  }
  impl_->removeOwnObject(*rec);
  // The stale list holds raw pointers, so the record must leave it before being freed below.
  if (rec->stale) std::erase(impl_->staleColliders, rec);
  c.physics_ = nullptr;
  c.rec_ = nullptr;
  // Frees the record; `rec` must not be used after this.
  std::erase_if(impl_->colliders, [&](const auto& p) { return p.get() == rec; });
  impl_->structureDirty = true;
  // Comes last because it can run game callbacks, which then find the collider already
  // unregistered.
  impl_->exitPairsOf(c, notify);
}

void Physics::bodyEnabled(Rigidbody& b) {
  if (b.physics_) return;
  auto rec = std::make_unique<BodyRec>();
  rec->rb = &b;
  rec->id = impl_->nextId++;
  b.physics_ = this;
  b.rec_ = rec.get();
  impl_->bodies.push_back(std::move(rec));
  // A count rather than a flag, as one object may hold several bodies; the entry goes when the
  // last of them is disabled.
  ++impl_->bodyObjects[&b.gameObject()];
  // Parts below it may now belong to it.
  impl_->markSubtreeStale(b.gameObject());
  impl_->structureDirty = true;
}

void Physics::bodyDisabled(Rigidbody& b) {
  BodyRec* rec = b.rec_;
  if (!rec) return;
  // The velocities live in the Bullet body while it exists, so they are copied to the component
  // before the record goes. A centre of mass set by the game is kept as it is.
  if (rec->body) {
    b.velocity_ = bt::vec(rec->body->getLinearVelocity());
    b.angularVelocity_ = bt::vec(rec->body->getAngularVelocity());
    if (!b.comSet_) b.com_ = rec->com;
  }
  impl_->removeBodyFromWorld(*rec);
  impl_->markPartsStale(*rec);
  // Kind -1 puts the parts in the same state as newly enabled colliders, to be placed again at the
  // next sync.
  for (auto* c : rec->colliders) c->body = nullptr, c->key.kind = -1;
  for (auto* c : rec->triggers) c->body = nullptr, c->key.kind = -1;
  for (auto* w : rec->wheels) w->body = nullptr;
  // Clears the link of any collider that points at this record without being in its two lists, so
  // none is left dangling.
  for (auto& c : impl_->colliders)
    if (c->body == rec) c->body = nullptr;
  if (auto it = impl_->bodyObjects.find(&b.gameObject()); it != impl_->bodyObjects.end() && --it->second == 0)
    impl_->bodyObjects.erase(it);
  b.physics_ = nullptr;
  b.rec_ = nullptr;
  std::erase_if(impl_->bodies, [&](const auto& p) { return p.get() == rec; });
  impl_->structureDirty = true;
}

void Physics::bodySettingsChanged(Rigidbody& b) {
  // Only a flag is set, so several edits in a row cost one rebuild.
  if (b.rec_) b.rec_->needsRebuild = true;
}

void Physics::wheelEnabled(WheelCollider& w) {
  if (w.physics_) return;
  auto rec = std::make_unique<WheelRec>();
  rec->wheel = &w;
  rec->id = impl_->nextId++;
  w.physics_ = this;
  w.rec_ = rec.get();
  impl_->markStale(*rec);
  impl_->wheels.push_back(std::move(rec));
  impl_->structureDirty = true;
}

void Physics::wheelDisabled(WheelCollider& w) {
  WheelRec* rec = w.rec_;
  if (!rec) return;
  if (rec->body) std::erase(rec->body->wheels, rec);
  if (rec->stale) std::erase(impl_->staleWheels, rec);
  w.physics_ = nullptr;
  w.rec_ = nullptr;
  // A wheel that is no longer registered must not go on reporting its last contact.
  w.grounded_ = false;
  std::erase_if(impl_->wheels, [&](const auto& p) { return p.get() == rec; });
}

void Physics::objectReparented(GameObject& go) {
  // Its parts may now have another body above them. Found at the next
  // structural change, as a reparenting alone does not move parts.
  impl_->markSubtreeStale(go);
}

void Physics::objectDestroyed(GameObject& go) {
  // Colliders leave on disable; this only guards against pairs left behind.
  std::erase_if(impl_->overlaps, [&](const auto& kv) {
    // Pairs hold raw pointers, so one that names the object in any of the four roles is dropped,
    // without an exit callback.
    const auto& p = kv.second;
    return &p.a->gameObject() == &go || &p.b->gameObject() == &go || p.aBody == &go || p.bBody == &go;
  });
}

// ---------------------------------------------------------------- stepping

void Physics::fixedStep(float dt) {
  Impl& I = *impl_;
  ++I.steps;
  I.sync();
  // Zero or negative substeps still give one step, so dt is simulated in full. With dt = 0.02 and
  // 2 sub-steps, h is 0.01.
  const int n = std::max(1, substeps);
  const float h = dt / static_cast<float>(n);

  // Kinematic bodies move from their pose to their transform over the sub-steps.
  struct Kin {
    BodyRec* b;
    btTransform from, to;
  };
  std::vector<Kin> kin;
  for (auto& b : I.bodies) {
    if (!b->body || !b->kinematic()) continue;
    GameObject& go = b->rb->gameObject();
    Vec3 p = go.transform().position();
    Quat q = go.transform().rotation();
    // The target is the centre of mass, p + q * com, because that is what Bullet's transform
    // describes.
    kin.push_back({b.get(), b->body->getWorldTransform(), bt::pose(p + q * b->com, q)});
    b->chainRev = chainRevision(go);
  }

  // Shared by all the sub-steps, so a trigger touched during just one of them still counts for the
  // whole step.
  std::map<Impl::PairKey, Impl::PairInfo> fresh;
  for (int i = 0; i < n; ++i) {
    for (auto& k : kin) {
      btTransform t;
      // With n = 2 the fractions are 0.5 and 1, so the body reaches its target exactly in the last
      // sub-step.
      btScalar f = static_cast<btScalar>(i + 1) / static_cast<btScalar>(n);
      t.setOrigin(k.from.getOrigin().lerp(k.to.getOrigin(), f));
      t.setRotation(k.from.getRotation().slerp(k.to.getRotation(), f));
      k.b->body->setWorldTransform(t);
    }
    I.inSubstep = true;
    // Iterates over a copy because a listener may add or remove listeners. The lookup skips one
    // removed during the loop, and one added now waits for the next sub-step.
    auto listeners = I.listeners;
    for (auto* l : listeners)
      if (std::find(I.listeners.begin(), I.listeners.end(), l) != I.listeners.end()) l->prePhysicsStep(h);
    for (auto& b : I.bodies) b->rb->applyPending(h);
    I.simulateWheels(h, i == 0);
    // With a maximum of 0 sub-steps Bullet advances by exactly h and does no time slicing of its
    // own.
    I.world->stepSimulation(h, 0, h);
    I.inSubstep = false;
    for (auto& b : I.bodies) {
      if (!b->body || b->kinematic()) continue;
      btVector3 w = b->body->getAngularVelocity();
      float maxW = b->rb->maxAngularVelocity;
      // Scaling the vector limits the speed but keeps the axis: with a limit of 7, (0, 14, 0)
      // becomes (0, 7, 0).
      if (w.length2() > maxW * maxW) b->body->setAngularVelocity(w * (maxW / w.length()));
    }
    I.moveFollowers();
    I.collectOverlaps(fresh);
  }
  // Cleared after the last sub-step, not inside the loop, because applyPending runs in every one
  // of them.
  for (auto& b : I.bodies) b->rb->pendingForce_ = b->rb->pendingTorque_ = Vec3{};
  // Poses go back before the callbacks, so game code reacting to a trigger sees the positions this
  // step produced.
  I.writeBack();
  I.deliverTriggers(std::move(fresh));
}

void Physics::Impl::collectOverlaps(std::map<PairKey, PairInfo>& out) const {
  auto isTriggerObj = [](const btCollisionObject* o) {
    return o->getUserIndex() == kColliderRec && static_cast<const ColliderRec*>(o->getUserPointer())->key.trigger;
  };
  const int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    if (m->getNumContacts() == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    if (!isTriggerObj(o0) && !isTriggerObj(o1)) continue;
    for (int j = 0; j < m->getNumContacts(); ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      // Bullet also keeps points for shapes that are merely close; a positive distance means they
      // do not touch.
      if (pt.getDistance() > 0) continue;
      ColliderRec* c0 = colliderOf(o0, pt.m_index0);
      ColliderRec* c1 = colliderOf(o1, pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      // Ordering by id gives a pair the same key whichever way round Bullet lists it: ids 7 and 3
      // make {3, 7}.
      if (c0->id > c1->id) std::swap(c0, c1);
      auto bodyObj = [](ColliderRec* c) { return c->body ? &c->body->rb->gameObject() : nullptr; };
      // emplace ignores a key already present, so further contact points and later sub-steps add
      // nothing. The body objects are stored now so that an exit can still reach them after the
      // collider has lost its body.
      out.emplace(PairKey{c0->id, c1->id}, PairInfo{c0->collider, c1->collider, bodyObj(c0), bodyObj(c1)});
    }
  }
}

ColliderRec* Physics::Impl::colliderOf(const btCollisionObject* o, int childIndex) const {
  if (o->getUserIndex() == kColliderRec) return static_cast<ColliderRec*>(o->getUserPointer());
  if (o->getUserIndex() != kBodyRec) return nullptr;
  auto* b = static_cast<const BodyRec*>(o->getUserPointer());
  // Relies on child i of the compound being colliders[i]; the two must keep the same order.
  if (childIndex >= 0 && childIndex < static_cast<int>(b->colliders.size())) return b->colliders[childIndex];
  // With a single part the answer is clear even without a usable index. With several it is not,
  // and callers skip the null.
  return b->colliders.size() == 1 ? b->colliders.front() : nullptr;
}

void Physics::Impl::deliverTriggers(std::map<PairKey, PairInfo>&& fresh) {
  std::vector<PairInfo> exits;
  std::vector<PairKey> enters, stays;
  // A pair whose enter was not sent ends silently, so no exit arrives without an enter.
  for (auto& [k, p] : overlaps)
    if (!fresh.count(k) && p.notified) exits.push_back(p);
  for (auto& [k, p] : fresh) {
    auto old = overlaps.find(k);
    // The flag carries over from the previous step: pairs already told get a stay, the others an
    // enter.
    if (old != overlaps.end()) p.notified = old->second.notified;
    (p.notified ? stays : enters).push_back(k);
  }
  // Replaced before any callback runs, so that a collider disabled by one is removed from the
  // current set.
  overlaps = std::move(fresh);
  // While this is set, exitPairsOf only queues its exits.
  delivering = true;
  pendingExits.insert(pendingExits.end(), exits.begin(), exits.end());
  flushExits();
  // A callback may end pairs (disabling a collider): pairs not yet told are
  // skipped, and the exits of told ones wait until the current pair is done.
  for (const PairKey& k : enters) {
    auto it = overlaps.find(k);
    if (it == overlaps.end()) continue;
    // Set before the calls: if one of them disables a collider, the pair counts as told and its
    // exit is queued.
    it->second.notified = true;
    // A copy, since a callback may erase the map entry.
    PairInfo p = it->second;
    sendTrigger(engine, *p.a, p.aBody, *p.b, 0, false);
    // Sent even if the first side has just ended the pair, because the exit will go to both sides.
    // A stay has no such counterpart, so the loop below checks the pair again between the two
    // calls.
    sendTrigger(engine, *p.b, p.bBody, *p.a, 0, false);
    flushExits();
  }
  for (const PairKey& k : stays) {
    auto it = overlaps.find(k);
    if (it == overlaps.end()) continue;
    PairInfo p = it->second;
    sendTrigger(engine, *p.a, p.aBody, *p.b, 1, false);
    if (overlaps.count(k)) sendTrigger(engine, *p.b, p.bBody, *p.a, 1, false);
    flushExits();
  }
  delivering = false;
}

void Physics::Impl::flushExits() {
  while (!pendingExits.empty()) {
    // Copied and removed before the calls, because a callback may append to the queue and move its
    // storage. The loop then picks up whatever was added.
    PairInfo p = pendingExits.front();
    pendingExits.erase(pendingExits.begin());
    sendTrigger(engine, *p.a, p.aBody, *p.b, 2, true);
    sendTrigger(engine, *p.b, p.bBody, *p.a, 2, true);
  }
}

void Physics::Impl::exitPairsOf(Collider& c, bool notify) {
  std::vector<PairInfo> ended;
  for (auto it = overlaps.begin(); it != overlaps.end();) {
    if (it->second.a == &c || it->second.b == &c) {
      if (it->second.notified) ended.push_back(it->second);
      it = overlaps.erase(it);
    } else {
      ++it;
    }
  }
  // Without notify the pairs are forgotten and nobody is told.
  if (!notify) return;
  pendingExits.insert(pendingExits.end(), ended.begin(), ended.end());
  // Outside a delivery the exits go out at once. Raising the flag makes disables inside those
  // callbacks join the queue instead of starting a nested flush.
  if (!delivering) {
    delivering = true;
    flushExits();
    delivering = false;
  }
}

// ---------------------------------------------------------------- queries

namespace {

// Exact ray tests for boxes and spheres (Bullet's iterative cast loses
// precision on large shapes such as a level's ground); anything else goes
// to Bullet's own per-shape ray test.
bool rayBox(const btBoxShape& box, const btTransform& xf, const btVector3& from, const btVector3& to, btScalar& frac,
            btVector3& normal) {
  const btVector3 half = box.getHalfExtentsWithMargin();
  const btTransform inv = xf.inverse();
  // Works in the box's own frame, where each pair of faces bounds the ray's fraction from `from`
  // to `to`. For half size 1 and a ray from x = -5 to 5, t1 = 0.4 and t2 = 0.6: the hit is at 0.4
  // with normal -x.
  const btVector3 o = inv * from, d = inv * to - o;
  // Starting tmax at the nearest hit so far rejects boxes that lie farther away.
  btScalar tmin = 0, tmax = frac;
  int axis = -1;
  btScalar sgn = 0;
  for (int i = 0; i < 3; ++i) {
    // Parallel to these faces: the ray either misses outright or this axis sets no limit. It also
    // avoids dividing by almost zero.
    if (btFabs(d[i]) < btScalar(1e-12)) {
      if (o[i] < -half[i] || o[i] > half[i]) return false;
      continue;
    }
    btScalar t1 = (-half[i] - o[i]) / d[i], t2 = (half[i] - o[i]) / d[i];
    // Moving towards +axis, the ray enters through the negative face; the swap below handles the
    // opposite direction.
    btScalar s = -1;
    if (t1 > t2) std::swap(t1, t2), s = 1;
    if (t1 > tmin) tmin = t1, axis = i, sgn = s;
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  if (axis < 0) return false;  // the ray starts inside
  btVector3 n(0, 0, 0);
  n[axis] = sgn;
  frac = tmin;
  normal = xf.getBasis() * n;
  return true;
}

bool raySphere(btScalar radius, const btVector3& centre, const btVector3& from, const btVector3& to, btScalar& frac,
               btVector3& normal) {
  const btVector3 d = to - from, m = from - centre;
  const btScalar a = d.length2(), b = m.dot(d), c = m.length2() - radius * radius;
  if (c <= 0 || a <= 0) return false;  // starts inside
  // Solves a*t² + 2*b*t + c = 0, whose smaller root is the entry point. Radius 1 at the origin and
  // a ray from x = -5 to 5 give a = 100, b = -50, c = 24, disc = 100 and t = 0.4.
  const btScalar disc = b * b - a * c;
  if (disc < 0) return false;
  const btScalar t = (-b - btSqrt(disc)) / a;
  if (t < 0 || t >= frac) return false;
  frac = t;
  normal = (m + d * t).normalized();
  return true;
}

// frac goes in as the nearest hit so far and is replaced on a hit; after a miss, frac and normal
// are unchanged.
bool rayShape(const btCollisionObject* obj, const btCollisionShape* shape, const btTransform& xf,
              const btVector3& from, const btVector3& to, btScalar& frac, btVector3& normal) {
  switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: return rayBox(*static_cast<const btBoxShape*>(shape), xf, from, to, frac, normal);
    case SPHERE_SHAPE_PROXYTYPE:
      return raySphere(static_cast<const btSphereShape*>(shape)->getRadius(), xf.getOrigin(), from, to, frac, normal);
    case EMPTY_SHAPE_PROXYTYPE: return false;
    default: {
      btCollisionWorld::ClosestRayResultCallback cb(from, to);
      // Seeds the callback with the current best, so Bullet looks for nearer hits only.
      cb.m_closestHitFraction = frac;
      btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to),
                                      const_cast<btCollisionObject*>(obj), shape, xf, cb);
      if (!cb.hasHit() || cb.m_closestHitFraction >= frac) return false;
      frac = cb.m_closestHitFraction;
      normal = cb.m_hitNormalWorld;
      return true;
    }
  }
}

// Receives the broadphase's candidates along a ray and keeps the closest accepted hit. Candidates
// need not come in order of distance, so all are compared with `best`, a fraction of the ray.
struct RayWalk : btBroadphaseRayCallback {
  const Physics::Impl& impl;
  btVector3 from, to;
  int mask;
  bool hitTriggers;
  const BodyRec* ignore;
  btScalar best = 1;
  ColliderRec* hit = nullptr;
  btVector3 normal{0, 1, 0};

  RayWalk(const Physics::Impl& i, const btVector3& f, const btVector3& t, int m, bool trig, const BodyRec* ig)
      : impl(i), from(f), to(t), mask(m), hitTriggers(trig), ignore(ig) {
    btVector3 dir = (to - from).normalized();
    for (int k = 0; k < 3; ++k) {
      // The broadphase reads these base class fields. A zero component gets a huge inverse in
      // place of a division by zero.
      m_rayDirectionInverse[k] = dir[k] == 0 ? BT_LARGE_FLOAT : 1 / dir[k];
      m_signs[k] = m_rayDirectionInverse[k] < 0;
    }
    // The ray's length: for (3, 4, 0) the unit direction is (0.6, 0.8, 0) and the product is 5.
    m_lambda_max = dir.dot(to - from);
  }
  bool accept(const ColliderRec* c) const {
    if (!c || (ignore && c->body == ignore)) return false;
    if (c->key.trigger && !hitTriggers) return false;
    int layer = c->collider->layer();
    // Layers outside 0 to 31 have no bit in the mask and so match nothing; layer 3 is tested
    // against the value 8.
    return layer >= 0 && layer < 32 && (mask & (1 << layer));
  }
  void test(const btCollisionObject* o, const btCollisionShape* shape, const btTransform& xf, ColliderRec* c) {
    if (!accept(c)) return;
    btScalar f = best;
    btVector3 n;
    // The second comparison keeps the earlier find on a tie, since rayBox can return a fraction
    // equal to the current best.
    if (rayShape(o, shape, xf, from, to, f, n) && f < best) best = f, hit = c, normal = n;
  }
  bool process(const btBroadphaseProxy* proxy) override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex() == kColliderRec) {
      auto* c = static_cast<ColliderRec*>(o->getUserPointer());
      test(o, o->getCollisionShape(), o->getWorldTransform(), c);
    } else if (o->getUserIndex() == kBodyRec) {
      auto* b = static_cast<const BodyRec*>(o->getUserPointer());
      if (b == ignore || !b->compound) return true;
      const btCompoundShape& cs = *b->compound;
      for (int i = 0; i < cs.getNumChildShapes() && i < static_cast<int>(b->colliders.size()); ++i)
        test(o, cs.getChildShape(i), o->getWorldTransform() * cs.getChildTransform(i), b->colliders[i]);
    }
    return true;
  }
};

}  // namespace

// Expects a synced world and two distinct points, because RayWalk normalizes their difference;
// Raycast and Linecast see to both. `hit` is left untouched on a miss.
bool Physics::Impl::raycast(Vec3 from, Vec3 to, RaycastHit& hit, int mask, bool hitTriggers, const BodyRec* ignore) {
  RayWalk walk(*this, bt::vec(from), bt::vec(to), mask, hitTriggers, ignore);
  broadphase->rayTest(walk.from, walk.to, walk);
  if (!walk.hit) return false;
  const float f = walk.best;
  hit.point = from + (to - from) * f;
  hit.normal = bt::vec(walk.normal.length2() > 0 ? walk.normal.normalized() : walk.normal);
  hit.distance = (to - from).length() * f;
  hit.collider = walk.hit->collider;
  hit.rigidbody = walk.hit->body ? walk.hit->body->rb : nullptr;
  return true;
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggers triggers) {
  Vec3 d = direction.normalized();
  // Written as a negation so that a NaN distance is refused too.
  if (d.sqrLength() == 0 || !(maxDistance > 0)) return false;
  // A very long ray is cut to a finite one so the broadphase can walk it.
  float len = std::isfinite(maxDistance) ? maxDistance : 1e5f;
  impl_->sync();
  return impl_->raycast(origin, origin + d * len, hit, layerMask, triggers == QueryTriggers::Collide, nullptr);
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask, QueryTriggers triggers) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Linecast(Vec3 from, Vec3 to, RaycastHit& hit, int layerMask, QueryTriggers triggers) {
  if ((to - from).sqrLength() == 0) return false;
  impl_->sync();
  return impl_->raycast(from, to, hit, layerMask, triggers == QueryTriggers::Collide, nullptr);
}

std::vector<Collider*> Physics::OverlapSphere(Vec3 centre, float radius, int layerMask, QueryTriggers triggers) {
  std::vector<Collider*> out;
  if (!(radius > 0)) return out;
  impl_->sync();
  btSphereShape sphere(radius);
  // The probe is not added to the world; it serves this one contact test.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(bt::pose(centre, Quat{}));
  struct Cb : btCollisionWorld::ContactResultCallback {
    const Physics::Impl* impl;
    const btCollisionObject* probe;
    std::vector<ColliderRec*> found;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
      if (cp.getDistance() > 0) return 0;
      // Bullet may pass the probe as either side, so the other object and its child index are
      // picked together.
      bool probeFirst = w0->getCollisionObject() == probe;
      const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
      if (ColliderRec* c = impl->colliderOf(other, probeFirst ? index1 : index0))
        if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
      return 0;
    }
  } cb;
  cb.impl = impl_.get();
  cb.probe = &probe;
  impl_->world->contactTest(&probe, cb);
  // Contacts arrive in Bullet's order; sorting by id restores the order of registration.
  std::sort(cb.found.begin(), cb.found.end(), [](auto* a, auto* b) { return a->id < b->id; });
  for (ColliderRec* c : cb.found) {
    if (c->key.trigger && triggers == QueryTriggers::Ignore) continue;
    int layer = c->collider->layer();
    if (layer < 0 || layer >= 32 || !(layerMask & (1 << layer))) continue;
    out.push_back(c->collider);
  }
  return out;
}

}  // namespace kv
