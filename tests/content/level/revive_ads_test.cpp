// The revive in the real level scene with the real ad policy: a loss with a
// loaded rewarded ad offers it; watching the ad revives with a fresh clock,
// closing it early or an ad that fails to show ends at the result screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "adsdk/mobile_ads.h"
#include "content/ads_objects.h"
#include "content/menus/ui_controls.h"
#include "game/ads/admob_ad_listener.h"
#include "tests/content/level/level_run.h"

namespace {

// Loses a level in the real scene and checks whether play resumes or the result screen comes up.
// The ad tests fix the SDK's settings and build the ad objects before entering the level. They
// then wait for the game to start and, where an ad is wanted, for the rewarded ad to load, before
// calling GameOver with isPlayerWin false. One frame later the revive dialog or the result screen
// must show. The last two tests share a fixture that counts scene loads, which is how they notice
// a restart. One test leaves the revive aside and measures the contrast of the advertisement
// cover.
struct Case {
  const char* name;
  adsdk::Viewer viewer;
  bool revived;
};

TEST(ReviveByAd, WatchedRevivesWithAFreshClockClosedOrFailedEndsAtTheResultScreen) {
  const Case cases[] = {{"watched", adsdk::Viewer::Watch, true},
                        {"closed early", adsdk::Viewer::Close, false},
                        {"failed to show", adsdk::Viewer::Fail, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    level_test::LevelRun run;
    content::AdsSettings ads = content::loadAdsSettings(run.engine());
    ads.sdk.fill = 1;
    // Equal bounds leave the load delay no room to vary, so the bounded wait for a ready ad below
    // is dependable.
    ads.sdk.latencyMin = ads.sdk.latencyMax = 0.5;
    ads.sdk.countdown = 2;
    ads.sdk.viewer = c.viewer;
    content::configureAdsSdk(run.engine(), ads, true, true);
    content::buildAdObjects(run.engine(), ads);
    run.enter(GAME_MODES::LEVEL, 2, false);
    ASSERT_TRUE(run.until([] { return MConstants::isGameStarted; }, 20));
    ASSERT_TRUE(run.until([] { return AdmobAdListener::instance->isRewardedReady(); }, 5));
    run.seconds(3);  // the clock has run a while

    MConstants::isPlayerWin = false;
    run.hud()->GameOver();
    run.frame();
    ASSERT_TRUE(run.reviveShown()) << "a loaded rewarded ad offers the revive";
    ASSERT_EQ(content::ui::pressControlBoundTo(run.engine(), "YesRevive"), content::ui::PressOutcome::Pressed);
    run.seconds(4);
    EXPECT_EQ(run.resultShown(), !c.revived);
    EXPECT_EQ(MConstants::isGameOver, !c.revived);
    // The request flag must be cleared however the ad ended, the failed show included.
    EXPECT_FALSE(AdsManager::isRevive);
    // An ad closed early still counts as shown; only the one that fails to show leaves the count
    // at 0.
    EXPECT_EQ(adsdk::MobileAds::Of(run.engine()).stats().rewardedShows, c.viewer == adsdk::Viewer::Fail ? 0 : 1);
    if (c.revived) {
      // The clock counts up and had run 3 s before the loss, so one that merely carried on would
      // read above 3. Of the 4 s run since the press the ad's countdown takes 2, leaving a
      // restarted clock at about 2.
      EXPECT_LT(run.timer()->time, 2.5f) << "a fresh clock";
      EXPECT_FLOAT_EQ(run.hud()->currentHealth, HudMenuManager::MAX_HEALTH);
      // The revive dialog slows the game, so a revive has to bring back normal speed.
      EXPECT_EQ(run.engine().time().timeScale, 1);
    }
  }
}

TEST(ReviveByAd, WithoutALoadedAdTheLossGoesStraightToTheResultScreen) {
  level_test::LevelRun run;
  content::AdsSettings ads = content::loadAdsSettings(run.engine());
  // With no fill no rewarded ad loads, so this test does not wait for one.
  ads.sdk.fill = 0;
  content::configureAdsSdk(run.engine(), ads, true, true);
  content::buildAdObjects(run.engine(), ads);
  run.enter(GAME_MODES::LEVEL, 2, false);
  ASSERT_TRUE(run.until([] { return MConstants::isGameStarted; }, 20));
  MConstants::isPlayerWin = false;
  run.hud()->GameOver();
  run.frame();
  EXPECT_FALSE(run.reviveShown());
  EXPECT_TRUE(run.resultShown());
}

}  // namespace

namespace {

TEST(ReviveByAd, ARewardedAdThatCannotBeShownInALevelDeclinesTheRevive) {
  level_test::LevelRun run;
  content::AdsSettings ads = content::loadAdsSettings(run.engine());
  ads.sdk.fill = 1;
  ads.sdk.latencyMin = ads.sdk.latencyMax = 0.5;
  content::configureAdsSdk(run.engine(), ads, true, true);
  content::buildAdObjects(run.engine(), ads);
  run.enter(GAME_MODES::LEVEL, 2, false);
  ASSERT_TRUE(run.until([] { return MConstants::isGameStarted; }, 20));
  ASSERT_TRUE(run.until([] { return AdmobAdListener::instance->isRewardedReady(); }, 5));
  MConstants::isPlayerWin = false;
  run.hud()->GameOver();
  run.frame();
  ASSERT_TRUE(run.reviveShown());
  // The policy is asked while the layer has no ad after all: there is no
  // menu hub for the no-video popup, so the revive is declined.
  AdmobAdListener::instance->isAdmobRewardedAdLoaded = false;
  // The request is made directly instead of through YesRevive, so the policy meets a pending
  // revive with the loaded flag already cleared.
  AdsManager::isRevive = true;
  AdsManager::instance->ShowRewardedAdd();
  run.frame();
  EXPECT_TRUE(run.resultShown());
  EXPECT_FALSE(AdsManager::isRevive);
}

}  // namespace

namespace {

// The weights add up to 1, so black gives 0 and white gives 1. Alpha plays no part.
double luminance(kv::Color c) {
  auto lin = [](float v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

TEST(ReviveByAd, TheAdvertisementCoverBeforeAFullScreenAdIsReadable) {
  level_test::LevelRun run;
  run.enter(GAME_MODES::LEVEL, 1, false);
  run.frame();
  // Passing true also finds inactive objects; no result screen has come up at this point.
  auto* result = run.engine().findObjectOfType<GameOverMenuManager>(true);
  ASSERT_TRUE(result && result->ViewAdvertisment);
  const kv::Image* cover = result->ViewAdvertisment->GetComponent<kv::Image>();
  const kv::Text* text = result->ViewAdvertisment->GetComponentInChildren<kv::Text>(true);
  ASSERT_TRUE(cover && text);
  EXPECT_EQ(text->text, "ADVERTISEMENT");
  // Taking the larger value on top makes the ratio independent of which colour is lighter. White
  // on black would give 1.05 / 0.05 = 21.
  const double hi = std::max(luminance(cover->color), luminance(text->color)) + 0.05;
  const double lo = std::min(luminance(cover->color), luminance(text->color)) + 0.05;
  EXPECT_GE(hi / lo, 4.5) << "the cover's text does not stand out from the cover";
  // The ratio ignores alpha, so nearly transparent text could pass it; this check rules that out.
  EXPECT_GT(text->color.a, 0.9f);
}

}  // namespace

namespace {

// A level with the real ad objects whose revive ad the viewer closes early.
struct ReviveAdRun {
  level_test::LevelRun run;
  explicit ReviveAdRun(adsdk::Viewer viewer) {
    content::AdsSettings ads = content::loadAdsSettings(run.engine());
    ads.sdk.fill = 1;
    ads.sdk.latencyMin = ads.sdk.latencyMax = 0.5;
    ads.sdk.countdown = 2;
    // Closing at 1 falls before the countdown of 2 ends, so a viewer who closes leaves without the
    // reward.
    ads.sdk.closeAfter = 1;
    ads.sdk.viewer = viewer;
    content::configureAdsSdk(run.engine(), ads, true, true);
    content::buildAdObjects(run.engine(), ads);
    // Registered before the level is entered, so that load is counted too. The callback keeps a
    // pointer to this object.
    run.engine().onSceneLoaded([this](const std::string&) { ++loads; });
    run.enter(GAME_MODES::LEVEL, 2, false);
  }
  // Already 0 when the constructor body runs, since member initialisers come first. Tests compare
  // with a value taken after the loss, not with zero.
  int loads = 0;
  // Loses and accepts the revive; the rewarded ad is then on screen.
  void loseAndWatch() {
    // The ASSERT macros need a function returning void, so these steps cannot sit in the
    // constructor.
    ASSERT_TRUE(run.until([] { return MConstants::isGameStarted; }, 20));
    ASSERT_TRUE(run.until([] { return AdmobAdListener::instance->isRewardedReady(); }, 5));
    run.seconds(1);
    MConstants::isPlayerWin = false;
    run.hud()->GameOver();
    run.frame();
    ASSERT_TRUE(run.reviveShown());
    ASSERT_EQ(content::ui::pressControlBoundTo(run.engine(), "YesRevive"), content::ui::PressOutcome::Pressed);
    run.frame();
    ASSERT_TRUE(sdk().isShowing());
  }
  adsdk::MobileAds& sdk() { return adsdk::MobileAds::Of(run.engine()); }
  kv::Input& input() { return run.engine().input(); }
};

TEST(ReviveByAd, RHeldOverTheReviveAdDoesNotRestartAndEndsOnlyThatAttempt) {
  ReviveAdRun r(adsdk::Viewer::Close);
  r.loseAndWatch();
  const int attempt = r.loads;
  const std::int32_t cash = r.run.profile().PlayerCash;
  // The key stays down until releaseKey below, through the ad, its closing and the declined
  // revive.
  r.input().pressKey(kv::Key::R);
  r.run.seconds(3);  // the ad closes after 1 s, the revive is declined a second later
  EXPECT_EQ(r.loads, attempt) << "the held R restarted the level under the ad";
  EXPECT_TRUE(r.run.resultShown());
  EXPECT_TRUE(MConstants::isGameOver);
  r.run.seconds(1);
  EXPECT_EQ(r.loads, attempt) << "R held through the ad restarted once the ad was gone";
  r.input().releaseKey(kv::Key::R);
  r.run.frame();
  // The lost attempt may pay something, but must not cost the player cash.
  EXPECT_GE(r.run.profile().PlayerCash, cash);
}

TEST(ReviveByAd, ARestartWhileTheReviveIsUndecidedLeavesTheNewAttemptAlone) {
  ReviveAdRun r(adsdk::Viewer::Close);
  r.loseAndWatch();
  const int attempt = r.loads;
  ASSERT_TRUE(r.run.until([&] { return !r.sdk().isShowing(); }, 3));
  // Closed early; the revive's outcome waits a moment for a late reward,
  // and the player restarts meanwhile.
  r.input().pressKey(kv::Key::R);
  // The limit of 1 keeps the restart within the moment in which the revive is still undecided.
  ASSERT_TRUE(r.run.until([&] { return r.loads > attempt; }, 1));
  r.input().releaseKey(kv::Key::R);
  EXPECT_FALSE(AdsManager::isRevive);
  ASSERT_TRUE(r.run.until([] { return MConstants::isGameStarted; }, 20));
  // Runs well past the second the old outcome waits, so a leftover decline would show up in the
  // checks below.
  r.run.seconds(3);
  EXPECT_FALSE(MConstants::isGameOver) << "the old ad's outcome ended the new attempt";
  EXPECT_FALSE(r.run.resultShown());
}

}  // namespace
