// The ad network layer over the SDK stand-in: what the start-up loads, the
// notice -> outcome table of the rewarded ad, the request rules under real
// latency, the banners with their backdrops and adViewed in real time.
#include <gtest/gtest.h>

#include "engine/services/analytics_service.h"
#include "engine/services/web.h"
#include "tests/game/ads/ads_world.h"

namespace {

using adstest::AdsWorld;

// The SDK starts up after 0.5 s and answers loads 1 s later, so the slots fill at 1.5 s, well
// inside the default 3 s boot. Each pass needs its own world because testMode reaches the policy
// only while the Boot scene is being built.
TEST(AdNetworkLayer, StartUpLoadsEverySlotWhenOnlineAndTestModeUsesTheSampleUnits) {
  for (bool testMode : {false, true}) {
    AdsWorld::Options o;
    o.testMode = testMode;
    AdsWorld world(o);
    world.boot();
    AdmobAdListener& l = *world.listener;
    EXPECT_TRUE(world.mediation->isMediationInitialized);
    // Stops here if a slot is empty, since the lines below dereference these pointers.
    ASSERT_TRUE(l.bannerView && l.nativeBannerView && l.interstitialStatic && l.interstitialVideo && l.rewardBasedVideo);
    EXPECT_TRUE(l.IsStaticAdAvailAble());
    EXPECT_TRUE(l.IsVideoAdAvailAble());
    EXPECT_TRUE(l.isAdmobRewardedAdLoaded);
    EXPECT_TRUE(MConstants::ISNATIVE_AD_LOADED);
    EXPECT_TRUE(l.bannerView->IsVisible());
    EXPECT_FALSE(l.nativeBannerView->IsVisible());  // loaded hidden, shown on request
    EXPECT_EQ(l.interstitialStatic->adUnitId(), testMode ? adsdk::TestAdUnits::Interstitial : "game-static");
    EXPECT_EQ(l.interstitialVideo->adUnitId(), testMode ? adsdk::TestAdUnits::Interstitial : "game-video");
    EXPECT_EQ(l.rewardBasedVideo->adUnitId(), testMode ? adsdk::TestAdUnits::Rewarded : "game-rewarded");
    EXPECT_EQ(l.admobBanner, testMode ? adsdk::TestAdUnits::Banner : "game-banner");
    EXPECT_EQ(l.admobNativeBanner, "game-native");  // the native banner keeps its own unit
  }
}

// The two switches cut the slots in opposite halves: limitAds drops the video and rewarded ads,
// removeAds drops both banners and the static interstitial. The video interstitial therefore goes
// with the rewarded ad, not with the static one.
TEST(AdNetworkLayer, LimitAdsAndRemoveAdsAndNoNetworkHoldBackTheirSlots) {
  struct Case {
    bool limitAds, removeAds, reachable;
    bool banner, statics, video, rewarded;
  } cases[] = {
      {true, false, true, true, true, false, false},
      {false, true, true, false, false, true, true},
      {false, false, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    AdsWorld::Options o;
    o.removeAds = c.removeAds;
    o.reachable = c.reachable;
    AdsWorld world(o);
    // Has to come after the world is built, because its constructor runs resetAdStatics, and
    // before boot, which sends the start-up loads.
    AdConstants::limitAds = c.limitAds;
    world.boot();
    AdmobAdListener& l = *world.listener;
    EXPECT_EQ(static_cast<bool>(l.bannerView), c.banner);
    EXPECT_EQ(static_cast<bool>(l.nativeBannerView), c.banner);
    EXPECT_EQ(static_cast<bool>(l.interstitialStatic), c.statics);
    EXPECT_EQ(static_cast<bool>(l.interstitialVideo), c.video);
    EXPECT_EQ(static_cast<bool>(l.rewardBasedVideo), c.rewarded);
    if (c.limitAds) {
      EXPECT_FALSE(l.IsVideoAdAvailAble());
      // Under limitAds neither show call may start a request, so both slots stay empty. Together
      // the two calls give one no-video notice, so one of them stays silent.
      l.ShowVideoAd();
      l.ShowRewardedAd();
      world.w.seconds(2);
      EXPECT_FALSE(l.interstitialVideo);
      EXPECT_FALSE(l.rewardBasedVideo);
      EXPECT_EQ(world.recorder->noVideo, 1);  // still told there is no video
    }
  }
}

// The reward notice may arrive after the close, so a close alone cannot settle the outcome. With
// lateReward 1 the ad closes at 2 s and the reward follows at 3 s; the result must be a single
// true, not a false followed by a true.
TEST(AdNetworkLayer, EachRewardedShowingEndsInExactlyOneOutcome) {
  struct Case {
    const char* name;
    adsdk::Viewer viewer;
    double lateReward;
    double countdown;
    std::vector<bool> outcomes;
    int noVideo;
  } cases[] = {
      {"watched to the end", adsdk::Viewer::Watch, 0, 2, {true}, 0},
      {"closed early", adsdk::Viewer::Close, 0, 2, {false}, 0},
      {"reward notice after the close", adsdk::Viewer::Watch, 1, 2, {true}, 0},
      // Never on screen: the player is told there is no video instead.
      {"failed to show", adsdk::Viewer::Fail, 0, 2, {}, 1},
      {"never closed, still watching", adsdk::Viewer::Never, 0, 600, {}, 0},
  };
  for (const auto& c : cases) {
    AdsWorld::Options o;
    o.network.viewer = c.viewer;
    o.network.lateReward = c.lateReward;
    o.network.countdown = c.countdown;
    AdsWorld world(o);
    world.boot();
    ASSERT_TRUE(world.listener->isRewardedReady()) << c.name;
    world.listener->ShowRewardedAd();
    // Read before any time passes, so the flag has to fall within the ShowRewardedAd call itself,
    // not when the ad closes.
    EXPECT_FALSE(world.listener->isAdmobRewardedAdLoaded) << c.name << ": showing spends the ad";
    // The slowest finishing case needs about 4 s: 2 s countdown, 1 s late reward, 1 s reload. The
    // rest of the wait gives a duplicate outcome time to turn up.
    world.w.seconds(8);
    EXPECT_EQ(world.outcomes(), c.outcomes) << c.name;
    EXPECT_EQ(world.recorder->noVideo, c.noVideo) << c.name;
    // The flag is static and outlives a showing; left true after a watched ad, it would carry over
    // into the next one.
    EXPECT_FALSE(AdConstants::sawCompleteRewardedAd) << c.name;
    // The Never viewer keeps its ad on screen, so there is no close after which to load another.
    if (c.viewer != adsdk::Viewer::Never) {
      EXPECT_TRUE(world.listener->isAdmobRewardedAdLoaded) << c.name << ": a fresh ad is loaded after the showing";
    }
  }
}

TEST(AdNetworkLayer, NoSecondRequestWhileOneIsInFlight) {
  AdsWorld::Options o;
  o.network.latencyMin = o.network.latencyMax = 3;
  AdsWorld world(o);
  // Requests go out at 0.5 s and are answered at 3.5 s, so 1.5 s falls inside the waiting window.
  world.boot(1.5);  // the start-up loads are out, none answered
  AdmobAdListener& l = *world.listener;
  ASSERT_TRUE(l.staticPending() && l.videoPending() && l.rewardedPending());
  const int loads = world.sdk.stats().loads;
  // Kept beside the load count to catch a show call that rebuilds the interstitial while its load
  // is pending.
  auto* statics = l.interstitialStatic.get();
  for (int i = 0; i < 5; ++i) {
    l.ShowStaticAd();
    l.ShowVideoAd();
    l.ShowRewardedAd();
    world.w.frames(3);
  }
  EXPECT_EQ(world.sdk.stats().loads, loads);
  EXPECT_EQ(l.interstitialStatic.get(), statics) << "the loading interstitial was replaced";
  // Moves past 3.5 s, where the original requests must still fill their slots despite the show
  // calls made meanwhile.
  world.w.seconds(3);
  EXPECT_TRUE(l.IsStaticAdAvailAble());
  EXPECT_TRUE(l.IsVideoAdAvailAble());
  EXPECT_TRUE(l.isRewardedReady());
}

TEST(AdNetworkLayer, ClosedOrFailedInterstitialsAreRequestedAgainAndReportedOnce) {
  for (adsdk::Viewer viewer : {adsdk::Viewer::Watch, adsdk::Viewer::Fail}) {
    AdsWorld::Options o;
    o.network.viewer = viewer;
    AdsWorld world(o);
    world.boot();
    AdmobAdListener& l = *world.listener;
    // Drops whatever the boot reported, so the count below covers this one showing.
    world.w->services().analytics->clearEvents();
    auto* before = l.interstitialStatic.get();
    l.ShowStaticAd();
    EXPECT_TRUE(l.staticAdOpened);
    // A watched ad closes at 2 s and its replacement is answered at about 3 s. The reads at 2.5 s
    // and 4 s fall after each of these.
    world.w.seconds(2.5);
    EXPECT_FALSE(l.staticAdOpened) << adsdk::toString(viewer);
    EXPECT_NE(l.interstitialStatic.get(), before);
    world.w.seconds(1.5);
    EXPECT_TRUE(l.IsStaticAdAvailAble()) << adsdk::toString(viewer);
    auto events = world.w->services().analytics->events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "Ads_Analysis");
    EXPECT_EQ(events[0].params.begin()->second, "ADMOB_STATIC");
  }
}

TEST(AdNetworkLayer, AFailedBannerLoadIsRetriedOnTheNextShow) {
  AdsWorld::Options o;
  o.network.fill = 0;
  o.network.networkError = o.network.timeout = 0;  // every failure a quick "No fill"
  AdsWorld world(o);
  world.boot();
  AdmobAdListener& l = *world.listener;
  // A failed load leaves the view in place, so ShowBannerAd cannot take an existing view as proof
  // of a loaded banner.
  ASSERT_TRUE(l.bannerView);
  EXPECT_FALSE(l.bannerView->IsLoaded());
  adsdk::SdkConfig filling = adstest::fixedNetwork();
  world.sdk.configure(filling);
  l.ShowBannerAd();
  world.w.seconds(1.5);
  EXPECT_TRUE(l.bannerView->IsVisible());
}

TEST(AdNetworkLayer, BannerBackdropsFollowTheRealPositionAndComeBackWithTheBanner) {
  AdsWorld world;
  world.boot();
  AdmobAdListener& l = *world.listener;
  // The world creates its backdrops inactive, so an active one shows that the layer switched it on
  // during the boot.
  EXPECT_TRUE(world.top->gameObject().activeSelf());
  l.HideBannerAd();
  EXPECT_FALSE(world.top->gameObject().activeSelf());
  EXPECT_FALSE(l.bannerView->IsVisible());
  l.ShowBannerAd();
  EXPECT_TRUE(l.bannerView->IsVisible());
  EXPECT_TRUE(world.top->gameObject().activeSelf()) << "the banner came back without its backdrop";

  l.ShowNativeBannerAd();
  EXPECT_TRUE(l.nativeBannerView->IsVisible());
  EXPECT_TRUE(world.bottomLeft->gameObject().activeSelf());
  l.HideNativeBannerAd();
  EXPECT_FALSE(world.bottomLeft->gameObject().activeSelf());
  // Moves the view itself while nativeBannerPosition still says BottomLeft. A backdrop chosen from
  // that field would light up wrongly here.
  l.nativeBannerView->SetPosition(adsdk::AdPosition::Bottom);
  l.ShowNativeBannerAd();  // no backdrop exists for the bottom centre
  EXPECT_FALSE(world.bottomLeft->gameObject().activeSelf());
}

TEST(AdNetworkLayer, AdViewedClearsHalfASecondOfRealTimeAfterACloseEvenWhileTheGameCrawls) {
  AdsWorld world;
  world.boot();
  AdmobAdListener& l = *world.listener;
  world.appOpen->DestroyAppOpenAd();  // no app-open ad takes the return to the foreground
  // At this scale half a second of game time lasts 500 real seconds, so a scaled timer would leave
  // adViewed set long past the end of the test.
  world.w->time().timeScale = 0.001f;  // the pause screen's time scale
  l.ShowStaticAd();
  world.w.seconds(1);
  EXPECT_TRUE(l.adViewed);
  world.w.seconds(1.2);  // closed at 2 s
  EXPECT_TRUE(l.adViewed);
  // Reaches 2.65 s, just past the 2.5 s at which the flag is due to clear.
  world.w.seconds(0.45);
  EXPECT_FALSE(l.adViewed);
  EXPECT_TRUE(world.w.logs().contains("InterstitialStaticOpen True"));
  EXPECT_TRUE(world.w.logs().contains("Interstitial_OnAdClosed True"));
}

TEST(AdNetworkLayer, BannerPageOpeningAndClosingSetAndClearAdViewed) {
  AdsWorld world;
  world.boot();
  AdmobAdListener& l = *world.listener;
  world.sdk.tapBanner(*l.bannerView);  // the closing viewer leaves the page after a second
  world.w.seconds(0.5);
  EXPECT_TRUE(l.adViewed);
  EXPECT_TRUE(world.w.logs().contains("Banner_OnAdOpen True"));
  // Reaches 1.6 s, which leaves 0.6 s after the page closes for the half-second delay.
  world.w.seconds(1.1);
  EXPECT_FALSE(l.adViewed);
}

}  // namespace

