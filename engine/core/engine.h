#pragma once
// The engine: owns every scene object, runs the frame loop and the
// scheduling, and holds the scenes, clocks, input, audio, render settings and
// platform services.
//
// Frame order: fixed steps (FixedUpdate, physics step, trigger callbacks) →
// input → Update → main-thread dispatcher → delayed calls and routines that
// are due → LateUpdate → end-of-frame work → deferred destroys → a requested
// scene change.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/render_settings.h"

namespace kv {

class Engine;

// A subsystem the engine steps: physics is one. Created on first use.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void fixedStep(float /*dt*/) {}
  virtual void endOfFrame() {}
  // Before objects are freed: the system drops what it holds for them.
  virtual void objectDestroyed(GameObject& /*go*/) {}
  // The object (and with it its subtree) was given another parent.
  virtual void objectReparented(GameObject& /*go*/) {}
};

// A recipe that builds an object tree (vehicle templates, effects).
struct Prefab {
  std::string name;
  std::function<GameObject*(Engine&)> build;
  explicit operator bool() const { return static_cast<bool>(build); }
};

struct SceneInfo {
  std::string name;
  int buildIndex = -1;
  std::function<void(Engine&)> build;
};

// Progress of an asynchronous scene load.
struct AsyncOperation {
  float progress = 0;  // 0..1
  bool isDone = false;
  std::string sceneName;
};

struct EngineServices;  // platform services, see engine/services/services.h

class Engine {
 public:
  Engine();
  explicit Engine(std::unique_ptr<EngineServices> services);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // ---- objects ----
  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  // Builds a prefab at a pose; its components wake once it is complete.
  GameObject* instantiate(const Prefab& prefab, Vec3 position, Quat rotation, GameObject* parent = nullptr);
  void destroy(GameObject& go);
  void destroy(Component& c);
  void dontDestroyOnLoad(GameObject& go);

  // While a construction scope is open, new objects stay asleep; when the
  // outermost scope closes, every new active object wakes (Awake, OnEnable)
  // in creation order. Scene builders and prefabs run inside one.
  void beginConstruction();
  void endConstruction();
  struct ConstructionScope {
    explicit ConstructionScope(Engine& e) : engine(e) { e.beginConstruction(); }
    ~ConstructionScope() { engine.endConstruction(); }
    Engine& engine;
  };

  // ---- lookups over the loaded scenes ----
  GameObject* findWithTag(const std::string& tag) const;  // first active
  std::vector<GameObject*> findObjectsWithTag(const std::string& tag) const;
  GameObject* find(const std::string& nameOrPath) const;  // active object by name or root path
  template <class T>
  T* findObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
  std::vector<GameObject*> rootObjects() const;
  std::size_t objectCount() const { return objects_.size(); }

  // ---- the frame ----
  void frame(double realDeltaSeconds);
  // Steps frames of fixed real length (the virtual clock) for a span of real time.
  void runFor(double seconds, double frameSeconds = 1.0 / 60.0);
  void runFrames(int frames, double frameSeconds = 1.0 / 60.0);
  // Runs frames until pred() holds or the time limit passes; returns pred().
  bool runUntil(const std::function<bool()>& pred, double maxSeconds, double frameSeconds = 1.0 / 60.0);

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Input& input() { return input_; }
  AudioSettings& audio() { return audio_; }
  RenderSettings& renderSettings() { return renderSettings_; }
  Screen& screen() { return screen_; }
  Log& log() { return *log_; }
  void setLog(Log& log) { log_ = &log; }
  EngineServices& services() { return *services_; }

  // ---- scenes ----
  int registerScene(std::string name, std::function<void(Engine&)> build);
  const std::vector<SceneInfo>& scenes() const { return scenes_; }
  // Replaces every object not marked to survive after the current frame.
  // Unknown names are logged and ignored.
  void loadScene(const std::string& name);
  void loadScene(int buildIndex);
  std::shared_ptr<AsyncOperation> loadSceneAsync(const std::string& name);
  const std::string& activeSceneName() const { return activeScene_; }
  int activeSceneBuildIndex() const;
  // Called after a scene was built and woken.
  void onSceneLoaded(std::function<void(const std::string&)> fn) { sceneLoadedHooks_.push_back(std::move(fn)); }
  // Loads a scene immediately (outside a frame): used to boot and by tests.
  void loadSceneNow(const std::string& name);

  // ---- systems ----
  template <class T>
  T& system();
  template <class T>
  T* findSystem() const;

  // Runs fn, logging an exception with the component, its object and the callback.
  template <class F>
  void safeCall(Component* c, const char* callback, F&& fn);
  void reportException(const Component* c, const char* callback, const std::exception_ptr& e);

  // The application's background / foreground state, from the frontend
  // (window focus) or a test: every live component hears OnApplicationPause,
  // then every listener (the ads SDK's application-state notifier).
  void setApplicationPaused(bool paused);
  bool applicationPaused() const { return applicationPaused_; }
  int onApplicationPause(std::function<void(bool)> fn);
  void removeApplicationPauseListener(int token);

