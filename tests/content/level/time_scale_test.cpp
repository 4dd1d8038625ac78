// Who gives the time scale back, in the real level scene: every route out of
// a level leaves normal speed and sound behind, and a ramp's lockout that
// ends under the pause menu or the revive dialog leaves them to the dialog.
#include <gtest/gtest.h>

#include "game/play/ramp_controller.h"
#include "tests/content/level/level_run.h"
#include "tests/support/ui_driver.h"

using level_test::LevelRun;

namespace {

// The back key, and YES when it asks whether to leave the run.
void leaveByBackKey(LevelRun& run) {
  kv::test::UiDriver ui(run.engine());
  ui.backKey();
  ASSERT_TRUE(ui.press("LeaveConfirm/Panel/Box/YesButton"));
  run.frame();
}

// Long real frames: a dialog's slowed seconds pass without many frames.
void realSeconds(LevelRun& run, double s) { run.engine().runFrames(static_cast<int>(s * 3), 1.0 / 3); }

void pauseGame(LevelRun& run) {
  kv::test::UiDriver ui(run.engine());
  ASSERT_TRUE(ui.press("HUD/PauseButton"));
  run.frame();
  ASSERT_FLOAT_EQ(run.engine().time().timeScale, kDialogTimeScale);
}

// A timed career level lost with a rewarded ad loaded: the revive dialog.
void offerRevive(LevelRun& run) {
  run.ads->rewardedReady = true;
  MConstants::isPlayerWin = false;
  run.hud()->GameOver();
  run.frame();
  ASSERT_TRUE(run.reviveShown());
  ASSERT_FLOAT_EQ(run.engine().time().timeScale, kDialogTimeScale);
}

}  // namespace

TEST(TimeScale, EveryRouteOutOfALevelRestoresSpeedAndSound) {
  struct Case {
    const char* name;
    std::function<void(LevelRun&)> dialog;  // what stops the action
    std::function<void(LevelRun&)> leave;
  } cases[] = {
      {"back key while paused", pauseGame, leaveByBackKey},
      {"back key on the revive dialog", offerRevive, leaveByBackKey},
      {"result screen's menu control, the result came up under the pause",
       [](LevelRun& run) {
         run.hud()->GameComplete();
         pauseGame(run);
         for (int i = 0; i < 20000 && !run.resultShown(); ++i) run.engine().runFrames(1, 1.0 / 3);
         ASSERT_TRUE(run.resultShown());
       },
       [](LevelRun& run) {
         ASSERT_TRUE(kv::test::UiDriver(run.engine()).press("ResultScreen/GameOverMenu/WinUI/MenuButton"));
         run.frame();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LevelRun run(true);
    run.enter(GAME_MODES::LEVEL, 2, false);
    ASSERT_TRUE(run.until([] { return MConstants::isGameStarted; }, 20));
    c.dialog(run);
    EXPECT_EQ(run.engine().audio().masterVolume, 0);
    c.leave(run);
    EXPECT_EQ(run.engine().activeSceneName(), "UIScene");
    EXPECT_EQ(run.engine().time().timeScale, 1);
    EXPECT_EQ(run.engine().audio().masterVolume, 1) << "the sound is on in the profile";
  }
}

TEST(TimeScale, ARampLockoutEndingUnderADialogLeavesTheGameSlowed) {
  struct Case {
    const char* name;
    std::function<void(LevelRun&)> dialog;
  } cases[] = {{"pause menu", pauseGame}, {"revive dialog", offerRevive}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LevelRun run(true);
    run.enter(GAME_MODES::LEVEL, 1);  // the runner drives onto the stunt ramp
    RampController* ramp = run.engine().findObjectOfType<RampController>();
    ASSERT_NE(ramp, nullptr);
    ASSERT_TRUE(run.until([&] { return ramp->isCameraSwitched; }, 40)) << "the car reached the ramp";
    c.dialog(run);
    const float clock = run.timer()->time;
    realSeconds(run, 2100);  // past the two seconds of game time the lockout lasts
    ASSERT_FALSE(ramp->isCameraSwitched) << "the lockout is over";
    EXPECT_FLOAT_EQ(run.engine().time().timeScale, kDialogTimeScale);
    EXPECT_EQ(run.engine().audio().masterVolume, 0);
    realSeconds(run, 30);
    EXPECT_LT(run.timer()->time - clock, 2.2f) << "the mission's clock did not run behind the dialog";
  }
}
