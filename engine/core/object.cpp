/*
 * Implements the object tree and the component side of scheduling. World poses are not stored
 * here: Transform derives them by walking the parent chain, and its world setters convert back to
 * local values. Activity is derived the same way, so SetActive and setParent compare it before and
 * after a change and tell the engine to wake or sleep the subtree only on a real transition.
 * Delayed calls and routines are queued in the engine's own lists, tagged with the component and
 * its life handle.
 */
#include "engine/core/object.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/engine.h"

namespace kv {

std::string demangle(const char* mangled) {
  int status = 0;
  char* out = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  // Falls back to the raw name when demangling fails; free() below accepts the null pointer.
  std::string s = (status == 0 && out) ? out : mangled;
  std::free(out);
  return s;
}

void throwDeadReference(const char* typeName) {
  if (!typeName) throw DeadReferenceError("use of an unset reference");
  throw DeadReferenceError("use of a reference to a destroyed " + demangle(typeName));
}

// ---- Transform ----

Transform* Transform::parent() const {
  return owner_.parent_ ? &owner_.parent_->transform_ : nullptr;
}

// Applies each ancestor's scale, rotation and offset, innermost first. A local (1,0,0) under an
// unrotated parent at (10,0,0) with scale 2 ends at (12,0,0).
Vec3 Transform::position() const {
  Vec3 p = localPosition_;
  for (const GameObject* o = owner_.parent_; o; o = o->parent_) {
    const Transform& t = o->transform_;
    p = t.localPosition_ + t.localRotation_ * scale(t.localScale_, p);
  }
  return p;
}

Quat Transform::rotation() const {
  Quat q = localRotation_;
  // Ancestors multiply from the left, because the local rotation applies first.
  for (const GameObject* o = owner_.parent_; o; o = o->parent_) q = o->transform_.localRotation_ * q;
  return q;
}

Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (const GameObject* o = owner_.parent_; o; o = o->parent_) s = scale(o->transform_.localScale_, s);
  return s;
}

Vec3 Transform::transformPoint(Vec3 local) const {
  return position() + rotation() * scale(lossyScale(), local);
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  Vec3 d = rotation().inverse() * (world - position());
  Vec3 s = lossyScale();
  // An axis scaled to zero has no inverse; it yields 0 rather than a division by zero.
  return {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
}

void Transform::setPosition(Vec3 p) {
  if (Transform* par = parent()) setLocalPosition(par->inverseTransformPoint(p));
  else setLocalPosition(p);
}

void Transform::setRotation(Quat q) {
  // Normalized so rounding from repeated conversions does not build up in the stored rotation.
  if (Transform* par = parent()) setLocalRotation((par->rotation().inverse() * q).normalized());
  else setLocalRotation(q);
}

void Transform::setPositionAndRotation(Vec3 p, Quat q) {
  setPosition(p);
  setRotation(q);
}

// ---- Component ----

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name; }
const std::string& Component::tag() const { return gameObject_->tag; }

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  // Stored even when the checks below return early, so the flag is right although no enable or
  // disable step runs now.
  enabled_ = on;
  if (destroyQueued_ || gameObject_->constructing_ || !awoken_) return;
  if (!gameObject_->activeInHierarchy()) return;
  if (on) engine().enableComponent(*this);
  else engine().disableComponent(*this);
}

std::string Component::typeName() const {
  if (typeName_.empty()) {
    typeName_ = demangle(typeid(*this).name());
    // Logs read better without namespaces.
    std::size_t cut = typeName_.find('<');
    // Searching back from the '<' leaves template arguments whole: kv::Pool<kv::Foo> becomes
    // Pool<kv::Foo>. Without a '<', cut is npos and the whole name is searched.
    std::size_t colon = typeName_.rfind("::", cut);
    if (colon != std::string::npos) typeName_ = typeName_.substr(colon + 2);
  }
  return typeName_;
}

bool Component::callOperation(const std::string& op, const OpArg& arg) {
  const auto* fn = ops_.find(op);
  if (!fn) {
    engine().log().error("No operation '" + op + "' on " + typeName() + " of '" + gameObject_->name + "'");
    return false;
  }
  // An exception inside the operation is reported by safeCall and still counts as called, so false
  // means only that the name was not found.
  engine().safeCall(this, op.c_str(), [&] { (*fn)(arg); });
  return true;
}

void Component::Invoke(const std::string& op, float delay) {
  Engine& e = engine();
  // A negative repeat marks a single call, and dueStep keeps its default of -1, so the call is due
  // by clock time.
  e.invocations_.push_back({this, lifeHandle(), op, e.time_.time + std::max(0.0f, delay), -1.0f, e.invocationSeq_++});
}

void Component::InvokeOnFixedStep(const std::string& op, float delay) {
  // Rounds up to whole steps, with a small tolerance for float error: a ratio of 3.00001 gives 3
  // steps, while 3.2 gives 4. The next line makes a zero delay wait one step.
  const double steps = std::ceil(std::max(0.0f, delay) / engine().time_.fixedDeltaTime - 1e-4);
  InvokeAfterFixedSteps(op, std::max(1L, static_cast<long>(steps)));
}

void Component::InvokeAfterFixedSteps(const std::string& op, long steps) {
  Engine& e = engine();
  // The due time of 0.0 is a filler, as a dueStep of zero or more decides instead. With the count
  // at 10 and steps at 1, the call belongs to step 11.
  e.invocations_.push_back({this, lifeHandle(), op, 0.0, -1.0f, e.invocationSeq_++, e.fixedStepCount_ + std::max(0L, steps)});
}

