// Watching an attempt from the game itself with the real ad objects: the
// playback shows no ad (its result screen neither covers for one nor shows
// one), and the menus come back with the player's choices as they were,
// even those not saved yet.
#include <gtest/gtest.h>

#include "adsdk/mobile_ads.h"
#include "content/session.h"
#include "game/ads/ads_manager.h"
#include "game/menus/bests_board.h"
#include "game/play/game_over_menu_manager.h"
#include "game/replay/replay_recorder.h"
#include "game/state/player_data_controller.h"
#include "tests/content/level/level_run.h"

namespace {

content::SessionOptions options(const std::string& dir) {
  content::SessionOptions o;
  o.dataDir = dir;
  o.seed = 3;
  o.logToStderr = false;
  o.ads = "fill=1,latencyMin=0.2,latencyMax=0.2,countdown=1";
  return o;
}

using level_test::runSessionUntil;

TEST(WatchAttempt, ThePlaybackShowsNoAdAndTheMenusKeepTheChoicesMadeBeforeIt) {
  kv::test::TempDir dir;
  level_test::resetStatics();
  ReplayRecorder::next = {};
  BestsBoard::watchRequest.clear();
  std::string attempt;
  {
    content::SessionOptions o = options(dir.path());
    o.play = "career:1";
    content::GameSession session(o);
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(runSessionUntil(session, [] {
      ReplayRecorder* r = ReplayRecorder::instance.getIfAlive();
      return r && r->finished();
    }));
    attempt = ReplayRecorder::instance->saved().attemptPath;
    ASSERT_FALSE(attempt.empty());
  }

  level_test::resetStatics();
  ReplayRecorder::next = {};
  content::GameSession session(options(dir.path()));
  ASSERT_TRUE(session.start());
  kv::Engine& e = session.engine();
  ASSERT_TRUE(runSessionUntil(session, [&] { return e.activeSceneName() == "UIScene"; }));
  runSessionUntil(session, [] { return false; }, 60 * 3);  // the ads load
  auto& sdk = adsdk::MobileAds::Of(e);
  ASSERT_TRUE(AdsManager::instance->isGamePlayAdReadyToShow()) << "an interstitial is ready to show";
  // A vehicle chosen in the showroom reaches the file only with the next save.
  PlayerDataSerializeable& p = PlayerDataController::Instance->playerData;
  p.CarsList.at(1).isLocked = false;
  PlayerDataController::Instance->Save();
  p.CurrentSelectedVehicle = 2;
  const int shows = sdk.stats().shows;

  BestsBoard::watchRequest = attempt;
  ASSERT_TRUE(runSessionUntil(session, [&] { return e.activeSceneName() == "MegaRamp_City"; }, 10));
  bool covered = false, rewardedOffered = false;
  ASSERT_TRUE(runSessionUntil(session, [&] {
    if (auto* result = e.findObjectOfType<GameOverMenuManager>(); result && result->ViewAdvertisment)
      covered = covered || result->ViewAdvertisment->activeInHierarchy();
    if (session.hasDriver()) rewardedOffered = rewardedOffered || AdsManager::instance->isAdReady();
    return e.activeSceneName() == "UIScene";
  }));
  EXPECT_FALSE(covered) << "the playback's result screen covered for an ad";
  EXPECT_FALSE(rewardedOffered) << "a revive by ad could be offered over the playback";
  EXPECT_EQ(sdk.stats().shows, shows) << "an ad showed during the playback";
  EXPECT_EQ(PlayerDataController::Instance->playerData.CurrentSelectedVehicle, 2) << "the choice was undone";
  EXPECT_FALSE(AdsManager::instance->adsRemoved()) << "ads stay off after the playback";
}

}  // namespace
