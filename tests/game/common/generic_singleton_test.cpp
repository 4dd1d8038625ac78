// The singleton base: created on first use, found when already in the
// scene, a second copy removes itself, and it survives scene loads.
#include <gtest/gtest.h>

#include "game/common/generic_singleton.h"
#include "game/common/main_thread_dispatcher.h"
#include "tests/support/test_world.h"

namespace {

// Passing itself as the template argument gives this class its own static instance, separate from
// that of any other singleton.
class Jukebox : public GenericSingletonClass<Jukebox> {};

TEST(GenericSingleton, CreatedOnFirstUseAndSurvivesSceneLoads) {
  kv::test::TestWorld w;
  w->registerScene("A", [](kv::Engine&) {});
  w->registerScene("B", [](kv::Engine&) {});
  w->loadSceneNow("A");
  Jukebox& j = Jukebox::Instance(w.engine());
  EXPECT_EQ(j.gameObject().name, "Jukebox");
  EXPECT_EQ(&Jukebox::Instance(w.engine()), &j);
  w->loadScene("B");
  w.frames(1);
  ASSERT_TRUE(Jukebox::instance);
  EXPECT_EQ(Jukebox::instance.get(), &j);
}

TEST(GenericSingleton, SecondCopyDestroysItsObject) {
  kv::test::TestWorld w;
  auto& first = w->createObject("first").AddComponent<Jukebox>();
  auto& secondObject = w->createObject("second");
  secondObject.AddComponent<Jukebox>();
  // Taken before the frame runs, because the plain reference must not be used once the object is
  // destroyed. The Ref tests false when its object is gone, which is what the check relies on.
  kv::Ref<kv::GameObject> second(secondObject);
  w.frames(1);
  EXPECT_FALSE(second);
  EXPECT_EQ(Jukebox::instance.get(), &first);
}

TEST(GenericSingleton, FoundInTheSceneBeforeItWakes) {
  kv::test::TestWorld w;
  Jukebox* existing = nullptr;
  {
    kv::Engine::ConstructionScope scope(w.engine());
    existing = &w->createObject("placed").AddComponent<Jukebox>();
    Jukebox::instance.reset();
  }
  EXPECT_EQ(&Jukebox::Instance(w.engine()), existing);
}

// Posts a call and then destroys its own object in the same LateUpdate. The flag is cleared first
// so this happens once. An Owner with the flag unset never uses ran, so it may stay null.
struct Owner : kv::Component {
  std::vector<std::string>* ran = nullptr;
  bool postAndDie = false;
  void LateUpdate() override {
    if (!postAndDie) return;
    postAndDie = false;
    // After this frame's drain: the call waits for the next frame, by which
    // time this owner is gone.
    MainThreadDispatcher::Enqueue(*this, [r = ran] { r->push_back("dead"); });
    engine().destroy(gameObject());
  }
};

TEST(MainThreadDispatcher, RunsOnTheNextFrameOnlyWhileTheOwnerLives) {
  kv::test::TestWorld w;
  std::vector<std::string> ran;
  auto& a = w->createObject("a").AddComponent<Owner>();
  auto& b = w->createObject("b").AddComponent<Owner>();
  b.ran = &ran;
  MainThreadDispatcher::Enqueue(a, [&] { ran.push_back("call"); });
  MainThreadDispatcher::EnqueueRoutine(a, [&]() -> kv::Routine {
    ran.push_back("routine");
    co_await kv::NextFrame();
    ran.push_back("routine resumed");
  });
  // Enqueue and EnqueueRoutine only queue the work, even when called from the main thread.
  EXPECT_TRUE(ran.empty());
  b.postAndDie = true;
  w.frames(1);
  // The frame runs both posts in order, and the routine only as far as its first co_await. During
  // that same frame b posts its call and dies.
  EXPECT_EQ(ran, (std::vector<std::string>{"call", "routine"}));
  // The routine resumes in these frames, and b's call would have had its turn too. The list has no
  // "dead" entry, so the dispatcher dropped the call along with its owner.
  w.frames(2);
  EXPECT_EQ(ran, (std::vector<std::string>{"call", "routine", "routine resumed"}));
}

}  // namespace
