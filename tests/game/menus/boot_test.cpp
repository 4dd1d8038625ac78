// The boot screen's timing, the loading bar and the back key outside the hub.
#include <gtest/gtest.h>

#include "engine/services/platform.h"
#include "engine/services/services.h"
#include "game/menus/back_keys.h"
#include "game/menus/loading.h"
#include "game/menus/splash.h"
#include "tests/game/menus/menu_test_support.h"

namespace {
// Checks the small screens outside the hub: the splash delay, the loading bar, and what the back
// key does in a level and in the menus that quit. Each test registers a scene holding just the
// component under test, loads it and steps simulated time. registerTargets adds near-empty scenes
// under the names these components load, so a change of scene can be seen by its name.
void registerTargets(kv::test::TestWorld& w) {
  for (const char* name : {"UIScene", "Race_Track_01", "Race_Track_02-2"})
    w->registerScene(name, [](kv::Engine& e) { e.createObject("Scene"); });
}
}  // namespace

// Nothing may happen up to 4.9 s; the change must then come within another 0.3 s, so the delay is
// held between 4.9 and 5.2 s.
TEST(Splash, LoadsTheMenusFiveSecondsAfterBoot) {
  kv::test::TestWorld w;
  menutest::resetStatics();
  w->registerScene("Boot", [](kv::Engine& e) { e.createObject("Splash").AddComponent<Splash>(); });
  registerTargets(w);
  w->loadSceneNow("Boot");
  w.seconds(4.9);
  EXPECT_EQ(w->activeSceneName(), "Boot");
  EXPECT_TRUE(w.until([&] { return w->activeSceneName() == "UIScene"; }, 0.3));
}

TEST(Loading, FillsTheBarToTheValue) {
  kv::test::TestWorld w;
  Loading* loading = nullptr;
  w->registerScene("S", [&](kv::Engine& e) {
    auto& go = e.createObject("Loading");
    loading = &go.AddComponent<Loading>();
    loading->fillBar = &e.createObject("Bar", &go).AddComponent<kv::Image>();
  });
  w->loadSceneNow("S");
  loading->OnValueUpdate(0.5f);
  EXPECT_FLOAT_EQ(loading->fillBar->fillAmount(), 0.5f);
}

TEST(BackController, HidesTheBannerAndReturnsToTheMenus) {
  // The second round has no ad component at all, and the back key must still lead to the menus.
  for (bool withAds : {true, false}) {
    SCOPED_TRACE(withAds);
    kv::test::TestWorld w;
    menutest::resetStatics();
    menutest::FakeAds* ads = nullptr;
    w->registerScene("Level", [&](kv::Engine& e) {
      e.createObject("Back").AddComponent<BackController>();
      if (withAds) {
        // The ad policy lives across scene loads, as the real one does.
        auto& adsObject = e.createObject("Ads");
        ads = &adsObject.AddComponent<menutest::FakeAds>();
        e.dontDestroyOnLoad(adsObject);
      }
    });
    registerTargets(w);
    w->loadSceneNow("Level");
    // A few frames without a key press show that the level is not left by itself.
    w.frames(3);
    EXPECT_EQ(w->activeSceneName(), "Level");
    w->input().tapKey(kv::Key::Escape);
    w.frames(1);
    // The pointer is still good although the level scene is gone, because the ad object was kept
    // across scene loads.
    if (ads) {
      EXPECT_EQ(ads->calls["RemoveBanner"], 1);
    }
    EXPECT_EQ(w->activeSceneName(), "UIScene");
  }
}

TEST(OnBack, HidesItsObjectAndTheBackKeyQuits) {
  kv::test::TestWorld w;
  OnBack* onBack = nullptr;
  w->registerScene("S", [&](kv::Engine& e) {
    auto& back = e.createObject("BackButton");
    onBack = &e.createObject("OnBack").AddComponent<OnBack>();
    onBack->back = &back;
  });
  w->loadSceneNow("S");
  // Checked before any frame is stepped, so the object must be hidden by the time loading returns.
  EXPECT_FALSE(onBack->back->activeSelf());
  w.frames(2);
  EXPECT_FALSE(w->services().platform->quitRequested());
  w->input().tapKey(kv::Key::Escape);
  w.frames(1);
  EXPECT_TRUE(w->services().platform->quitRequested());
}

// Quitting is only recorded as a request here, so after the back key the same world can go on to
// test the scene choice. Each operation is called by its name and its scene must be active one
// frame later.
TEST(MenuManager, PicksItsTwoScenesAndTheBackKeyQuits) {
  for (auto [op, scene] : {std::pair{"playCarScene", "Race_Track_01"}, {"playBikeScene", "Race_Track_02-2"}}) {
    kv::test::TestWorld w;
    MenuManager* picker = nullptr;
    w->registerScene("Picker", [&](kv::Engine& e) { picker = &e.createObject("Picker").AddComponent<MenuManager>(); });
    registerTargets(w);
    w->loadSceneNow("Picker");
    w->input().tapKey(kv::Key::Escape);
    w.frames(1);
    EXPECT_TRUE(w->services().platform->quitRequested());
    picker->callOperation(op);
    w.frames(1);
    EXPECT_EQ(w->activeSceneName(), scene);
  }
}
