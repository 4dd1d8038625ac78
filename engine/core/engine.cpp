/*
 * Runs game objects and components frame by frame. Objects built inside a construction scope wake
 * together when it ends; their enabled components then queue for Start and join the lists that
 * drive FixedUpdate, Update and LateUpdate. A frame goes through the fixed steps, Update,
 * scheduled calls and routines, then LateUpdate, and ends with destruction and a scene change.
 * Destroy requests, and scene loads other than loadSceneNow, are only noted when made and carried
 * out at that end, so callbacks can change the world while it is being walked.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <tuple>

#include "engine/services/analytics_service.h"
#include "engine/services/services.h"

namespace kv {

Engine::Engine() : Engine(makeServices(ServicesConfig{})) {}

Engine::Engine(std::unique_ptr<EngineServices> services) : services_(std::move(services)) {
  if (services_ && services_->log) log_ = services_->log;
  // Analytics lines carry game time.
  if (services_ && services_->analytics) services_->analytics->setClock([this] { return time_.time; });
}

Engine::~Engine() {
  // Free objects first: their components may still reach systems and services.
  for (auto& o : objects_) o->markDead();
  // All are marked dead before the first is freed, so a destructor that checks whether a neighbour
  // is alive gets the right answer.
  for (auto& o : objects_)
    for (auto& c : o->components_) c->markDead();
  // Routine frames go while the objects their locals may refer to still exist.
  for (auto& r : routines_)
    if (r.handle) r.handle.destroy();
  routines_.clear();
  objects_.clear();
  systems_.clear();
}

// ---------------------------------------------------------------- objects

GameObject& Engine::createObject(std::string name, GameObject* parent) {
  auto owned = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* go = owned.get();
  // The slot is the object's index in objects_; freeObject uses it to remove the object without a
  // search.
  go->slot_ = objects_.size();
  objects_.push_back(std::move(owned));
  // Inside a construction scope the object is hidden from lookups and its components are not woken
  // until endConstruction.
  if (constructionDepth_ > 0) {
    go->constructing_ = true;
    constructed_.push_back(go);
  }
  if (parent) {
    go->parent_ = parent;
    parent->children_.push_back(go);
  }
  return *go;
}

void Engine::beginConstruction() { ++constructionDepth_; }

void Engine::endConstruction() {
  // Scopes nest, for example when a scene's build instantiates a prefab; only the outermost end
  // wakes anything.
  if (--constructionDepth_ > 0) return;
  // The list is moved out first because an Awake may open a new scope, which fills constructed_
  // again.
  auto built = std::move(constructed_);
  constructed_.clear();
  // Every flag is cleared before the first Awake, so an Awake can already find the other objects
  // built with it.
  for (auto* go : built) go->constructing_ = false;
  // Wake in creation order; waking is idempotent, so children already woken
  // with their parent are skipped.
  for (auto* go : built)
    if (!go->destroyQueued_ && go->activeInHierarchy()) wakeHierarchy(*go);
}

GameObject* Engine::instantiate(const Prefab& prefab, Vec3 position, Quat rotation, GameObject* parent) {
  if (!prefab.build) {
    log().error("Instantiate of an empty prefab '" + prefab.name + "'");
    return nullptr;
  }
  GameObject* go = nullptr;
  {
    // Parent and pose are set before the scope closes, so Awake sees the object where it belongs.
    // Within an outer scope, waking waits for that one.
    ConstructionScope scope(*this);
    go = prefab.build(*this);
    if (go) {
      if (parent) go->setParent(parent, false);
      go->transform().setPositionAndRotation(position, rotation);
    }
  }
  return go;
}

// Only queues the object: it stays allocated, and its running components keep getting their
// updates, until processDestroys. Lookups skip it from now on, and a second call does nothing.
void Engine::destroy(GameObject& go) {
  if (go.destroyQueued_) return;
  go.destroyQueued_ = true;
  destroyQueue_.push_back(&go);
}

void Engine::destroy(Component& c) {
  if (c.destroyQueued_) return;
  c.destroyQueued_ = true;
  componentDestroyQueue_.push_back(&c);
}

// The mark goes on the root because buildScene looks at roots only; the whole tree therefore
// survives.
void Engine::dontDestroyOnLoad(GameObject& go) { go.root().dontDestroyOnLoad_ = true; }

// ---------------------------------------------------------------- lookups

GameObject* Engine::findWithTag(const std::string& tag) const {
  // The first match is not always the oldest object, since freeObject moves the last one into the
  // freed slot.
  for (auto& o : objects_)
    if (o->tag == tag && !o->constructing_ && !o->destroyQueued_ && o->activeInHierarchy()) return o.get();
  return nullptr;
}

std::vector<GameObject*> Engine::findObjectsWithTag(const std::string& tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (o->tag == tag && !o->constructing_ && !o->destroyQueued_ && o->activeInHierarchy()) out.push_back(o.get());
  return out;
}

GameObject* Engine::find(const std::string& nameOrPath) const {
  // Without a slash any active object of that name matches, at any depth. With one, "A/B/C" looks
  // for a root "A" and asks it for "B/C"; if that fails, the next root named "A" is tried.
  auto slash = nameOrPath.find('/');
  for (auto& o : objects_) {
    if (o->destroyQueued_ || o->constructing_ || !o->activeInHierarchy()) continue;
    if (slash == std::string::npos) {
      if (o->name == nameOrPath) return o.get();
    } else if (!o->parent_ && o->name == nameOrPath.substr(0, slash)) {
      GameObject* g = o->find(nameOrPath.substr(slash + 1));
      if (g && g->activeInHierarchy()) return g;
    }
  }
  return nullptr;
}

// Unlike the lookups above, this includes inactive objects, which a scene change must remove too.
// The result is a copy, so the caller may destroy while walking it.
std::vector<GameObject*> Engine::rootObjects() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->parent_ && !o->destroyQueued_) out.push_back(o.get());
  return out;
}

// ---------------------------------------------------------------- lifecycle

void Engine::componentAdded(Component& c) {
  GameObject& go = c.gameObject();
  // A component added to an inactive or unfinished object is left for wakeHierarchy to wake later.
  if (go.constructing_ || !go.activeInHierarchy()) return;
  c.awoken_ = true;
  safeCall(&c, "Awake", [&] { c.Awake(); });
  if (c.enabled_ && !c.destroyQueued_ && go.activeInHierarchy()) enableComponent(c);
}

void Engine::objectReparented(GameObject& go) {
  for (EngineSystem* s : systemOrder_) s->objectReparented(go);
}

void Engine::wakeHierarchy(GameObject& go) {
  if (go.constructing_ || go.destroyQueued_ || !go.activeInHierarchy()) return;
  // Components may be added while we walk: index, not iterators.
  for (std::size_t i = 0; i < go.components_.size(); ++i) {
    Component* c = go.components_[i].get();
    if (c->destroyQueued_) continue;
    if (!c->awoken_) {
      // Set before the call, so an Awake that switches its object off and on again is not run
      // twice.
      c->awoken_ = true;
      safeCall(c, "Awake", [&] { c->Awake(); });
      if (!go.activeInHierarchy()) return;  // Awake switched us off again
    }
    if (c->enabled_ && !c->live_ && !c->destroyQueued_) enableComponent(*c);
    if (!go.activeInHierarchy()) return;
  }
  // Awake and OnEnable may change the children, so a copy is walked and each child's parent is
  // checked again before it is woken.
  std::vector<GameObject*> kids = go.children_;
  for (GameObject* ch : kids)
    if (ch->parent_ == &go && ch->activeSelf_) wakeHierarchy(*ch);
}

void Engine::sleepHierarchy(GameObject& go) {
  for (std::size_t i = 0; i < go.components_.size(); ++i) {
    Component* c = go.components_[i].get();
    if (c->live_) disableComponent(*c);
    // Routines end when the object goes inactive, but not when disableComponent is called alone.
    // Scheduled calls are kept in both cases and still run.
    stopRoutinesOf(*c);
  }
  std::vector<GameObject*> kids = go.children_;
  for (GameObject* ch : kids)
    if (ch->parent_ == &go && ch->activeSelf_) sleepHierarchy(*ch);
}

void Engine::enableComponent(Component& c) {
  if (c.live_) return;
  c.live_ = true;
  safeCall(&c, "OnEnable", [&] { c.OnEnable(); });
  if (!c.live_) return;  // disabled itself in OnEnable
  // Start is left to flushActivations. The flag keeps a component from standing in the queue
  // twice.
  if (!c.queued_) {
    c.queued_ = true;
    activationQueue_.push_back(&c);
  }
}

void Engine::disableComponent(Component& c) {
  if (!c.live_) return;
  // Cleared before OnDisable, so a nested disable returns at once; leaving the lists first means
  // no further update reaches it.
  c.live_ = false;
  removeFromLists(c);
  safeCall(&c, "OnDisable", [&] { c.OnDisable(); });
}

// Runs Start for newly enabled components and puts them on the update lists.
void Engine::flushActivations() {
  // A Start may enable more components. They land in the emptied queue and get a round of their
  // own, so the loop ends only when a round enables nothing new.
  while (!activationQueue_.empty()) {
    auto batch = std::move(activationQueue_);
    activationQueue_.clear();
    for (Component* c : batch) {
      if (!c) continue;
      c->queued_ = false;
      // removeFromLists can blank entries in the queue but not in this batch, so a component
      // disabled by an earlier Start is caught here.
      if (!c->live_ || c->destroyQueued_) continue;
      // Start runs once in a component's life; one that is enabled again goes straight back to the
      // lists.
      if (!c->started_) {
        c->started_ = true;
        safeCall(c, "Start", [&] { c->Start(); });
        if (!c->live_ || c->destroyQueued_) continue;
      }
      addToLists(*c);
    }
  }
}

void Engine::addToLists(Component& c) {
  // A negative slot means not on that list, so a repeated call adds nothing twice. Additions go to
  // the end, which makes the update order the order of activation.
  if (c.hooks_.update && c.updateSlot_ < 0) {
    c.updateSlot_ = static_cast<int>(updateList_.size());
    updateList_.push_back(&c);
  }
  if (c.hooks_.fixedUpdate && c.fixedSlot_ < 0) {
    c.fixedSlot_ = static_cast<int>(fixedList_.size());
    fixedList_.push_back(&c);
  }
  if (c.hooks_.lateUpdate && c.lateSlot_ < 0) {
    c.lateSlot_ = static_cast<int>(lateList_.size());
    lateList_.push_back(&c);
  }
}

void Engine::removeFromLists(Component& c) {
  // Holes are left and compacted between phases, so a list can change while it runs.
  if (c.updateSlot_ >= 0) updateList_[c.updateSlot_] = nullptr, c.updateSlot_ = -1, listsDirty_ = true;
  if (c.fixedSlot_ >= 0) fixedList_[c.fixedSlot_] = nullptr, c.fixedSlot_ = -1, listsDirty_ = true;
  if (c.lateSlot_ >= 0) lateList_[c.lateSlot_] = nullptr, c.lateSlot_ = -1, listsDirty_ = true;
  // The queue entry is blanked so that flushActivations never touches a component that may be
  // freed by then.
  if (c.queued_)
    for (auto& q : activationQueue_)
      if (q == &c) q = nullptr;
  c.queued_ = false;
}

void Engine::compactLists() {
  if (!listsDirty_) return;
  listsDirty_ = false;
  // Closes the holes, keeps the order and rewrites the slots: A, hole, C becomes A, C, and C's
  // slot goes from 2 to 1.
  auto compact = [](std::vector<Component*>& list, int Component::*slot) {
    std::size_t w = 0;
    for (std::size_t r = 0; r < list.size(); ++r)
      if (list[r]) {
        list[w] = list[r];
        list[w]->*slot = static_cast<int>(w);
        ++w;
      }
    list.resize(w);
  };
  compact(updateList_, &Component::updateSlot_);
  compact(fixedList_, &Component::fixedSlot_);
  compact(lateList_, &Component::lateSlot_);
}

void Engine::runList(std::vector<Component*>& list, void (Component::*hook)(), const char* name) {
  // The length is fixed up front, so a component added during the run waits for the next one.
  const std::size_t n = list.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c) continue;
    // Each call is guarded separately, so one failing component does not cost the others their
    // turn.
    try {
      (c->*hook)();
    } catch (...) {
      reportException(c, name, std::current_exception());
    }
  }
  // Compacting moves entries, so it waits until the loop is over.
  compactLists();
}

void Engine::reportException(const Component* c, const char* callback, const std::exception_ptr& e) {
  std::string what = "unknown exception";
  // Rethrowing is the way to reach the message inside an exception_ptr; anything not derived from
  // std::exception keeps the default text.
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    what = ex.what();
  } catch (...) {
  }
  std::string who = c ? c->typeName() + " on '" + c->gameObject().path() + "'" : std::string("engine");
  log().error("Exception in " + who + " during " + callback + ": " + what);
}

// ---------------------------------------------------------------- frame

void Engine::frame(double realDelta) {
  if (realDelta < 0) realDelta = 0;
  // Only game time is limited. With a maximum of 0.1 and a scale of 1, a frame of 0.5 s advances
  // game time by 0.1 and unscaled time by 0.5.
  double clipped = std::min(realDelta, static_cast<double>(time_.maximumDeltaTime));
  time_.unscaledDeltaTime = static_cast<float>(realDelta);
  time_.unscaledTime += realDelta;
  const float scaled = static_cast<float>(clipped * time_.timeScale);
  ++time_.frameCount;

  flushActivations();

  // Fixed steps from scaled time.
  fixedAccumulator_ += scaled;
  int steps = 0;
  const double frameStartTime = time_.time;
  // With a step of 0.02, a frame of 0.05 runs two steps and carries 0.01 over to the next frame.
  // The small tolerance keeps rounding from delaying a step that is due.
  while (fixedAccumulator_ >= time_.fixedDeltaTime - 1e-9 && steps < time_.maxFixedStepsPerFrame) {
    fixedAccumulator_ -= time_.fixedDeltaTime;
    ++steps;
    ++fixedStepCount_;
    time_.inFixedStep = true;
    time_.deltaTime = time_.fixedDeltaTime;
    time_.fixedTime += time_.fixedDeltaTime;
    // During a step the clock follows fixedTime. That lags after a backlog was dropped, and the
    // max keeps time from running backwards.
    time_.time = std::max(frameStartTime, time_.fixedTime);
    runList(fixedList_, &Component::FixedUpdate, "FixedUpdate");
    for (EngineSystem* s : systemOrder_) s->fixedStep(time_.fixedDeltaTime);
    // A call made by one of them for the end of this same step runs too.
    for (int pass = 0; pass < 8 && runDueInvocations(true); ++pass) {
    }
    time_.inFixedStep = false;
    // Components enabled during this step get their Start before the next step's FixedUpdate.
    flushActivations();
  }
  if (steps == time_.maxFixedStepsPerFrame) fixedAccumulator_ = 0;  // do not spiral

  // The steps changed both values; Update and everything after it must see those of the whole
  // frame.
  time_.deltaTime = scaled;
  time_.time = frameStartTime + scaled;

  input_.latchFrame();
  flushActivations();
  runList(updateList_, &Component::Update, "Update");

  services_->drainDispatcher();

  runDueInvocations();
  runDueRoutines();
  // Objects made by Update, scheduled calls or routines get their Start here and so take part in
  // this frame's LateUpdate.
  flushActivations();
  runList(lateList_, &Component::LateUpdate, "LateUpdate");

  for (EngineSystem* s : systemOrder_) s->endOfFrame();
  for (auto& hook : endOfFrameHooks_) hook();

  // Destruction comes after all callbacks and end-of-frame hooks, since these may still hold
  // pointers to queued objects.
  processDestroys();
  applySceneChange();
}

void Engine::runFor(double seconds, double frameSeconds) {
  // Rounds to the nearest whole number of frames, so 1 s at 1/60 gives 60 even if the division
  // lands just below it.
  int frames = static_cast<int>(seconds / frameSeconds + 0.5);
  runFrames(frames, frameSeconds);
}

void Engine::runFrames(int frames, double frameSeconds) {
  for (int i = 0; i < frames; ++i) frame(frameSeconds);
}

bool Engine::runUntil(const std::function<bool()>& pred, double maxSeconds, double frameSeconds) {
  double t = 0;
  // The condition is tested before the first frame and again after the last. With a limit of 1 and
  // frames of 0.5, two frames run before it gives up.
  while (!pred()) {
    if (t >= maxSeconds) return false;
    frame(frameSeconds);
    t += frameSeconds;
  }
  return true;
}

// ---------------------------------------------------------------- scheduling

bool Engine::runDueInvocations(bool stepCalls) {
  // Take the due ones in deadline order; calls scheduled now wait for a later frame (or step).
  std::vector<Invocation> due;
  for (auto& inv : invocations_) {
    // A dueStep of 0 or more marks a call tied to the fixed step count; the others are due by game
    // time. Each run handles one kind.
    if ((inv.dueStep >= 0) != stepCalls) continue;
    if (stepCalls ? inv.dueStep <= fixedStepCount_ : inv.due <= time_.time + 1e-9) due.push_back(inv);
  }
  // False tells the pass loop in frame that this step has nothing left to run.
  if (due.empty()) return false;
  std::stable_sort(due.begin(), due.end(), [](const Invocation& a, const Invocation& b) {
    if (a.dueStep != b.dueStep) return a.dueStep < b.dueStep;
    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
  });
  for (auto& d : due) {
    // Still scheduled? (an earlier call may have cancelled it)
    auto it = std::find_if(invocations_.begin(), invocations_.end(), [&](const Invocation& i) { return i.seq == d.seq; });
    if (it == invocations_.end()) continue;
    // The life record is asked first, because the target pointer may only be followed while its
    // component exists.
    if (!d.life->alive || d.target->destroyed_) {
      invocations_.erase(it);
      continue;
    }
    // The next deadline counts from the old one, not from now, so repeats do not drift: due at 1.0
    // with a repeat of 0.5, run at 1.1, it is next due at 1.5. The entry is updated before the
    // call so the operation can cancel itself.
    if (d.repeat >= 0) {
      it->due += std::max(d.repeat, 1e-4f);
    } else {
      invocations_.erase(it);
    }
    Component* target = d.target;
    const auto* fn = target->ops_.find(d.op);
    if (!fn) {
      log().error("Invoke: no operation '" + d.op + "' on " + target->typeName() + " of '" + target->gameObject().name + "'");
      continue;
    }
    safeCall(target, d.op.c_str(), [&] { (*fn)({}); });
  }
  return true;
}

void Engine::armWait(RoutineState& r) {
  // Turns a relative wait into a deadline, counted from the moment the routine suspended.
  Wait& w = r.handle.promise().wait;
  switch (w.kind) {
    case Wait::Kind::GameSeconds: w.until = time_.time + w.seconds; break;
    case Wait::Kind::RealSeconds: w.until = time_.unscaledTime + w.seconds; break;
    case Wait::Kind::Frame:
    case Wait::Kind::None: w.frame = time_.frameCount; break;
    case Wait::Kind::Until: break;
  }
}

bool Engine::resumeRoutine(RoutineState& r) {
  // A routine may stop itself (or deactivate its own object) while it runs;
  // its frame is then destroyed only after it has suspended.
  auto saved = std::tuple(runningId_, runningOwner_, stopRunning_);
  runningId_ = r.id;
  runningOwner_ = r.owner;
  stopRunning_ = false;
  r.handle.resume();
  bool stop = stopRunning_;
  std::tie(runningId_, runningOwner_, stopRunning_) = saved;
  auto& p = r.handle.promise();
  if (p.error) {
    reportException(r.life->alive ? r.owner : nullptr, "routine", p.error);
    p.error = nullptr;
  }
  // False tells the caller that the frame is gone and must not be armed or resumed again.
  if (stop || r.handle.done()) {
    r.handle.destroy();
    r.handle = {};
    return false;
  }
  return true;
}

void Engine::runDueRoutines() {
  // Routines started during this pass lie beyond n and are first looked at in a later one.
  const std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (!routines_[i].handle) continue;
    if (!routines_[i].life->alive) {
      routines_[i].handle.destroy();
      routines_[i].handle = {};
      continue;
    }
    Wait& w = routines_[i].handle.promise().wait;
    bool ready = false;
    // A Frame wait armed in frame 10 is ready from frame 11. An Until condition is asked again on
    // each pass.
    switch (w.kind) {
      case Wait::Kind::GameSeconds: ready = time_.time + 1e-9 >= w.until; break;
      case Wait::Kind::RealSeconds: ready = time_.unscaledTime + 1e-9 >= w.until; break;
      case Wait::Kind::Frame:
      case Wait::Kind::None: ready = time_.frameCount > w.frame; break;
      case Wait::Kind::Until: ready = !w.condition || w.condition(); break;
    }
    if (!ready) continue;
    RoutineState st = routines_[i];  // resuming may start routines (push_back)
    if (resumeRoutine(st)) armWait(st);
    // Written back by index, as the vector may have moved; an empty handle marks a finished
    // routine for the erase below.
    routines_[i].handle = st.handle;
  }
  std::erase_if(routines_, [](const RoutineState& r) { return !r.handle; });
}

void Engine::stopRoutinesOf(Component& c) {
  // A routine cannot be destroyed while it executes, so the running one is only flagged and
  // resumeRoutine ends it once it suspends.
  if (runningOwner_ == &c) stopRunning_ = true;
  for (auto& r : routines_)
    if (r.owner == &c && r.handle && r.id != runningId_) {
      r.handle.destroy();
      r.handle = {};
    }
}

void Engine::cancelInvocationsOf(Component& c) {
  std::erase_if(invocations_, [&](const Invocation& i) { return i.target == &c; });
}

// ---------------------------------------------------------------- destruction

void Engine::processDestroys() {
  // OnDisable and OnDestroy may queue more, so this repeats until both queues stay empty.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    auto comps = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    // Components of a queued object are left to destroyNow, which handles them with the rest of
    // the object.
    for (Component* c : comps)
      if (!c->gameObject().destroyQueued_) destroyComponentNow(*c);
    auto objs = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (GameObject* go : objs) destroyNow(*go);
  }
  compactLists();
}

void Engine::destroyComponentNow(Component& c) {
  if (c.destroyed_) return;
  if (c.live_) disableComponent(c);
  // Set before OnDestroy, so a nested call returns early and due calls to it are dropped.
  c.destroyed_ = true;
  stopRoutinesOf(c);
  cancelInvocationsOf(c);
  // A component that never had its Awake gets no OnDestroy either.
  if (c.awoken_) safeCall(&c, "OnDestroy", [&] { c.OnDestroy(); });
  removeFromLists(c);
  c.markDead();
  auto& comps = c.gameObject().components_;
  auto it = std::find_if(comps.begin(), comps.end(), [&](auto& p) { return p.get() == &c; });
  // Frees the component, so c must not be used after this.
  if (it != comps.end()) comps.erase(it);
}

void Engine::destroyNow(GameObject& go) {
  if (!go.alive()) return;
  // Disable hooks for the whole subtree first, then destroy hooks.
  if (!go.constructing_ && go.activeInHierarchy()) sleepHierarchy(go);
  // Collected parents first by appending children while walking, so OnDestroy runs from the top
  // down and the reverse order frees children before parents.
  std::vector<GameObject*> subtree{&go};
  for (std::size_t i = 0; i < subtree.size(); ++i)
    for (auto* ch : subtree[i]->children_) subtree.push_back(ch);
  for (auto* o : subtree) {
    o->destroyQueued_ = true;
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->destroyed_) continue;
      c->destroyed_ = true;
      c->destroyQueued_ = true;
      stopRoutinesOf(*c);
      cancelInvocationsOf(*c);
      if (c->awoken_) safeCall(c, "OnDestroy", [&] { c->OnDestroy(); });
      removeFromLists(*c);
    }
  }
  // Systems are told while the objects still exist, so they can look up what they hold for them.
  for (EngineSystem* s : systemOrder_)
    for (auto* o : subtree) s->objectDestroyed(*o);
  if (go.parent_) std::erase(go.parent_->children_, &go);
  go.parent_ = nullptr;
  // Free deepest first.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) freeObject(**it);
}

void Engine::freeObject(GameObject& go) {
  for (auto& c : go.components_) c->markDead();
  go.markDead();
  // Freed during a construction scope, it must leave this list or endConstruction would follow a
  // dead pointer.
  std::erase(constructed_, &go);
  std::size_t slot = go.slot_;
  // The last object fills the gap: freeing slot 1 of 5 moves the one in slot 4 to slot 1 and
  // corrects its slot.
  if (slot != objects_.size() - 1) {
    std::swap(objects_[slot], objects_.back());
    objects_[slot]->slot_ = slot;
  }
  objects_.pop_back();  // frees the object and its components
}

// ---------------------------------------------------------------- application state

void Engine::setApplicationPaused(bool paused) {
  if (paused == applicationPaused_) return;
  applicationPaused_ = paused;
  // Weak references are gathered first, because a callback may change the objects or destroy
  // components due later in the loop.
  std::vector<Ref<Component>> live;
  for (auto& o : objects_)
    for (auto& c : o->components_)
      if (c->live_) live.emplace_back(c.get());
  for (auto& r : live)
    if (Component* c = r.getIfAlive()) safeCall(c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
  // A copy is walked, so a listener may add or remove listeners, itself included.
  auto listeners = pauseListeners_;
  for (auto& [token, fn] : listeners) fn(paused);
}

int Engine::onApplicationPause(std::function<void(bool)> fn) {
  int token = nextPauseToken_++;
  pauseListeners_.emplace_back(token, std::move(fn));
  return token;
}

void Engine::removeApplicationPauseListener(int token) {
  std::erase_if(pauseListeners_, [token](const auto& p) { return p.first == token; });
}

// ---------------------------------------------------------------- scenes

int Engine::registerScene(std::string name, std::function<void(Engine&)> build) {
  // The build index is the position in the list, so it follows the order of registration.
  int index = static_cast<int>(scenes_.size());
  scenes_.push_back({std::move(name), index, std::move(build)});
  return index;
}

const SceneInfo* Engine::sceneByName(const std::string& name) const {
  for (auto& s : scenes_)
    if (s.name == name) return &s;
  return nullptr;
}

int Engine::activeSceneBuildIndex() const {
  const SceneInfo* s = sceneByName(activeScene_);
  return s ? s->buildIndex : -1;
}

void Engine::loadScene(const std::string& name) {
  if (!sceneByName(name)) {
    log().error("Scene '" + name + "' is not registered; load ignored");
    return;
  }
  // Only noted here; the change happens at the end of the frame, and the last request before then
  // wins.
  pendingScene_ = name;
}

void Engine::loadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes_.size())) {
    log().error("No scene with build index " + std::to_string(buildIndex) + "; load ignored");
    return;
  }
  pendingScene_ = scenes_[buildIndex].name;
}

std::shared_ptr<AsyncOperation> Engine::loadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  op->sceneName = name;
  if (!sceneByName(name)) {
    log().error("Scene '" + name + "' is not registered; load ignored");
    return op;  // never completes, as nothing loads
  }
  pendingAsync_ = op;
  // Counted down once per frame in applySceneChange: three frames raise the progress and the
  // fourth completes the operation.
  asyncFramesLeft_ = 4;
  return op;
}

void Engine::loadSceneNow(const std::string& name) {
  const SceneInfo* s = sceneByName(name);
  if (!s) {
    log().error("Scene '" + name + "' is not registered; load ignored");
    return;
  }
  // Drops a waiting loadScene request, which would otherwise replace this scene at the end of the
  // frame. The old scene's objects are freed before this returns.
  pendingScene_.clear();
  buildScene(*s);
}

void Engine::applySceneChange() {
  if (pendingAsync_) {
    if (--asyncFramesLeft_ > 0) {
      pendingAsync_->progress = std::min(0.9f, pendingAsync_->progress + 0.3f);
    } else {
      auto op = std::move(pendingAsync_);
      pendingAsync_.reset();
      // A plain load already waiting keeps its place over the name of the async one.
      if (pendingScene_.empty()) pendingScene_ = op->sceneName;
      op->progress = 1;
      op->isDone = true;
    }
  }
  if (pendingScene_.empty()) return;
  const SceneInfo* s = sceneByName(pendingScene_);
  // Cleared before building, so a load requested while the new scene wakes is kept for the next
  // frame.
  pendingScene_.clear();
  if (s) buildScene(*s);
}

void Engine::buildScene(const SceneInfo& scene) {
  log().info("Loading scene '" + scene.name + "'");
  // Everything not marked to survive goes.
  for (auto* root : rootObjects())
    if (!root->dontDestroyOnLoad_) destroy(*root);
  // The old objects are gone before building starts, so the new scene cannot find them.
  processDestroys();
  invocations_.erase(std::remove_if(invocations_.begin(), invocations_.end(),
                                    [](const Invocation& i) { return !i.life->alive; }),
                     invocations_.end());
  // Set before the build, so every Awake already sees the new scene as the active one.
  activeScene_ = scene.name;
  {
    ConstructionScope scope(*this);
    scene.build(*this);
  }
  // The scope has closed, so hooks normally find the scene awake, while Start still waits for the
  // next flushActivations.
  for (auto& hook : sceneLoadedHooks_) hook(scene.name);
}

}  // namespace kv
