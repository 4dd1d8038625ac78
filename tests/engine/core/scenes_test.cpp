// Scenes by name and build index, replacement after the frame, survivors,
// asynchronous loads and handles across a scene change.
#include <gtest/gtest.h>

#include "tests/support/test_world.h"

using namespace kv;

namespace {

// Exercises scene changes on a small engine and reads the result back through scene names, object
// lookups and handles. Two scenes are registered, each building one object that carries a Marker.
// A test then requests a load, runs frames and checks what was replaced and what stayed. The
// destruction counter is static and outlives each test's world, so it has to be zeroed just before
// the change being measured. The last test builds a prefab instead and checks when its components
// wake.
class Marker : public Component {
 public:
  static inline int destroyed = 0;
  void OnDestroy() override { ++destroyed; }
};

// Registration order gives the build index: Boot is 0 and UIScene is 1, which the tests rely on.
void registerTwo(Engine& e) {
  e.registerScene("Boot", [](Engine& en) { en.createObject("boot").AddComponent<Marker>(); });
  e.registerScene("UIScene", [](Engine& en) { en.createObject("menu").AddComponent<Marker>(); });
}

TEST(Scenes, LoadReplacesAfterTheFrameAndKeepsSurvivors) {
  test::TestWorld w;
  registerTwo(w.engine());
  w->loadSceneNow("Boot");
  EXPECT_EQ(w->activeSceneName(), "Boot");
  EXPECT_EQ(w->activeSceneBuildIndex(), 0);
  auto& keeper = w->createObject("keeper");
  w->dontDestroyOnLoad(keeper);
  Ref<Marker> boot(w->find("boot")->GetComponent<Marker>());
  Marker::destroyed = 0;

  w->loadScene("UIScene");
  EXPECT_TRUE(boot);  // not before the frame ends
  w.frames(1);
  EXPECT_FALSE(boot);
  EXPECT_EQ(Marker::destroyed, 1);
  EXPECT_NE(w->find("menu"), nullptr);
  EXPECT_NE(w->find("keeper"), nullptr);
  EXPECT_EQ(w->activeSceneBuildIndex(), 1);
}

TEST(Scenes, UnknownNameIsLoggedAndIgnored) {
  test::TestWorld w;
  registerTwo(w.engine());
  w->loadSceneNow("Boot");
  w->loadScene("Nowhere");
  // Only indices 0 and 1 are registered, so 7 must leave the active scene alone as well.
  w->loadScene(7);
  w.frames(1);
  EXPECT_EQ(w->activeSceneName(), "Boot");
  EXPECT_TRUE(w.logs().contains("Scene 'Nowhere' is not registered"));
}

TEST(Scenes, AsyncLoadReportsProgressAndFinishesLater) {
  test::TestWorld w;
  registerTwo(w.engine());
  w->loadSceneNow("Boot");
  auto op = w->loadSceneAsync("UIScene");
  std::vector<float> progress;
  while (!op->isDone) {
    progress.push_back(op->progress);
    w.frames(1);
    // Bounds the loop, so a load that never completes fails the test instead of hanging it.
    ASSERT_LT(progress.size(), 20u);
  }
  EXPECT_GT(progress.size(), 2u);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_FLOAT_EQ(op->progress, 1.0f);
  EXPECT_EQ(w->activeSceneName(), "UIScene");
}

TEST(Scenes, PrefabInstancesWakeWhenComplete) {
  test::TestWorld w;
  struct Probe : Component {
    bool sawChild = false;
    // The prefab adds Probe before it creates the wheel, so the child is found only if Awake waits
    // until the whole prefab has been built.
    void Awake() override { sawChild = gameObject().find("wheel") != nullptr; }
  };
  Prefab car{"car", [](Engine& e) {
               auto& root = e.createObject("car");
               root.AddComponent<Probe>();
               e.createObject("wheel", &root);
               return &root;
             }};
  GameObject* go = w->instantiate(car, {1, 2, 3}, Quat::euler(0, 90, 0));
  ASSERT_NE(go, nullptr);
  EXPECT_TRUE(go->GetComponent<Probe>()->sawChild);
  EXPECT_EQ(go->transform().position(), Vec3(1, 2, 3));
}

}  // namespace
