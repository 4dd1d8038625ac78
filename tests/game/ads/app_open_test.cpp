// App-open ads and the SDK start-up: the foreground rule (fresh, expired,
// adViewed, removeAds), destroy-and-reload after a showing, and the adapter
// report.
#include <gtest/gtest.h>

#include "tests/game/ads/ads_world.h"

namespace {

using adstest::AdsWorld;

// The expiry is 36000 seconds. If the SDK dropped the ad first, the "four hours old" case could
// not show that the game's own limit refuses it.
AdsWorld::Options appOpenOptions() {
  AdsWorld::Options o;
  o.network.expiry = 10 * 3600;  // the SDK keeps the ad longer than the game's four hours
  return o;
}

// Plays one trip to the background and back. The frame in between lets the game see the pause
// before it ends, and the three frames after it let the return be handled and an ad be presented.
void foreground(AdsWorld& world) {
  world.w->setApplicationPaused(true);
  world.w.frames(1);
  world.w->setApplicationPaused(false);
  world.w.frames(3);
}

// Follows one ad through its whole life. It is shown on the return, dismissed when the 2 second
// countdown ends, destroyed, and replaced by a new load that takes 1 second.
TEST(AppOpenAds, AFreshAdShowsOnReturnAndIsDestroyedAndReloadedAfterItIsDismissed) {
  AdsWorld world(appOpenOptions());
  world.boot();
  ASSERT_TRUE(world.appOpen->IsAdAvailable());
  // This second shared_ptr keeps the ad object alive after the manager lets go of its own, so
  // destroyed() can still be asked.
  std::shared_ptr<adsdk::AppOpenAd> shown = world.appOpen->appOpenAd;
  foreground(world);
  EXPECT_EQ(world.sdk.showingFormat(), adsdk::Format::AppOpen);
  EXPECT_TRUE(world.listener->adViewed) << "presented";
  world.w.seconds(2.1);  // dismissed at the end of the countdown
  EXPECT_FALSE(world.sdk.isShowing());
  EXPECT_TRUE(shown->destroyed()) << "a dismissed ad is handed back to the SDK";
  EXPECT_FALSE(world.appOpen->appOpenAd) << "empty until the new load completes";
  EXPECT_FALSE(world.listener->adViewed);
  // The new load needs 1 second from the dismissal, so 1.1 seconds is enough for it to arrive.
  world.w.seconds(1.1);
  EXPECT_TRUE(world.appOpen->IsAdAvailable());
  // One request comes from the start-up and one from the dismissal.
  EXPECT_EQ(world.w.logs().count("Requesting App Open ad."), 2u);
  for (const char* line : {"App State is Background", "App State is Foreground", "Displayed app open ad",
                           "AppOpenAdDidPresentFullScreenContent True", "Recorded ad impression",
                           "AppOpenAdDidDismissFullScreenContent False"})
    EXPECT_TRUE(world.w.logs().contains(line)) << line;
}

TEST(AppOpenAds, ForegroundRules) {
  struct Case {
    const char* name;
    // Runs after the start-up ad has loaded and before the return to the foreground, so each case
    // spoils one condition of an ad that could otherwise be shown.
    std::function<void(AdsWorld&)> before;
    bool shows;
  } cases[] = {
      {"fresh", [](AdsWorld&) {}, true},
      {"four hours old", [](AdsWorld& w) { w.w->frame(AppOpenAdManager::APPOPEN_TIMEOUT); }, false},
      {"just after one of the layer's own ads", [](AdsWorld& w) { w.listener->adViewed = true; }, false},
      {"ad-free", [](AdsWorld& w) { w.policy->removeAds = true; }, false},
  };
  for (const auto& c : cases) {
    AdsWorld world(appOpenOptions());
    world.boot();
    ASSERT_TRUE(world.appOpen->appOpenAd) << c.name;
    c.before(world);
    // Counted just before the return, so the later comparison covers only what the return itself
    // requests.
    const std::size_t requests = world.w.logs().count("Requesting App Open ad.");
    foreground(world);
    EXPECT_EQ(world.sdk.showingFormat() == adsdk::Format::AppOpen, c.shows) << c.name;
    EXPECT_EQ(world.w.logs().count("Requesting App Open ad."), requests) << c.name << ": no new request by itself";
    // adViewed holds back a single return. The first one clears the flag without showing anything,
    // and the second shows the ad that was still waiting.
    if (std::string(c.name) == "just after one of the layer's own ads") {
      EXPECT_FALSE(world.listener->adViewed) << "the flag is used up";
      foreground(world);
      EXPECT_EQ(world.sdk.showingFormat(), adsdk::Format::AppOpen) << "the next return shows it";
    }
  }
}

// For an ad-free player the request writes its log line but leaves no ad behind, and showing stops
// before the "not available" message.
TEST(AppOpenAds, AdFreeRequestOnlyLogs) {
  AdsWorld::Options o = appOpenOptions();
  o.removeAds = true;
  AdsWorld world(o);
  world.boot();
  EXPECT_TRUE(world.w.logs().contains("Requesting App Open ad."));
  EXPECT_FALSE(world.appOpen->appOpenAd);
  world.appOpen->ShowAppOpenAd();
  // The text has to match the logged string letter for letter, since another spelling would make
  // this negative check pass whatever is logged.
  EXPECT_FALSE(world.w.logs().contains("AppOpen is not Avaialble"));
}

// The adapter list gives each name a 0 or a 1. "A:0|B:0|C:1" means two lines for adapters that are
// not ready and one for a ready one, and that single ready adapter is enough to load the ads.
TEST(MediationStartUp, OnlyAReadyAdapterLoadsTheAdsOnceAndTheFirstAppOpenAd) {
  struct Case {
    std::string adapters;
    std::size_t notReady, ready;
    bool loads;
  } cases[] = {{"A:0|B:0|C:1", 2, 1, true}, {"A:0|B:0", 2, 0, false}};
  for (const auto& c : cases) {
    AdsWorld::Options o;
    std::string error;
    ASSERT_TRUE(o.network.set("adapters", c.adapters, error));
    AdsWorld world(o);
    world.boot();
    EXPECT_EQ(world.w.logs().count(" not ready."), c.notReady) << c.adapters;
    // The two leading spaces matter: "not ready." has only one space before "ready.", so those
    // lines are not counted here.
    EXPECT_EQ(world.w.logs().count("  ready."), c.ready) << c.adapters;
    EXPECT_EQ(world.mediation->isMediationInitialized, c.loads);
    EXPECT_EQ(static_cast<bool>(world.listener->rewardBasedVideo), c.loads) << c.adapters;
    EXPECT_EQ(world.w.logs().count("Requesting App Open ad."), c.loads ? 1u : 0u) << c.adapters;
    EXPECT_EQ(world.w.logs().count("------Admob Initialized Successful------"), c.loads ? 1u : 0u);
  }
}

// boot() is not used because the switch has to change after the scene is built and before any
// frames run.
TEST(MediationStartUp, WithoutStartingTheSdkAdsLoadAtOnceAndNoAppOpenAdIsRequested) {
  AdsWorld world;
  world.w->loadSceneNow("Boot");
  world.mediation->shouldInitializeMediation = false;
  world.w.seconds(3);
  EXPECT_TRUE(world.listener->isAdmobRewardedAdLoaded);
  EXPECT_FALSE(world.mediation->isMediationInitialized);
  EXPECT_TRUE(world.w.logs().contains("------Admob Initialized Successful------"));
  EXPECT_FALSE(world.w.logs().contains("Requesting App Open ad."));
}

}  // namespace
