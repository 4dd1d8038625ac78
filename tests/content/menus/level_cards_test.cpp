// The level grid's cards: the player's best from the level's ghost and what
// each star takes, by the level clock's rule, before the level starts.
#include <gtest/gtest.h>

#include <cmath>

#include "content/content_cache.h"
#include "engine/services/data_dir.h"
#include "engine/services/services.h"
#include "game/menus/level_selection_menu_manager.h"
#include "game/play/timer.h"
#include "game/replay/replay_library.h"
#include "tests/content/menus/menu_world.h"

using menutest::MenuWorld;

namespace {

// Takes health and the survival flag as well as the clock, because a survival card shows its best
// as health and a timed card as time.
replay::Replay ghost(GAME_MODES mode, int level, float clock, float health, bool survival) {
  replay::Replay r;
  r.header.gameVersion = "1.0.0";
  r.header.mode = mode;
  r.header.level = level;
  r.header.outcome = replay::Outcome::Won;
  r.header.clock = r.header.driven = clock;
  r.header.health = health;
  r.header.survival = survival;
  r.header.steps = 3;
  r.inputs = {{replay::StepInput{}, 3}};
  r.poses = {replay::Pose{}};
  return r;
}

}  // namespace

TEST(LevelCards, ShowTheBestFromTheGhostAndWhatEachStarTakes) {
  MenuWorld m;
  m.boot();
  const auto& career = content::contentCache(m.w.engine()).levels().career;
  // Level numbers start at 1, so index i becomes i + 1 and 0 means none found yet, which also
  // keeps the loop running. The check for more than 1 fails if there is no survival mission, and
  // keeps it apart from level 1, which gets a timed ghost of its own.
  int survival = 0;  // the first survival mission's number
  for (std::size_t i = 0; i < career.size() && !survival; ++i)
    if (career[i].mission == content::level::Mission::Survival) survival = static_cast<int>(i) + 1;
  ASSERT_GT(survival, 1);
  m.profile().LastUnlockedLevel = survival;
  {
    replay::ReplayLibrary library(m.w->services().dataDirectory->file("replays"), m.w.log());
    library.save(ghost(GAME_MODES::LEVEL, 1, 23.46f, 80, false));
    // The clock is the course's full time, yet the card has to show the health left, 57.5 cut to
    // 57%.
    library.save(ghost(GAME_MODES::LEVEL, survival, career[survival - 1].time, 57.5f, true));
  }
  m.enterMenus();
  m.press("MenuCanvas/MainMenu/Play");
  m.press("MenuCanvas/ModeSelection/Career");
  ASSERT_EQ(m.ui.screen(), MenuNames::ENVIORNMENT_SELECTION);

  const std::string grid = "MenuCanvas/LevelSelection/CareerGrid/";
  auto card = [&](int level) {
    return grid + "Level" + (level < 10 ? "0" : "") + std::to_string(level) + "/";
  };
  EXPECT_EQ(m.ui.text(card(1) + "Best"), "Best 23.4s");
  EXPECT_EQ(m.ui.text(card(2) + "Best"), "");  // no ghost yet
  EXPECT_EQ(m.ui.text(card(survival) + "Best"), "Best 57%");

  // A timed course: the budget for one star; for two and three the slowest
  // shown time the clock still rates so, and the next tenth rates lower.
  const content::level::Course& first = career[0];
  ASSERT_EQ(first.mission, content::level::Mission::Timed);
  EXPECT_EQ(m.ui.text(card(1) + "StarTimes/Star1"), cardTime(first.time));
  for (int stars : {2, 3}) {
    const float t = Timer::starTime(first.time, stars);
    EXPECT_EQ(m.ui.text(card(1) + "StarTimes/Star" + std::to_string(stars)), cardTime(t));
    EXPECT_EQ(Timer::starsForTime(first.time, t), stars);
    // Works in whole tenths to shed float error: a t of 30.2 becomes 302, then 303, then 30.3,
    // which must rate fewer stars.
    EXPECT_LT(Timer::starsForTime(first.time, static_cast<float>(std::lround(t * 10) + 1) / 10.0f), stars);
  }
  const auto& health = *career[survival - 1].healthStars;
  EXPECT_EQ(m.ui.text(card(survival) + "StarTimes/Star1"), "any");
  // Thresholds are rounded up while the best is cut down. A limit of 57.5 would read 58%, so a
  // card does not promise a star for a health just short of it.
  EXPECT_EQ(m.ui.text(card(survival) + "StarTimes/Star2"), std::to_string(static_cast<int>(std::ceil(health.two))) + "%");
  EXPECT_EQ(m.ui.text(card(survival) + "StarTimes/Star3"), std::to_string(static_cast<int>(std::ceil(health.three))) + "%");
}

TEST(LevelCards, CardTimesAreShortWithATenthWhenThereIsOne) {
  // Tenths are cut, so 59.99 stays 59.9s and does not roll over to 1:00. As a float 11.9 lies
  // slightly below its decimal value and must still show 11.9s. From a minute on, seconds take two
  // digits, as in 1:03.7; whole values drop the tenth, and a negative time shows 0s.
  struct Case {
    float seconds;
    const char* text;
  } cases[] = {{42, "42s"}, {11.9f, "11.9s"}, {14.45f, "14.4s"}, {59.99f, "59.9s"}, {60, "1:00"}, {63.75f, "1:03.7"}, {600, "10:00"}, {-1, "0s"}};
  for (const auto& c : cases) EXPECT_EQ(cardTime(c.seconds), c.text) << c.seconds;
}
