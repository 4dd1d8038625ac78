// The ring race of career 10 in the real level scene: a lap counts only when
// it was driven through every sector gate, and a reset never puts the car
// ahead of the last gate it passed.
#include <gtest/gtest.h>

#include "tests/content/level/level_run.h"
#include "tests/support/ui_driver.h"

using level_test::LevelRun;

namespace {

kv::Vec3 carAt(LevelRun& run) { return run.player()->transform().position(); }

void tapResetPrompt(LevelRun& run) {
  ASSERT_TRUE(kv::test::UiDriver(run.engine()).press("HUD/ResetPrompt"));
  run.frame();
}

}  // namespace

// Reset, then 60 m straight on: on the start straight that used to pass the
// checker, the line and the counter, and two of them "won" the race.
TEST(LapRaceCourse, ResetsDoNotCountLapsThatWereNotDriven) {
  LevelRun run;
  run.enter(GAME_MODES::LEVEL, 10, false);
  ASSERT_TRUE(run.until([] { return MConstants::isGameStarted; }, 20));
  run.steer({{{0, 0, 30}, 15, 0}});
  ASSERT_TRUE(run.until([&] { return run.levels()->PlayerLaps == 1; }, 15)) << "the start crossing";
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    tapResetPrompt(run);
    const kv::Vec3 from = carAt(run);
    EXPECT_GT(from.z, 0) << "the reset keeps the car past the line it crossed";
    run.steer({{from + run.player()->transform().forward() * 60, 20, 0}});
    run.seconds(8);
  }
  EXPECT_EQ(run.levels()->PlayerLaps, 1);
  EXPECT_FALSE(MConstants::isGameOver);
  EXPECT_FALSE(run.resultShown());
}

TEST(LapRaceCourse, AResetReturnsToTheLastSectorGatePassed) {
  LevelRun run;
  run.enter(GAME_MODES::LEVEL, 10);  // the runner drives the racing line
  // Past the gate half way down the far straight (x 90, z 0), before the ramp.
  ASSERT_TRUE(run.until([&] { return run.player() && carAt(run).x > 85 && carAt(run).z < -8; }, 80));
  tapResetPrompt(run);
  EXPECT_LT(distance(carAt(run), kv::Vec3{90, 3, 0}), 0.1f) << "at the gate, 3 above the road";
  EXPECT_GT(dot(run.player()->transform().forward(), kv::Vec3{0, 0, -1}), 0.99f) << "facing along the lap";
  // The honest race still ends on its last lap.
  ASSERT_TRUE(run.until([] { return MConstants::isGameOver; }, 200));
  EXPECT_EQ(run.levels()->PlayerLaps, 3);
  EXPECT_TRUE(MConstants::isPlayerWin);
}
