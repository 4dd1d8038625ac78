// Watching a recorded attempt from the game itself: the result screen's WATCH
// hands the attempt just recorded to the session, which plays it back as a
// replay file is played and then returns to the menus with the profile as
// it was saved.
#include <gtest/gtest.h>

#include "content/session.h"
#include "engine/services/analytics_service.h"
#include "engine/services/services.h"
#include "engine/ui/ui.h"
#include "game/menus/bests_board.h"
#include "game/replay/replay_recorder.h"
#include "game/state/player_data_controller.h"
#include "game/state/profile_file.h"
#include "tests/content/level/level_run.h"

namespace {

content::SessionOptions options(const std::string& dir) {
  content::SessionOptions o;
  o.dataDir = dir;
  o.seed = 3;
  o.logToStderr = false;
  return o;
}

using level_test::runSessionUntil;

}  // namespace

TEST(WatchAttempt, TheResultScreensWatchPlaysTheAttemptBackThenTheMenusReturn) {
  kv::test::TempDir dir;
  level_test::resetStatics();
  ReplayRecorder::next = {};
  BestsBoard::watchRequest.clear();

  // An attempt played to its result screen; WATCH shows once it is saved.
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
    ReplayRecorder& recorder = *ReplayRecorder::instance;
    attempt = recorder.saved().attemptPath;
    ASSERT_FALSE(attempt.empty());
    ASSERT_EQ(recorder.watchButtons.size(), 2u);
    const bool won = recorder.attempt().header.outcome == replay::Outcome::Won;
    EXPECT_TRUE(recorder.watchButtons[won ? 0 : 1]->activeSelf());
    kv::invokeBindings(session.engine(), recorder.watchButtons[won ? 0 : 1]->GetComponent<kv::Button>()->onClick);
    EXPECT_EQ(BestsBoard::watchRequest, attempt);
    BestsBoard::watchRequest.clear();
  }

  // In a session of the game itself: the menus, then the chosen attempt.
  level_test::resetStatics();
  ReplayRecorder::next = {};
  content::GameSession session(options(dir.path()));
  ASSERT_TRUE(session.start());
  kv::Engine& e = session.engine();
  ASSERT_TRUE(runSessionUntil(session, [&] { return e.activeSceneName() == "UIScene"; }));
  const std::int32_t gold = PlayerDataController::Instance->playerData.PlayerGold;
  // The playback is no play: the level's events are not sent while it runs.
  std::vector<std::string> sent;
  e.services().analytics->addObserver([&](const kv::AnalyticsEvent& ev) { sent.push_back(ev.name); });
  BestsBoard::watchRequest = attempt;
  ASSERT_TRUE(runSessionUntil(session, [&] { return e.activeSceneName() == "MegaRamp_City"; }, 10));
  ReplayRecorder* playing = ReplayRecorder::instance.getIfAlive();
  ASSERT_TRUE(playing);
  EXPECT_EQ(playing->mode(), ReplayRecorder::Mode::PlayInputs);
  EXPECT_FALSE(playing->watchButtons[0]->activeSelf());
  ASSERT_TRUE(runSessionUntil(session, [&] { return e.activeSceneName() == "UIScene"; }));
  EXPECT_EQ(sent, std::vector<std::string>()) << "nothing sent during the playback";
  EXPECT_FALSE(e.services().analytics->silenced()) << "the menus report again";
  EXPECT_FALSE(session.finished());
  EXPECT_EQ(e.time().timeScale, 1.0f);
  // The playback paid nothing: the profile is the one saved before it.
  EXPECT_EQ(PlayerDataController::Instance->playerData.PlayerGold, gold);
  ProfileFile file(e.log());
  EXPECT_EQ(file.load(PlayerDataController::Instance->path()).profile.PlayerGold, gold);
}