void Component::InvokeRepeating(const std::string& op, float delay, float repeat) {
  Engine& e = engine();
  e.invocations_.push_back(
      {this, lifeHandle(), op, e.time_.time + std::max(0.0f, delay), std::max(0.0f, repeat), e.invocationSeq_++});
}

void Component::CancelInvoke(const std::string& op) {
  // Drops every pending call of this operation on this component, including repeating and
  // fixed-step ones.
  std::erase_if(engine().invocations_, [&](const auto& i) { return i.target == this && i.op == op; });
}

void Component::CancelInvoke() { engine().cancelInvocationsOf(*this); }

bool Component::IsInvoking(const std::string& op) const {
  for (const auto& i : engine().invocations_)
    if (i.target == this && i.op == op) return true;
  return false;
}

bool Component::IsInvoking() const {
  for (const auto& i : engine().invocations_)
    if (i.target == this) return true;
  return false;
}

// Returns an id usable with StopCoroutine, or 0 when nothing started; real ids begin at 1. A
// routine that finishes in its first run still returns its id, though it is never queued.
int Component::StartCoroutine(Routine routine) {
  Engine& e = engine();
  // From here the handle is owned by this function, so the refusal path below has to destroy it.
  auto h = routine.release();
  if (!h) return 0;
  if (!live_ && !(gameObject_->activeInHierarchy() && !gameObject_->constructing_)) {
    // Unity-like rule: a routine cannot start on an inactive object.
    e.log().warning("Routine not started: " + typeName() + " on '" + gameObject_->name + "' is inactive");
    h.destroy();
    return 0;
  }
  // Kept as a local during the first run, so routines started from within it can grow routines_
  // without moving this state.
  Engine::RoutineState st{this, lifeHandle(), h, e.nextRoutineId_++};
  // Run at once up to the first wait.
  if (!e.resumeRoutine(st)) return st.id;
  e.armWait(st);
  e.routines_.push_back(st);
  return st.id;
}

void Component::StopCoroutine(int id) {
  Engine& e = engine();
  // A coroutine must not be destroyed while it is executing, so stopping the running one only sets
  // a flag.
  if (e.runningId_ == id) {
    e.stopRunning_ = true;
    return;
  }
  for (auto& r : e.routines_)
    if (r.id == id && r.owner == this && r.handle) {
      r.handle.destroy();
      // The entry stays in the list with an empty handle; erasing it here would shift entries
      // under a loop that is walking routines_.
      r.handle = {};
    }
}

void Component::StopAllCoroutines() { engine().stopRoutinesOf(*this); }

// ---- GameObject ----

GameObject::GameObject(Engine& engine, std::string n)
    : name(std::move(n)), engine_(engine), transform_(*this), pools_(engine.componentPools_) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  // Taken before the flag changes. Under an inactive parent both values are false, so only the
  // flag is updated and nothing wakes or sleeps.
  bool wasActive = activeInHierarchy();
  activeSelf_ = active;
  if (constructing_ || destroyQueued_) return;
  bool nowActive = activeInHierarchy();
  if (!wasActive && nowActive) engine_.wakeHierarchy(*this);
  else if (wasActive && !nowActive) engine_.sleepHierarchy(*this);
}

GameObject& GameObject::root() {
  GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return *o;
}

void GameObject::setParent(GameObject* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // Starts at newParent itself, so parenting an object to itself is refused as well as to a
  // descendant.
  for (GameObject* p = newParent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // The world pose must be read before relinking, since it depends on the old parent chain. Scale
  // is not carried over: the local scale stays as it is.
  Vec3 wp = transform_.position();
  Quat wr = transform_.rotation();
  bool wasActive = activeInHierarchy();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  // Otherwise the local pose is kept and the object moves with its new parent.
  if (worldPositionStays) {
    transform_.setPosition(wp);
    transform_.setRotation(wr);
  }
  transform_.touch();
  // Sent even for objects under construction or queued for destruction, unlike the wake and sleep
  // calls below.
  engine_.objectReparented(*this);
  if (constructing_ || destroyQueued_) return;
  bool nowActive = activeInHierarchy();
  if (!wasActive && nowActive) engine_.wakeHierarchy(*this);
  else if (wasActive && !nowActive) engine_.sleepHierarchy(*this);
}

// Follows child names downward, so the path excludes this object's own name. For "a/b" it finds
// child "a", then "b" below it. The first match at each level is final, with no return to a
// sibling of the same name. Inactive children are found too.
GameObject* GameObject::find(const std::string& path) const {
  const GameObject* cur = this;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const GameObject* next = nullptr;
    for (auto* c : cur->children_)
      if (c->name == part && !c->destroyQueued_) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<GameObject*>(cur);
}

// Starts with the root's name, so it is not relative in the way find() expects.
std::string GameObject::path() const {
  std::string p = name;
  for (const GameObject* o = parent_; o; o = o->parent_) p = o->name + "/" + p;
  return p;
}

void GameObject::attachComponent(Component* c, HookSet hooks) {
  // Set before the engine is told, so the hooks are in place when componentAdded runs.
  c->hooks_ = hooks;
  engine_.componentAdded(*c);
}

}  // namespace kv
