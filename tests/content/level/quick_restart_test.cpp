// The restart key: R held half a second starts the level again at once (the
// attempt left is recorded as unfinished); a shorter press does not.
#include <gtest/gtest.h>

#include <functional>

#include "content/menus/ui_controls.h"
#include "content/session.h"
#include "engine/services/save_queue.h"
#include "engine/services/services.h"
#include "game/play/hud_menu_manager.h"
#include "game/replay/replay_library.h"
#include "game/replay/replay_recorder.h"
#include "tests/content/level/level_run.h"

TEST(QuickRestart, RHeldHalfASecondRestartsTheLevelAtOnce) {
  kv::test::TempDir dir;
  level_test::resetStatics();
  ReplayRecorder::next = {};
  content::SessionOptions o;
  o.dataDir = dir.path();
  o.seed = 1;
  o.logToStderr = false;
  o.play = "career:1";
  content::GameSession session(o);
  ASSERT_TRUE(session.start());
  kv::Engine& e = session.engine();
  for (int i = 0; i < 60 * 20 && !MConstants::isGameStarted; ++i) session.frame(1.0 / 60);
  for (int i = 0; i < 60 * 6; ++i) session.frame(1.0 / 60);  // long enough a drive to be kept
  ASSERT_TRUE(ReplayRecorder::instance);

  struct Hold {
    int frames;
    bool restarts;
  } holds[] = {{18, false}, {33, true}};  // 0.3 s, 0.55 s
  for (const Hold& h : holds) {
    const std::uint32_t stepsBefore = ReplayRecorder::instance->step();
    e.input().pressKey(kv::Key::R);
    bool loadingShown = false;
    for (int i = 0; i < h.frames; ++i) {
      session.frame(1.0 / 60);
      if (HudMenuManager* hud = HudMenuManager::instance.getIfAlive(); hud && hud->loading)
        loadingShown = loadingShown || hud->loading->activeSelf();
    }
    e.input().releaseKey(kv::Key::R);
    session.frame(1.0 / 60);
    session.frame(1.0 / 60);
    // A new scene's recorder counts its steps from 0.
    EXPECT_EQ(ReplayRecorder::instance->step() < stepsBefore, h.restarts) << h.frames;
    EXPECT_FALSE(loadingShown) << h.frames;
  }
  session.engine().services().saves->flush();  // the game writes its files on a thread of their own
  kv::Log log;
  log.setStderr(false);
  replay::ReplayLibrary library(dir.file("replays"), log);
  ASSERT_EQ(library.attempts().size(), 1u);
  replay::Replay left;
  ASSERT_TRUE(replay::readReplayFile(library.attempts().front(), left));
  EXPECT_EQ(left.header.outcome, replay::Outcome::Unfinished);
  EXPECT_GT(left.header.steps, 50u);

  // Played back, it ends where it was left and says what it was.
  level_test::resetStatics();
  content::SessionOptions r;
  r.dataDir = dir.path();
  r.logToStderr = false;
  r.replay = library.attempts().front();
  content::GameSession replaying(r);
  kv::LogCapture logs(replaying.log());
  ASSERT_TRUE(replaying.start());
  for (int i = 0; i < 60 * 60 && !replaying.finished(); ++i) replaying.frame(1.0 / 60);
  EXPECT_EQ(replaying.exitCode(), 0);
  EXPECT_NE(replaying.resultLine().find(R"("result": "Unfinished")"), std::string::npos) << replaying.resultLine();
  EXPECT_TRUE(logs.contains("reproduced exactly"));
}

// The finish is crossed and the win flag is up, but the attempt is left in the
// seconds before its result screen: the profile books nothing, and neither
// do the replays (no win, no stars, no ghost).
TEST(QuickRestart, AnAttemptLeftBeforeItsResultIsNoWin) {
  const struct {
    const char* how;
    std::function<void(content::GameSession&)> leave;
  } cases[] = {
      {"R held",
       [](content::GameSession& s) {
         s.engine().input().pressKey(kv::Key::R);
         for (int i = 0; i < 40; ++i) s.frame(1.0 / 60);
         s.engine().input().releaseKey(kv::Key::R);
       }},
      {"pause, Retry",
       [](content::GameSession& s) {
         VehicleSpawner::instance->PauseGame();
         s.frame(1.0 / 60);
         ASSERT_EQ(content::ui::pressControlBoundTo(s.engine(), "Retry"), content::ui::PressOutcome::Pressed);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    kv::test::TempDir dir;
    level_test::resetStatics();
    ReplayRecorder::next = {};
    content::SessionOptions o;
    o.dataDir = dir.path();
    o.seed = 1;
    o.logToStderr = false;
    o.play = "career:1";
    content::GameSession session(o);
    ASSERT_TRUE(session.start());
    for (int i = 0; i < 60 * 60 && !MConstants::isPlayerWin; ++i) session.frame(1.0 / 60);
    ASSERT_TRUE(MConstants::isPlayerWin);
    session.frame(1.0 / 60);
    c.leave(session);
    for (int i = 0; i < 10; ++i) session.frame(1.0 / 60);

    session.engine().services().saves->flush();
    kv::Log log;
    log.setStderr(false);
    replay::ReplayLibrary library(dir.file("replays"), log);
    ASSERT_EQ(library.attempts().size(), 1u);
    replay::Replay left;
    ASSERT_TRUE(replay::readReplayFile(library.attempts().front(), left));
    EXPECT_EQ(left.header.outcome, replay::Outcome::Unfinished);
    EXPECT_EQ(left.header.stars, 0);
    EXPECT_EQ(std::vector<int>({left.header.gold, left.header.cash, left.header.xp}), std::vector<int>({0, 0, 0}));
    EXPECT_FALSE(library.ghost(GAME_MODES::LEVEL, 1));
    EXPECT_EQ(PlayerDataController::Instance->playerData.StarsList.at(0), 0) << "the profile booked nothing either";
  }
}
