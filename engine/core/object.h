#pragma once
// Scene objects, their transforms and components.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/component_pool.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/operations.h"
#include "engine/core/routine.h"

namespace kv {

class Engine;
class GameObject;
class Component;
class Collider;

// Position, rotation and scale of an object, local to its parent.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  void setLocalPosition(Vec3 p) { localPosition_ = p; touch(); }
  void setLocalRotation(Quat q) { localRotation_ = q; touch(); }
  void setLocalScale(Vec3 s) { localScale_ = s; touch(); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  void setPosition(Vec3 p);
  void setRotation(Quat q);
  void setPositionAndRotation(Vec3 p, Quat q);

  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }
  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
  Vec3 inverseTransformDirection(Vec3 world) const { return rotation().inverse() * world; }
  void translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }
  void rotate(Vec3 eulerDegrees) { setLocalRotation((localRotation_ * Quat::euler(eulerDegrees)).normalized()); }
  void lookAt(Vec3 target) { setRotation(Quat::lookRotation(target - position())); }

  Transform* parent() const;
  GameObject& gameObject() const { return owner_; }
  // Counts every change to this transform; physics uses it to notice teleports.
  unsigned revision() const { return revision_; }

 private:
  friend class GameObject;
  void touch() { ++revision_; }
  GameObject& owner_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
  unsigned revision_ = 0;
};

// Which per-frame hooks a component type overrides, found when it is added.
struct HookSet {
  bool update = false, fixedUpdate = false, lateUpdate = false, triggers = false;
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  // Kept in the component itself: a frame's updates reach the engine without
  // a detour through the object.
  Engine& engine() const { return *engine_; }
  const std::string& name() const;
  const std::string& tag() const;

  // Behaviour's enabled flag. Disabling runs OnDisable, enabling OnEnable
  // (when the object is active in the hierarchy).
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const { return live_; }
  // Destroy was asked for; it takes effect at the end of the frame.
  bool destroyQueued() const { return destroyQueued_; }

  // Lifecycle and per-frame hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  // The application went to the background (true) or came back (false).
  virtual void OnApplicationPause(bool /*paused*/) {}

  // Delayed calls by name, in game time. They keep running while the object
  // is inactive or the component disabled, and stop when it is destroyed.
  void Invoke(const std::string& op, float delaySeconds);
  void InvokeRepeating(const std::string& op, float delaySeconds, float repeatSeconds);
  // The same delay counted in fixed steps: the call runs at the end of the
  // fixed step (after its physics) that completes delaySeconds of steps from
  // now (at least one), so where it falls in the simulation does not depend
  // on how the frames were timed. Cancelled and asked about as Invoke's are.
  void InvokeOnFixedStep(const std::string& op, float delaySeconds);
  // At the end of the fixed step that is `steps` steps from the one running
  // now (0: this one), or from the last one taken when called between steps
  // (0 then means the next one).
  void InvokeAfterFixedSteps(const std::string& op, long steps);
  void CancelInvoke(const std::string& op);
  void CancelInvoke();
  bool IsInvoking(const std::string& op) const;
  bool IsInvoking() const;

  // Routines; they stop when the object is deactivated or destroyed.
  int StartCoroutine(Routine routine);
  void StopCoroutine(int id);
  void StopAllCoroutines();

  // Calls an operation of this component by name. False (and a log line)
  // when there is none of that name.
  bool callOperation(const std::string& op, const OpArg& arg = {});
  bool hasOperation(const std::string& op) const { return ops_.find(op) != nullptr; }
  const OperationTable& operations() const { return ops_; }

  std::string typeName() const;
  const HookSet& hooks() const { return hooks_; }

 protected:
  // Publishes an operation for delayed calls, controls and tests.
  template <class C>
  void expose(std::string op, void (C::*fn)()) {
    C* self = static_cast<C*>(this);
    ops_.add(std::move(op), [self, fn](const OpArg&) { (self->*fn)(); });
  }
  template <class C, class A>
  void expose(std::string op, void (C::*fn)(A)) {
    C* self = static_cast<C*>(this);
    ops_.add(std::move(op), [self, fn](const OpArg& a) { (self->*fn)(detail::convertArg<A>(a)); });
  }
  template <class C, class R>
    requires(!std::is_void_v<R>)
  void expose(std::string op, R (C::*fn)()) {
    C* self = static_cast<C*>(this);
    ops_.add(std::move(op), [self, fn](const OpArg&) { (void)(self->*fn)(); });
  }

