// A player with only the keyboard, a human's reaction time and only what the
// frame shows (the arrow, the gates in view, the ground ahead) wins the first
// five career levels within their time budgets, on the courses as shipped.
#include <gtest/gtest.h>

#include "tests/content/level/key_driver.h"
#include "tests/content/level/level_run.h"

namespace {

struct KeyRun {
  bool won = false;
  int stars = 0;
  float seconds = 0;
  int changes = 0, resets = 0, byGate = 0, byArrow = 0;
};

KeyRun driveByKeys(int levelNumber) {
  const content::level::LevelScene content = content::loadLevelContent();
  const content::level::Course& course = content.career.at(static_cast<std::size_t>(levelNumber - 1));
  level_test::LevelRun run;
  run.enter(GAME_MODES::LEVEL, levelNumber, /*autopilot=*/false);
  level_test::KeyDriver driver;
  const bool ended = run.until(
      [&] {
        driver.frame(run.engine());
        return run.resultShown();
      },
      course.time + 30);
  KeyRun r;
  r.won = ended && MConstants::isPlayerWin;
  if (Timer* t = run.timer()) {
    r.stars = r.won ? t->getStars() : 0;
    r.seconds = t->time;
  }
  r.changes = driver.keyChanges();
  r.resets = driver.resets();
  r.byGate = driver.byGate();
  r.byArrow = driver.byArrow();
  return r;
}

}  // namespace

TEST(KeyDriver, WinsCareerLevelsOneToFiveWithinTheirBudgets) {
  int byArrow = 0;
  for (int level = 1; level <= 5; ++level) {
    const KeyRun r = driveByKeys(level);
    EXPECT_TRUE(r.won) << "career " << level;
    EXPECT_GE(r.stars, 1) << "career " << level;
    EXPECT_GT(r.changes, 20) << "career " << level << ": it drove by pressing keys";
    EXPECT_GT(r.byGate, 0) << "career " << level << ": it saw gates";
    byArrow += r.byArrow;
    std::printf("career %d: %s, %d stars, %.1f s, %d key changes, %d resets, steered by a seen gate %d frames, by the "
                "arrow %d\n",
                level, r.won ? "won" : "lost", r.stars, r.seconds, r.changes, r.resets, r.byGate, r.byArrow);
  }
  EXPECT_GT(byArrow, 0) << "where no gate was in view it followed the arrow";
}
