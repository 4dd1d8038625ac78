// Lifecycle order of components, pinned by a component that records every
// callback it receives while the test steps the engine by hand.
#include <gtest/gtest.h>

#include "tests/support/test_world.h"

using namespace kv;

namespace {

// One journal can serve several recorders, which puts their callbacks in a single order. take()
// hands over the lines and leaves the list empty, so each expectation covers only what happened
// since the one before.
struct Journal {
  std::vector<std::string> lines;
  void add(const std::string& who, const std::string& what) { lines.push_back(who + "." + what); }
  std::vector<std::string> take() { return std::exchange(lines, {}); }
};

// Keeps a reference to the journal and does not own it. The id tells recorders apart in the shared
// list.
class Recorder : public Component {
 public:
  explicit Recorder(Journal& j, std::string id) : j_(j), id_(std::move(id)) {}
  // The line is written before the hook runs, so whatever the hook sets off is listed after this
  // Awake.
  void Awake() override { j_.add(id_, "Awake"); if (onAwake) onAwake(); }
  void OnEnable() override { j_.add(id_, "OnEnable"); }
  void Start() override { j_.add(id_, "Start"); }
  void Update() override { j_.add(id_, "Update"); }
  void LateUpdate() override { j_.add(id_, "LateUpdate"); }
  void FixedUpdate() override { j_.add(id_, "FixedUpdate"); }
  void OnDisable() override { j_.add(id_, "OnDisable"); }
  void OnDestroy() override { j_.add(id_, "OnDestroy"); }
  std::function<void()> onAwake;