  // Frame-phase hooks for the frontend (drawing happens outside the frame).
  void onEndOfFrame(std::function<void()> fn) { endOfFrameHooks_.push_back(std::move(fn)); }

  // Fixed steps taken since the engine started (the one running included).
  long fixedStepCount() const { return fixedStepCount_; }

 private:
  friend class Component;
  friend class GameObject;

  struct Invocation {
    Component* target;
    std::shared_ptr<Life> life;
    std::string op;
    double due;
    float repeat;  // < 0: once
    unsigned long seq;
    long dueStep = -1;  // >= 0: runs at the end of that fixed step instead of by `due`
  };
  struct RoutineState {
    Component* owner;
    std::shared_ptr<Life> life;
    Routine::Handle handle;
    int id;
  };

  // lifecycle
  void wakeHierarchy(GameObject& go);
  void objectReparented(GameObject& go);
  void sleepHierarchy(GameObject& go);
  void enableComponent(Component& c);
  void disableComponent(Component& c);
  void componentAdded(Component& c);
  void flushActivations();
  void addToLists(Component& c);
  void removeFromLists(Component& c);
  void compactLists();
  void runList(std::vector<Component*>& list, void (Component::*hook)(), const char* name);

  // scheduling
  // The frame's delayed calls (stepCalls false) or those due on the fixed
  // step just taken (stepCalls true).
  // Returns whether any ran.
  bool runDueInvocations(bool stepCalls = false);
  void runDueRoutines();
  void armWait(RoutineState& r);
  bool resumeRoutine(RoutineState& r);  // false when finished
  void stopRoutinesOf(Component& c);
  void cancelInvocationsOf(Component& c);

  // destruction
  void processDestroys();
  void destroyNow(GameObject& go);
  void destroyComponentNow(Component& c);
  void freeObject(GameObject& go);
  void applySceneChange();
  void buildScene(const SceneInfo& scene);

  const SceneInfo* sceneByName(const std::string& name) const;

  // First, so that it goes last: every component's block is in here.
  ComponentPools componentPools_;
  std::unique_ptr<EngineServices> services_;
  Log ownLog_;
  Log* log_ = &ownLog_;
  Time time_;
  Input input_;
  AudioSettings audio_;
  RenderSettings renderSettings_;
  Screen screen_;
  double fixedAccumulator_ = 0;
  long fixedStepCount_ = 0;  // fixed steps taken since the engine started

  std::vector<std::unique_ptr<GameObject>> objects_;
  int constructionDepth_ = 0;
  std::vector<GameObject*> constructed_;

  std::vector<Component*> activationQueue_;
  std::vector<Component*> updateList_, fixedList_, lateList_;
  bool listsDirty_ = false;

  std::vector<Invocation> invocations_;
  unsigned long invocationSeq_ = 0;
  std::vector<RoutineState> routines_;
  int nextRoutineId_ = 1;
  int runningId_ = 0;
  Component* runningOwner_ = nullptr;
  bool stopRunning_ = false;

  std::vector<GameObject*> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;

  std::vector<SceneInfo> scenes_;
  std::string activeScene_;
  std::string pendingScene_;
  std::shared_ptr<AsyncOperation> pendingAsync_;
  int asyncFramesLeft_ = 0;
  std::vector<std::function<void(const std::string&)>> sceneLoadedHooks_;
  std::vector<std::function<void()>> endOfFrameHooks_;
  bool applicationPaused_ = false;
  int nextPauseToken_ = 1;
  std::vector<std::pair<int, std::function<void(bool)>>> pauseListeners_;

  std::map<std::type_index, std::unique_ptr<EngineSystem>> systems_;
  std::vector<EngineSystem*> systemOrder_;
};

// ---- templates ----

template <class T>
T* Engine::findObjectOfType(bool includeInactive) const {
  for (auto& o : objects_) {
    if (o->constructing_ || o->destroyQueued_) continue;
    if (!includeInactive && !o->activeInHierarchy()) continue;
    if (auto* c = o->GetComponent<T>()) return c;
  }
  return nullptr;
}

template <class T>
std::vector<T*> Engine::findObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (auto& o : objects_) {
    if (o->constructing_ || o->destroyQueued_) continue;
    if (!includeInactive && !o->activeInHierarchy()) continue;
    for (auto* c : o->GetComponents<T>()) out.push_back(c);
  }
  return out;
}

template <class T>
T& Engine::system() {
  auto key = std::type_index(typeid(T));
  auto it = systems_.find(key);
  if (it == systems_.end()) {
    auto sys = std::make_unique<T>(*this);
    T* raw = sys.get();
    systemOrder_.push_back(raw);
    systems_.emplace(key, std::move(sys));
    return *raw;
  }
  return static_cast<T&>(*it->second);
}

template <class T>
T* Engine::findSystem() const {
  auto it = systems_.find(std::type_index(typeid(T)));
  return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
}

template <class F>
void Engine::safeCall(Component* c, const char* callback, F&& fn) {
  try {
    fn();
  } catch (...) {
    reportException(c, callback, std::current_exception());
  }
}

}  // namespace kv