namespace {

TEST(AdNetworkLayer, AnExpiredAdIsNotLoadedAndAFailedRewardedShowStillTellsThePlayer) {
  AdsWorld::Options o;
  o.network.expiry = 5;
  AdsWorld world(o);
  world.boot();  // the start-up ads loaded at 1.5 s
  AdmobAdListener& l = *world.listener;
  ASSERT_TRUE(l.isRewardedReady() && l.IsStaticAdAvailAble() && l.IsVideoAdAvailAble());
  EXPECT_TRUE(world.policy->isAdReady());
  // Ads loaded at 1.5 s with an expiry of 5 lapse at 6.5 s; this moves the clock from 3 s to 7 s.
  world.w.seconds(4);
  EXPECT_FALSE(l.isRewardedReady()) << "an expired rewarded ad reports loaded";
  EXPECT_FALSE(l.IsStaticAdAvailAble());
  EXPECT_FALSE(l.IsVideoAdAvailAble());
  EXPECT_FALSE(world.policy->isAdReady()) << "the revive and the unlock badge would offer an ad that cannot show";

  // The listener's own flag still says loaded: the policy goes to the layer,
  // the layer finds nothing showable, and the player hears of it.
  ASSERT_TRUE(l.isAdmobRewardedAdLoaded);
  world.policy->ShowRewardedAdd();
  EXPECT_EQ(world.recorder->noVideo, 1);
  EXPECT_EQ(world.sdk.stats().rewardedShows, 0);

  // A show the SDK refuses (here: the viewer cannot show it) ends in the same popup.
  world.w.seconds(2);
  // The fruitless request at 7 s also started a reload, answered at 8 s, so a fresh ad is ready at
  // 9 s.
  ASSERT_TRUE(l.isRewardedReady());
  adsdk::SdkConfig failing = o.network;
  failing.viewer = adsdk::Viewer::Fail;
  world.sdk.configure(failing);
  l.ShowRewardedAd();
  world.w.seconds(1);
  EXPECT_EQ(world.recorder->noVideo, 2);
  // A failed show must not also count as an ad closed early: in the real policy a false outcome
  // clears a pending revive.
  EXPECT_TRUE(world.outcomes().empty());
}

TEST(AdNetworkLayer, AStaticAdRefusedWhileTheVideoShowsLeavesTheVideoAlone) {
  AdsWorld::Options o;
  o.network.viewer = adsdk::Viewer::Never;
  AdsWorld world(o);
  world.boot();
  AdmobAdListener& l = *world.listener;
  world.appOpen->DestroyAppOpenAd();
  auto* video = l.interstitialVideo.get();
  auto* statics = l.interstitialStatic.get();
  l.ShowVideoAd();
  world.w.seconds(0.5);
  ASSERT_TRUE(world.sdk.isShowing() && l.videoAdOpened && l.adViewed);
  l.ShowStaticAd();  // "Another ad is showing"
  // Outlasts both the half-second adViewed delay and the 1 s load latency, so a late clear or a
  // replacement load would have surfaced by now.
  world.w.seconds(1.5);
  EXPECT_TRUE(world.w.logs().contains("Another ad is showing"));
  EXPECT_TRUE(l.videoAdOpened) << "the static ad's failure cleared the video's opened flag";
  // Interstitials and banners share adViewed, so the refused ad must not clear it while the video
  // is still open.
  EXPECT_TRUE(l.adViewed);
  EXPECT_EQ(l.interstitialVideo.get(), video) << "the video on screen was replaced";
  EXPECT_EQ(world.sdk.showingFormat(), adsdk::Format::Interstitial);
  EXPECT_FALSE(l.staticAdOpened);
  // A refusal is not a failed showing: under the Fail viewer the static ad is replaced, while here
  // the same object stays ready for a later show.
  EXPECT_EQ(l.interstitialStatic.get(), statics) << "the refused static ad is still loaded and kept";
  EXPECT_TRUE(l.IsStaticAdAvailAble());
}

}  // namespace