 private:
  Journal& j_;
  std::string id_;
};

using Lines = std::vector<std::string>;

TEST(Lifecycle, AwakeEnableStartBeforeFirstUpdate) {
  test::TestWorld w;
  Journal j;
  auto& go = w->createObject("a");
  go.AddComponent<Recorder>(j, "a");
  // Outside a construction scope AddComponent wakes and enables the component before it returns;
  // Start waits for the next frame.
  EXPECT_EQ(j.take(), (Lines{"a.Awake", "a.OnEnable"}));
  // A frame of 0.02 is long enough for one fixed step. The frames of 0.001 used further down add
  // no FixedUpdate line.
  w->frame(0.02);
  EXPECT_EQ(j.take(), (Lines{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST(Lifecycle, ConstructionScopeWakesAfterTheTreeIsComplete) {
  test::TestWorld w;
  Journal j;
  {
    Engine::ConstructionScope scope(w.engine());
    auto& root = w->createObject("root");
    root.AddComponent<Recorder>(j, "root");
    auto& child = w->createObject("child", &root);
    child.AddComponent<Recorder>(j, "child");
    EXPECT_TRUE(j.lines.empty());
  }
  // Closing the scope wakes the parent before the child, and each is enabled before the next one
  // wakes.
  EXPECT_EQ(j.take(), (Lines{"root.Awake", "root.OnEnable", "child.Awake", "child.OnEnable"}));
}

TEST(Lifecycle, NeverActiveObjectsGetNoAwake) {
  test::TestWorld w;
  Journal j;
  GameObject* course;
  {
    Engine::ConstructionScope scope(w.engine());
    course = &w->createObject("course");
    // Switched off before the scope closes, so the object is never active at a moment when it
    // could be woken.
    course->SetActive(false);
    course->AddComponent<Recorder>(j, "course");
  }
  w.frames(3);
  EXPECT_TRUE(j.lines.empty());
  // The first activation does the waking that was put off, at once and without waiting for a
  // frame.
  course->SetActive(true);
  EXPECT_EQ(j.take(), (Lines{"course.Awake", "course.OnEnable"}));
}

TEST(Lifecycle, ActivationInsideAwakeEnablesTheSubtreeAtOnce) {
  test::TestWorld w;
  Journal j;
  GameObject* course;
  {
    Engine::ConstructionScope scope(w.engine());
    auto& controller = w->createObject("controller");
    course = &w->createObject("course");
    course->SetActive(false);
    // The gate's own flag is on; only its inactive parent holds it back, so activating the course
    // is enough to wake it.
    w->createObject("gate", course).AddComponent<Recorder>(j, "gate");
    auto& rec = controller.AddComponent<Recorder>(j, "controller");
    // Runs as the scope closes. SetActive returns only after the gate is awake and enabled, which
    // is why both gate lines come before "activated". The controller's own OnEnable follows once
    // its Awake is over.
    rec.onAwake = [&] {
      course->SetActive(true);
      j.add("controller", "activated");
    };
  }
  EXPECT_EQ(j.take(), (Lines{"controller.Awake", "gate.Awake", "gate.OnEnable", "controller.activated",
                             "controller.OnEnable"}));
}

TEST(Lifecycle, DeactivateDisablesSubtreeAndReactivateDoesNotAwakeAgain) {
  test::TestWorld w;
  Journal j;
  auto& parent = w->createObject("p");
  auto& child = w->createObject("c", &parent);
  child.AddComponent<Recorder>(j, "c");
  w.frames(1);
  j.take();
  parent.SetActive(false);
  EXPECT_EQ(j.take(), (Lines{"c.OnDisable"}));
  // The child was never switched off itself; it counts as inactive because its parent is.
  EXPECT_FALSE(child.activeInHierarchy());
  w.frames(1);
  EXPECT_TRUE(j.lines.empty());
  parent.SetActive(true);
  EXPECT_EQ(j.take(), (Lines{"c.OnEnable"}));
  w->frame(0.001);
  EXPECT_EQ(j.take(), (Lines{"c.Update", "c.LateUpdate"}));  // no second Start
}

TEST(Lifecycle, DisabledComponentWakesButDoesNotEnableOrUpdate) {
  test::TestWorld w;
  Journal j;
  GameObject* go;
  Recorder* r;
  {
    Engine::ConstructionScope scope(w.engine());
    go = &w->createObject("a");
    r = &go->AddComponent<Recorder>(j, "a");
    // Awake depends on the object being active, OnEnable on the component being enabled too. That
    // is why the frame below brings the first and not the second.
    r->setEnabled(false);
  }
  w.frames(1);
  EXPECT_EQ(j.take(), (Lines{"a.Awake"}));
  r->setEnabled(true);
  EXPECT_EQ(j.take(), (Lines{"a.OnEnable"}));
}

TEST(Lifecycle, DestroyIsDeferredToEndOfFrameAndHookRunsOnce) {
  test::TestWorld w;
  Journal j;
  auto& go = w->createObject("a");
  auto& r = go.AddComponent<Recorder>(j, "a");
  Ref<Recorder> ref(r);
  w.frames(1);
  j.take();
  w->destroy(go);
  // A second request for the same object must not lead to a second OnDestroy.
  w->destroy(go);
  EXPECT_TRUE(ref);  // still there until the frame ends
  w->frame(0.001);
  // The doomed object still takes part in the whole frame; it is disabled and destroyed after
  // LateUpdate.
  EXPECT_EQ(j.take(), (Lines{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
  EXPECT_FALSE(ref);
  // Going through a dead Ref throws instead of touching freed memory. Code that keeps a Ref across
  // frames can test it first, as above.
  EXPECT_THROW(ref->Update(), DeadReferenceError);
  w.frames(2);
  EXPECT_TRUE(j.lines.empty());
}

TEST(Lifecycle, DestroyingAParentDestroysChildren) {
  test::TestWorld w;
  Journal j;
  auto& p = w->createObject("p");
  auto& c = w->createObject("c", &p);
  c.AddComponent<Recorder>(j, "c");
  Ref<GameObject> child(c);
  w->destroy(p);
  w.frames(1);
  EXPECT_FALSE(child);
  // Zero objects shows that the parent is gone as well as the child.
  EXPECT_EQ(w->objectCount(), 0u);
}

class Thrower : public Component {
 public:
  void Update() override { throw std::runtime_error("boom"); }
};
class Counter : public Component {
 public:
  int n = 0;
  void Update() override { ++n; }
};

TEST(Lifecycle, ExceptionInCallbackIsLoggedAndTheFrameGoesOn) {
  test::TestWorld w;
  auto& go = w->createObject("bad");
  go.AddComponent<Thrower>();
  // Sits on a second object, so its count of 2 shows that the throw in each frame stopped neither
  // the other object's update nor the next frame.
  auto& c = w->createObject("good").AddComponent<Counter>();
  w.frames(2);
  EXPECT_EQ(c.n, 2);
  EXPECT_TRUE(w.logs().contains("Exception in Thrower on 'bad' during Update: boom"));
}

TEST(Lifecycle, ComponentAddedDuringUpdateStartsNextFrame) {
  test::TestWorld w;
  struct Spawner : Component {
    Counter* spawned = nullptr;
    void Update() override {
      // The guard limits it to one spawn; otherwise each frame would add another object and point
      // spawned at the newest.
      if (!spawned) spawned = &engine().createObject("x").AddComponent<Counter>();
    }
  };
  auto& s = w->createObject("s").AddComponent<Spawner>();
  w.frames(1);
  ASSERT_NE(s.spawned, nullptr);
  // The new component misses the rest of the frame that created it: its count is 0 after the first
  // frame and 1 after the second.
  EXPECT_EQ(s.spawned->n, 0);
  w.frames(1);
  EXPECT_EQ(s.spawned->n, 1);
}

TEST(Lookups, ComponentsTagsAndTypes) {
  test::TestWorld w;
  auto& root = w->createObject("car");
  root.tag = "PlayerMain";
  auto& body = w->createObject("body", &root);
  body.tag = "Player";
  auto& counter = body.AddComponent<Counter>();
  auto& hidden = w->createObject("hidden", &root);
  hidden.AddComponent<Counter>();
  hidden.SetActive(false);

  EXPECT_EQ(root.GetComponentInChildren<Counter>(), &counter);
  // Searches skip the counter on the inactive object unless true is passed, hence 1 against 2 here
  // and in the engine-wide search below.
  EXPECT_EQ(root.GetComponentsInChildren<Counter>().size(), 1u);
  EXPECT_EQ(root.GetComponentsInChildren<Counter>(true).size(), 2u);
  EXPECT_EQ(body.GetComponentInParent<Counter>(), &counter);
  EXPECT_EQ(w->findWithTag("Player"), &body);
  EXPECT_EQ(w->findObjectsOfType<Counter>().size(), 1u);
  EXPECT_EQ(w->findObjectsOfType<Counter>(true).size(), 2u);
  // An object looks up a path relative to itself, while the engine's path starts at the root
  // object.
  EXPECT_EQ(root.find("body"), &body);
  EXPECT_EQ(w->find("car/body"), &body);
  EXPECT_EQ(body.path(), "car/body");
  EXPECT_EQ(&body.root(), &root);
}

TEST(Transforms, WorldPoseFollowsTheParentChain) {
  test::TestWorld w;
  auto& p = w->createObject("p");
  p.transform().setPosition({10, 0, 0});
  p.transform().setRotation(Quat::euler(0, 90, 0));
  auto& c = w->createObject("c", &p);
  // The parent's quarter turn about y carries local +z onto world +x, so (0, 0, 1) becomes (1, 0,
  // 0). Added to the parent's x of 10, that gives 11, with z at 0.
  c.transform().setLocalPosition({0, 0, 1});
  Vec3 wp = c.transform().position();
  EXPECT_NEAR(wp.x, 11, 1e-5);
  EXPECT_NEAR(wp.z, 0, 1e-5);
  c.transform().setPosition({0, 5, 0});
  EXPECT_NEAR(c.transform().position().y, 5, 1e-5);
  // Detaching keeps the world pose: the height stays 5, and the child still faces +x although the
  // parent's turn no longer applies to it.
  c.setParent(nullptr);
  EXPECT_NEAR(c.transform().position().y, 5, 1e-5);
  EXPECT_NEAR(c.transform().forward().x, 1, 1e-5);
}

}  // namespace

namespace {
TEST(ApplicationState, PauseReachesLiveComponentsAndListenersOnce) {
  kv::test::TestWorld w;
  struct Listener : kv::Component {
    std::vector<bool> seen;
    void OnApplicationPause(bool paused) override { seen.push_back(paused); }
  };
  auto& live = w->createObject("live").AddComponent<Listener>();
  auto& sleeping = w->createObject("off");
  auto& asleep = sleeping.AddComponent<Listener>();
  // Only components on active objects are told about a pause, so this one must hear nothing.
  sleeping.SetActive(false);
  std::vector<bool> heard;
  int token = w->onApplicationPause([&](bool p) { heard.push_back(p); });
  w->setApplicationPaused(true);
  w->setApplicationPaused(true);  // no change, no notice
  w->setApplicationPaused(false);
  EXPECT_EQ(live.seen, (std::vector<bool>{true, false}));
  EXPECT_TRUE(asleep.seen.empty());
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));
  // The token from registration removes the listener. The pause that follows is a real change, yet
  // heard stays at two entries.
  w->removeApplicationPauseListener(token);
  w->setApplicationPaused(true);
  EXPECT_EQ(heard.size(), 2u);
}
}  // namespace
