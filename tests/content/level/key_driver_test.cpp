// A player with only the keyboard and a human's reaction time wins the first
// five career levels within their time budgets, on the courses as shipped.
#include <gtest/gtest.h>

#include "tests/content/level/key_driver.h"
#include "tests/content/level/level_run.h"

namespace {

// Outcome of one level. The defaults describe a loss, so a run that times out reports no win and
// no stars.
struct KeyRun {
  bool won = false;
  int stars = 0;
  float seconds = 0;
  int changes = 0, resets = 0;
};

KeyRun driveByKeys(int levelNumber) {
  const content::level::LevelScene content = content::loadLevelContent();
  // Levels count from 1 and the career list from 0.
  const content::level::Course& course = content.career.at(static_cast<std::size_t>(levelNumber - 1));
  level_test::LevelRun run;
  run.enter(GAME_MODES::LEVEL, levelNumber, /*autopilot=*/false);
  level_test::KeyDriver driver(course);
  // Driving inside the condition gives the driver its turn after the engine's frame, as it
  // requires. The limit is the course's budget plus 30 s for the countdown and the ending.
  const bool ended = run.until(
      [&] {
        driver.frame(run.engine());
        return run.resultShown();
      },
      course.time + 30);
  KeyRun r;
  // The win flag alone is not enough, since a course can raise it before the attempt is over.
  r.won = ended && MConstants::isPlayerWin;
  if (Timer* t = run.timer()) {
    r.stars = r.won ? t->getStars() : 0;
    r.seconds = t->time;
  }
  r.changes = driver.keyChanges();
  r.resets = driver.resets();
  return r;
}

}  // namespace

TEST(KeyDriver, WinsCareerLevelsOneToFiveWithinTheirBudgets) {
  for (int level = 1; level <= 5; ++level) {
    const KeyRun r = driveByKeys(level);
    EXPECT_TRUE(r.won) << "career " << level;
    EXPECT_GE(r.stars, 1) << "career " << level;
    // Guards against a win that came without real steering.
    EXPECT_GT(r.changes, 20) << "career " << level << ": it drove by pressing keys";
    std::printf("career %d: %s, %d stars, %.1f s, %d key changes, %d resets\n", level, r.won ? "won" : "lost",
                r.stars, r.seconds, r.changes, r.resets);
  }
}
