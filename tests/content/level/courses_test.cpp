// The autopilot drives every shipped course to the end, as the --play runner
// does: timed missions within their budget, the first career levels with
// three stars.
#include <gtest/gtest.h>

#include "tests/content/level/level_run.h"

using level_test::LevelRun;

namespace {

// The defaults describe a run that never reached its result.
struct Outcome {
  bool shown = false, won = false;
  float time = 0;
  int stars = 0;
};

// Each call builds a new LevelRun with the autopilot on. `won` comes from a static member, so it
// is copied out before another run can change it.
Outcome drive(GAME_MODES mode, int level, int vehicle = 1) {
  LevelRun run;
  run.enter(mode, level, true, vehicle);
  Outcome o;
  // False if the result screen has not appeared by the limit of 400, so a stuck car fails the test
  // instead of hanging it.
  o.shown = run.until([&] { return run.resultShown(); }, 400);
  o.won = MConstants::isPlayerWin;
  o.time = run.timer()->time;
  o.stars = run.timer()->getStars();
  return o;
}

}  // namespace

TEST(Courses, EveryCareerLevelIsCompletedWithinItsBudget) {
  const auto content = content::loadLevelContent();
  for (int n = 1; n <= static_cast<int>(content.career.size()); ++n) {
    // Levels count from 1 but the vector from 0, so level 1 is career[0].
    const auto& course = content.career[static_cast<std::size_t>(n - 1)];
    const Outcome o = drive(GAME_MODES::LEVEL, n);
    // Without a result screen the other values mean nothing, so the test stops here.
    ASSERT_TRUE(o.shown) << course.name;
    EXPECT_TRUE(o.won) << course.name;
    if (course.mission == content::level::Mission::Timed) {
      EXPECT_LT(o.time, course.time) << course.name;
    }
    if (n <= 5) {
      EXPECT_EQ(o.stars, 3) << course.name;
    }
  }
}

TEST(Courses, EveryMegaLevelIsCompleted) {
  const auto content = content::loadLevelContent();
  for (int n = 1; n <= static_cast<int>(content.mega.size()); ++n) {
    const Outcome o = drive(GAME_MODES::MEGA, n);
    ASSERT_TRUE(o.shown) << content.mega[static_cast<std::size_t>(n - 1)].name;
    EXPECT_TRUE(o.won) << content.mega[static_cast<std::size_t>(n - 1)].name;
  }
}

TEST(Courses, FreeDriveEndsInItsFlags) {
  const Outcome o = drive(GAME_MODES::FREE, 8);
  ASSERT_TRUE(o.shown);
  EXPECT_TRUE(o.won);
}

TEST(Courses, EveryVehicleCompletesTheFirstLevels) {
  // Starts at 2 because drive() uses vehicle 1 by default, and the career test has already covered
  // these levels with it.
  for (int vehicle = 2; vehicle <= 5; ++vehicle)
    for (int n : {1, 3, 5}) {
      const Outcome o = drive(GAME_MODES::LEVEL, n, vehicle);
      EXPECT_TRUE(o.shown && o.won) << "vehicle " << vehicle << ", level " << n;
    }
}
