// The two dialogs that stop the action: the pause menu and the revive offer.
#include <gtest/gtest.h>

#include "game/menus/hub_flags.h"
#include "tests/game/play/mini_level.h"

using play_test::MiniLevel;
using play_test::MiniLevelOptions;

namespace {
// No car is needed to test the dialogs, but the fake policy is, since the tests count its calls.
MiniLevelOptions withAds() {
  MiniLevelOptions o;
  o.vehicle = false;
  o.ads = true;
  return o;
}
}  // namespace

TEST(PauseMenu, SlowsMutesAndShowsAnInterstitial) {
  MiniLevel m(withAds());
  m.load();
  m.s.spawner->PauseGame();
  EXPECT_TRUE(m.s.pauseRoot->activeSelf());
  // Time is slowed a thousandfold, not stopped, so delays in game time still creep forward.
  EXPECT_FLOAT_EQ(m.engine().time().timeScale, 0.001f);
  EXPECT_EQ(m.engine().audio().masterVolume, 0);
  EXPECT_EQ(m.ads->placementAds, 1);
  EXPECT_GE(m.ads->bannerRemovals, 1);
}

TEST(PauseMenu, ResumeRestoresSoundOnlyWhenTheSettingIsOn) {
  for (bool soundOn : {true, false}) {
    MiniLevel m(withAds());
    m.profile().isSoundOn = soundOn;
    m.load();
    m.s.spawner->PauseGame();
    // Loading the level requests a banner too, so the test compares with the count just before
    // resuming.
    const int banners = m.ads->bannerRequests;
    m.s.pause->Resume();
    EXPECT_FALSE(m.s.pauseRoot->activeSelf());
    EXPECT_EQ(m.engine().time().timeScale, 1);
    // Pausing sets the volume to 0; resuming raises it to 1 only when the profile has sound on.
    EXPECT_EQ(m.engine().audio().masterVolume, soundOn ? 1 : 0);
    EXPECT_EQ(m.ads->bannerRequests, banners + 1);
    EXPECT_EQ(m.analytics->names().back(), "PauseResume");
  }
}

TEST(PauseMenu, ContinueLandsOnTheMainMenu) {
  MiniLevel m(withAds());
  m.load();
  // Raised so that the check below proves leaving through the pause menu clears it.
  MainMenuManagerFlags::isGoToGrage = true;
  m.s.spawner->PauseGame();
  m.s.pause->Continue();
  EXPECT_TRUE(m.s.loading->activeSelf());
  EXPECT_EQ(m.engine().time().timeScale, 1);
  EXPECT_FALSE(MainMenuManagerFlags::isGoToGrage);
  EXPECT_EQ(m.ads->placementAds, 2);  // on pausing and on leaving
  EXPECT_EQ(m.analytics->names().back(), "PauseExit");
  // The scene change takes effect on the next frame; until then the loading panel is what shows.
  m.frames(1);
  EXPECT_EQ(m.engine().activeSceneName(), "UIScene");
}

TEST(PauseMenu, RetryReloadsTheLevel) {
  MiniLevel m(withAds());
  m.load();
  m.s.spawner->PauseGame();
  m.s.pause->Retry();
  EXPECT_EQ(m.engine().time().timeScale, 1);
  EXPECT_EQ(m.analytics->names().back(), "PauseRetry");
  m.frames(1);
  EXPECT_EQ(m.engine().activeSceneName(), MiniLevel::kScene);
  // build() has refilled m.s by now, so this looks at the new pause menu, not the one that was
  // open.
  EXPECT_FALSE(m.s.pauseRoot->activeSelf()) << "a fresh scene";
}

TEST(PauseMenu, StretchesTheStoryAndTheGameOverDelays) {
  MiniLevelOptions o = withAds();
  o.storyCamera = true;
  MiniLevel m(o);
  m.load();
  m.frames(1);
  m.s.spawner->PauseGame();
  m.seconds(60);  // a real minute is 0.06 s of game time
  EXPECT_FALSE(MConstants::isGameStarted);
  m.s.pause->Resume();
  // The story's fourteen seconds also run in game time: the paused minute used up 0.06 s of them,
  // so another 14 s is enough to finish.
  m.seconds(14);
  EXPECT_TRUE(MConstants::isGameStarted);

  m.s.hud->GameComplete();
  m.s.spawner->PauseGame();
  // Thirty slowed seconds are 0.03 s of game time, so nearly all of the four-second result delay
  // is still ahead, and 4.1 s after resuming covers it.
  m.seconds(30);
  EXPECT_FALSE(m.resultShown());
  m.s.pause->Resume();
  ASSERT_TRUE(m.untilResult(4.1));
}

