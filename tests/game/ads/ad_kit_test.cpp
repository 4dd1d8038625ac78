// The ad kit: the preference-store gates, the facade's creation, its trigger
// rule and its reward decision.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/screen.h"
#include "engine/services/prefs.h"
#include "engine/services/services.h"
#include "game/ads/ad_constants.h"
#include "game/ads/ad_controller.h"
#include "game/ads/ads_manager.h"
#include "tests/game/ads/ads_world.h"
#include "tests/support/test_world.h"

namespace {

// An instanced facade in a booted ads world, past its first frame.
AdController& instancedFacade(adstest::AdsWorld& world) {
  // The pointer is declared outside the block because the component is made inside the
  // construction scope and returned after the scope has closed.
  AdController* made = nullptr;
  {
    // isInstanced has to be true before the facade's first frame, because a facade without it does
    // not survive start-up. Setting it inside the scope, ahead of frames(1), keeps that order.
    kv::Engine::ConstructionScope scope(world.w.engine());
    made = &world.w->createObject("Facade").AddComponent<AdController>();
    made->isInstanced = true;
  }
  world.w.frames(1);
  return *made;
}

// Walks one table of gates through the same steps: absent, wrong values, 1, then closed. Each gate
// gets a fresh world, so a key written for one gate cannot affect the next.
TEST(AdConstantsGates, AbsentReadsOpenOnlyOneOpensAndClosingWritesZeroAndSaves) {
  using Check = bool (*)(const kv::PreferenceStore&);
  using Close = void (*)(kv::PreferenceStore&);
  // A null close marks a gate that has no closing function. The loop stops early for it, after the
  // read checks.
  struct Gate {
    const char* key;
    Check open;
    Close close;
  } gates[] = {{"ADS_KEY", AdConstants::shouldDisplayAds, AdConstants::disableAds},
               {"RATE_KEY", AdConstants::shouldDisplayRateMenu, AdConstants::userHasRatedApp},
               {"CP_Menu", AdConstants::shouldDisplayCPMenu, AdConstants::userHasClickedCrossPromo},
               {"userConsent", AdConstants::userConsentFunc, nullptr}};
  for (const Gate& g : gates) {
    kv::test::TestWorld w;
    kv::PreferenceStore& prefs = *w->services().prefs;
    // This must come before the first SetInt, since it is the only moment when the key does not
    // exist yet.
    EXPECT_TRUE(g.open(prefs)) << g.key << " absent";
    // The values lie on both sides of 1, so a check for "not zero" or "greater than zero" would
    // fail here: 2 would pass it and open the gate.
    for (int value : {2, 0, -1}) {
      prefs.SetInt(g.key, value);
      EXPECT_FALSE(g.open(prefs)) << g.key << " = " << value;
    }
    // Opens the gate again after the loop left -1 behind. Without this the check after close()
    // would hold even if close() did nothing.
    prefs.SetInt(g.key, 1);
    EXPECT_TRUE(g.open(prefs)) << g.key;
    if (!g.close) continue;
    g.close(prefs);
    EXPECT_FALSE(g.open(prefs));
    // No frame runs between close() and this check, so the save has to happen inside the call
    // itself.
    EXPECT_FALSE(prefs.dirty()) << g.key << ": closing saves at once";
    std::ifstream file(prefs.filePath());
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find(g.key), std::string::npos);
  }
}

// A facade whose ShowAd calls the test reads.
class RecordingFacade : public AdController {
 public:
  // Kept in call order, so comparing the whole vector checks the kind, the number and the order of
  // the ads.
  std::vector<AdType> shown;
  void ShowAd(AdType type) override { shown.push_back(type); }
};

// The Ref tells whether the object is still alive after two frames: it turns false for the facade
// that is not instanced.
TEST(AdControllerFacade, OnlyAnInstancedFacadeLivesKeepsTheScreenAwakeAndGetsAReviewPrompt) {
  for (bool instanced : {false, true}) {
    kv::test::TestWorld w;
    kv::Ref<kv::GameObject> object;
    AdController* made = nullptr;
    {
      kv::Engine::ConstructionScope scope(w.engine());
      auto& go = w->createObject("Facade");
      made = &go.AddComponent<AdController>();
      made->isInstanced = instanced;
      object = &go;
    }
    // Bound before the frames run, but used only in the instanced branch, where the object is
    // known to have survived.
    AdController& facade = *made;
    w.frames(2);
    EXPECT_EQ(static_cast<bool>(object), instanced);
    EXPECT_EQ(w->screen().sleepTimeout == kv::SleepTimeout::NeverSleep, instanced);
    if (instanced) {
      EXPECT_TRUE(AdController::instance == &facade);
      EXPECT_TRUE(facade.iapInstance);
      EXPECT_EQ(object->GetComponents<InappReviewManager>().size(), 1u);
    }
    // The instance is static and outlives this pass's world, so it is cleared before the next pass
    // builds another one.
    AdController::instance.reset();
  }
}

