// The restart key: R held half a second starts the level again at once (the
// attempt left is recorded as unfinished); a shorter press does not.
#include <gtest/gtest.h>

#include "content/session.h"
#include "game/play/hud_menu_manager.h"
#include "game/replay/replay_library.h"
#include "game/replay/replay_recorder.h"
#include "tests/content/level/level_run.h"

// Plays career 1 in a whole GameSession and holds R twice, first too briefly and then long enough.
// A restart is recognised by the recorder's step count dropping below its value before the hold.
// The recorder is fetched again through its static instance each time, as a restart brings a new
// one. The library must then hold one attempt, the one the second hold cut off.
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
  // A second of play gives the recorder steps to lose; a restart from near 0 would hardly show.
  for (int i = 0; i < 60; ++i) session.frame(1.0 / 60);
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
      // The HUD is looked up on every frame, since a restart replaces it along with the scene.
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
  kv::Log log;
  log.setStderr(false);
  replay::ReplayLibrary library(dir.file("replays"), log);
  ASSERT_EQ(library.attempts().size(), 1u);
  replay::Replay left;
  ASSERT_TRUE(replay::readReplayFile(library.attempts().front(), left));
  EXPECT_EQ(left.header.outcome, replay::Outcome::Unfinished);
  EXPECT_GT(left.header.steps, 50u);
}