 private:
  friend class Engine;
  friend class GameObject;
  Engine* engine_ = nullptr;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;      // Awake has run
  bool live_ = false;        // OnEnable has run and OnDisable not since
  bool started_ = false;     // Start has run
  bool queued_ = false;      // waiting in the engine's start/activation queue
  bool destroyQueued_ = false;
  bool destroyed_ = false;
  HookSet hooks_;
  int updateSlot_ = -1, fixedSlot_ = -1, lateSlot_ = -1;
  OperationTable ops_;
  mutable std::string typeName_;
};

class GameObject : public Object {
 public:
  GameObject(Engine& engine, std::string name);
  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Engine& engine() const { return engine_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);
  bool CompareTag(const std::string& t) const { return tag == t; }

  GameObject* parent() const { return parent_; }
  GameObject& root();
  const std::vector<GameObject*>& children() const { return children_; }
  // Reparents; with worldPositionStays the world pose is kept.
  void setParent(GameObject* newParent, bool worldPositionStays = true);
  // Child by name, or by a path "a/b/c" below this object (inactive ones too).
  GameObject* find(const std::string& path) const;

  template <class T, class... Args>
  T& AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInParent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  const std::vector<ComponentPtr>& components() const { return components_; }

  bool dontDestroyOnLoad() const { return dontDestroyOnLoad_; }
  bool destroyQueued() const { return destroyQueued_; }
  // Path of names from the root, "Canvas/Hud/PauseButton".
  std::string path() const;

 private:
  friend class Engine;
  friend class Transform;
  friend class Component;
  void attachComponent(Component* c, HookSet hooks);
  template <class T>
  static HookSet hooksOf();
  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

  Engine& engine_;
  Transform transform_;
  bool activeSelf_ = true;
  bool constructing_ = false;
  bool dontDestroyOnLoad_ = false;
  bool destroyQueued_ = false;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<ComponentPtr> components_;
  ComponentPools& pools_;
  std::size_t slot_ = 0;  // index in the engine's object list
};

// ---- templates ----

template <class T>
HookSet GameObject::hooksOf() {
  HookSet h;
  h.update = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
  h.fixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
  h.lateUpdate = !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
  h.triggers = !std::is_same_v<decltype(&T::OnTriggerEnter), void (Component::*)(Collider&)> ||
               !std::is_same_v<decltype(&T::OnTriggerStay), void (Component::*)(Collider&)> ||
               !std::is_same_v<decltype(&T::OnTriggerExit), void (Component::*)(Collider&)>;
  return h;
}

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  ComponentPtr owned = pools_.make<T>(std::forward<Args>(args)...);
  T* c = static_cast<T*>(owned.get());
  c->engine_ = &engine_;
  c->gameObject_ = this;
  components_.push_back(std::move(owned));
  attachComponent(c, hooksOf<T>());
  return *c;
}

template <class T>
T* GameObject::GetComponent() const {
  for (auto& c : components_)
    if (!c->destroyQueued_)
      if (auto p = dynamic_cast<T*>(c.get())) return p;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (!c->destroyQueued_)
      if (auto p = dynamic_cast<T*>(c.get())) out.push_back(p);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (auto p = o->GetComponent<T>()) return p;
  return nullptr;
}

template <class T>
void GameObject::collectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
  if (!includeInactive && !activeInHierarchy()) return;
  for (auto& c : components_)
    if (!c->destroyQueued_)
      if (auto p = dynamic_cast<T*>(c.get())) {
        out.push_back(p);
        if (firstOnly) return;
      }
  for (auto* ch : children_) {
    if (firstOnly && !out.empty()) return;
    ch->collectInChildren(out, includeInactive, firstOnly);
  }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  std::vector<T*> out;
  collectInChildren(out, includeInactive, true);
  return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  collectInChildren(out, includeInactive, false);
  return out;
}

}  // namespace kv