// ChangeState reads the static currentState and calls the virtual ShowAd, which the recording
// facade only notes down. No frames run, so each call is judged alone.
TEST(AdControllerFacade, TriggerRuleAndThePauseAlternation) {
  using S = AdConstants::States;
  using T = AdController::AdType;
  kv::test::TestWorld w;
  auto& go = w->createObject("Facade");
  auto& f = go.AddComponent<RecordingFacade>();
  f.isInstanced = true;
  // onBecomeActive matters for one state in the table: OnBecomeActive shows nothing with false and
  // a static ad with true.
  struct Case {
    S state;
    bool onBecomeActive;
    std::vector<T> shown;
  } cases[] = {
      {S::OnGameOver, false, {T::INTERSTITIAL}},   {S::OnPlaying, false, {T::STATIC}},
      {S::OnMainMenu, false, {T::STATIC}},         {S::OnHalfSummaryMenu, false, {T::STATIC}},
      {S::OnBecomeActive, false, {}},              {S::OnBecomeActive, true, {T::STATIC}},
      {S::OnRewardedInterstitial, false, {T::REWARDED_INTERSTITIAL}},
      {S::OnMoreGames, false, {}},                 {S::Default, false, {}},
      {S::OnRewarded, false, {}},                  {S::InternetCheck, false, {}},
  };
  for (const auto& c : cases) {
    f.shown.clear();
    f.showAdsOnBecomeActive = c.onBecomeActive;
    AdConstants::currentState = c.state;
    f.ChangeState();
    EXPECT_EQ(f.shown, c.shown) << static_cast<int>(c.state);
  }
  // The pause answer depends on the calls before it, so it is checked as a sequence. Four calls
  // give interstitial, static, interstitial, static.
  f.shown.clear();
  AdConstants::currentState = S::OnPause;
  for (int i = 0; i < 4; ++i) f.ChangeState();
  EXPECT_EQ(f.shown, (std::vector<T>{T::INTERSTITIAL, T::STATIC, T::INTERSTITIAL, T::STATIC}));
  AdConstants::ResetForNewRun();
  AdController::instance.reset();
}

// The flag starts true and is read twice. The first call finds it set, clears it and gives the
// reward; the second finds it cleared and reports a skip, hence {true, false}.
TEST(AdControllerFacade, RewardDecisionFromAnyThreadReadsAndClearsTheFlagOnce) {
  adstest::AdsWorld world;
  world.boot(0.1);
  AdController& f = instancedFacade(world);
  int gave = 0, cancelled = 0;
  // The handlers capture local counters by reference and the events are static, so both must be
  // unsubscribed before this function returns.
  int t1 = AdController::gaveRewardMethod.subscribe([&] { ++gave; });
  int t2 = AdController::cancelRewardedAdMethod.subscribe([&] { ++cancelled; });
  AdConstants::sawRewarded = true;
  std::thread([&] {
    f.DecideForReward();
    f.DecideForReward();
  }).join();
  // The thread has been joined, so both decisions are already made. The frames give the world time
  // to deliver them before the counters are read.
  world.w.frames(3);
  EXPECT_EQ(world.outcomes(), (std::vector<bool>{true, false}));
  EXPECT_EQ(gave, 1);
  EXPECT_EQ(cancelled, 1);
  EXPECT_FALSE(AdConstants::sawRewarded);
  EXPECT_TRUE(world.w.logs().contains("-------- Gave Reward --------"));
  EXPECT_TRUE(world.w.logs().contains("-------- Reward Skipped --------"));
  AdController::gaveRewardMethod.unsubscribe(t1);
  AdController::cancelRewardedAdMethod.unsubscribe(t2);
  AdController::instance.reset();
}

// Three prompts give two dialogs: the first two run while RATE_KEY is absent and the gate open,
// the third after userHasRatedApp has closed it.
TEST(AdControllerFacade, RatePromptFollowsItsGateAndNoAdLogs) {
  adstest::AdsWorld world;
  world.boot(0.1);
  AdController& f = instancedFacade(world);
  int dialogs = 0, noAd = 0;
  int t1 = AdController::reviewDialogMethod.subscribe([&] { ++dialogs; });
  int t2 = AdController::noRewardedVideoMethod.subscribe([&] { ++noAd; });
  f.PromptRateMenu(true);
  f.PromptRateMenu(false);
  AdConstants::userHasRatedApp(*world.w->services().prefs);
  f.PromptRateMenu(true);
  f.NoAdAvailable();
  EXPECT_EQ(dialogs, 2);
  EXPECT_EQ(noAd, 1);
  EXPECT_TRUE(world.w.logs().contains("-------- No Rewarded Ad Available --------"));
  AdController::reviewDialogMethod.unsubscribe(t1);
  AdController::noRewardedVideoMethod.unsubscribe(t2);
  AdController::instance.reset();
}

}  // namespace