TEST(ReviveDialog, OfferedAfterALossWithALoadedRewardedAd) {
  MiniLevel m(withAds());
  m.load();
  m.ads->rewardedReady = true;
  m.s.hud->doDamage();
  // With the hit above this makes five, and 5 x 20 takes health from 100 to 0.
  for (int i = 0; i < 4; ++i) m.s.hud->doDamage();
  ASSERT_TRUE(m.reviveShown());
  EXPECT_FALSE(m.resultShown());
  EXPECT_FLOAT_EQ(m.engine().time().timeScale, 0.001f);
  EXPECT_EQ(m.engine().audio().masterVolume, 0);
}

TEST(ReviveDialog, DecliningShowsTheResultScreen) {
  MiniLevel m(withAds());
  m.load();
  m.ads->rewardedReady = true;
  m.s.hud->GameOver();
  m.s.revive->NoRevive();
  EXPECT_FALSE(m.reviveShown());
  EXPECT_TRUE(m.resultShown());
  EXPECT_EQ(m.engine().time().timeScale, 1);
  EXPECT_EQ(m.engine().audio().masterVolume, 1);
}

TEST(ReviveDialog, AcceptingStartsARevivalAdAndAWatchedAdRevives) {
  for (bool soundOn : {true, false}) {
    MiniLevel m(withAds());
    m.profile().isSoundOn = soundOn;
    m.load();
    m.ads->rewardedReady = true;
    // Accepting the offer must drop this request, leaving the revive as the only reward pending.
    AdsManager::isUnLockLevel = true;  // left pending from the menus
    m.s.hud->GameOver();
    m.s.revive->YesRevive();
    EXPECT_FALSE(m.reviveShown());
    EXPECT_EQ(m.ads->rewardedShows, 1);
    EXPECT_TRUE(AdsManager::isRevive);
    EXPECT_FALSE(AdsManager::isUnLockLevel);
    EXPECT_EQ(m.engine().audio().masterVolume, soundOn ? 1 : 0);
    // The ad policy reports the watched ad.
    m.s.hud->Revive();
    // The fake policy only counts the show and never reports back, so the test makes the reward
    // call itself.
    EXPECT_FALSE(MConstants::isGameOver);
    EXPECT_FALSE(m.resultShown());
    EXPECT_EQ(m.engine().audio().masterVolume, soundOn ? 1 : 0);
  }
}

TEST(ReviveDialog, AcceptingWhenNoRewardedAdCanBeShownStillEndsTheAttempt) {
  MiniLevel m(withAds());
  m.load();
  m.ads->rewardedReady = true;
  m.s.hud->GameOver();
  ASSERT_TRUE(m.reviveShown());
  // Readiness is asked again on acceptance, not remembered from when the dialog opened. With no ad
  // to show, the attempt falls through to the result screen.
  m.ads->rewardedReady = false;  // the ad went away while the dialog was up
  m.s.revive->YesRevive();
  EXPECT_EQ(m.ads->rewardedShows, 0);
  EXPECT_FALSE(AdsManager::isRevive);
  EXPECT_TRUE(m.resultShown());
  EXPECT_EQ(m.s.result->winOrLose, "Lost");
}

TEST(ReviveDialog, EachLossWithAnAdOffersAnotherRevive) {
  MiniLevel m(withAds());
  m.load();
  m.ads->rewardedReady = true;
  // No limit on revives: three losses in a row each bring the offer back, and each acceptance
  // shows one more ad.
  for (int round = 0; round < 3; ++round) {
    m.s.hud->GameOver();
    ASSERT_TRUE(m.reviveShown()) << round;
    m.s.revive->YesRevive();
    m.s.hud->Revive();
    m.frames(2);
  }
  EXPECT_EQ(m.ads->rewardedShows, 3);
  EXPECT_FALSE(m.resultShown());
}
