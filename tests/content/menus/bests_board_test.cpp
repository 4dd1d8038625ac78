// The board of the player's own bests behind the leaderboard control.
#include <gtest/gtest.h>

#include "engine/services/analytics_service.h"
#include "engine/services/data_dir.h"
#include "engine/services/services.h"
#include "game/menus/bests_board.h"
#include "game/replay/replay_library.h"
#include "tests/content/menus/menu_world.h"

using menutest::MenuWorld;

namespace {

// Ends in a slash, so a row or control name can be added directly.
const std::string kBoard = "PopupCanvas/BestsBoard/Frame/Card/";

// The smallest replay these tests need: one input entry with a count of 3, matching header.steps,
// and a single pose.
replay::Replay ghost(GAME_MODES mode, int level, float clock, int stars) {
  replay::Replay r;
  r.header.gameVersion = "1.0.0";
  r.header.mode = mode;
  r.header.level = level;
  r.header.outcome = replay::Outcome::Won;
  r.header.clock = r.header.driven = clock;
  r.header.stars = stars;
  r.header.recordedAt = 1798156800;  // 2026-12-25 00:00 UTC
  r.header.steps = 3;
  r.inputs = {{replay::StepInput{}, 3}};
  r.poses = {replay::Pose{}};
  return r;
}

}  // namespace

TEST(BestsBoard, TheLeaderboardControlSendsItsEventAndListsTheGhosts) {
  MenuWorld m;
  m.boot();
  const std::string folder = m.w->services().dataDirectory->file("replays");
  {
    replay::ReplayLibrary library(folder, m.w.log());
    // Mega is saved before career, so the order checked below has to come from the board's sorting
    // and not from the order of saving.
    library.save(ghost(GAME_MODES::MEGA, 2, 71.25f, 1));
    library.save(ghost(GAME_MODES::LEVEL, 1, 23.46f, 2));
  }
  m.enterMenus();
  std::vector<std::string> events;
  // The observer is there only for the one press, so events from booting and entering the menus
  // stay out of the list. It writes to a local vector and must be removed before that goes away.
  const int token = m.w->services().analytics->addObserver([&](const kv::AnalyticsEvent& e) { events.push_back(e.name); });
  ASSERT_TRUE(m.press("MenuCanvas/MainMenu/Leaderboard"));
  m.w->services().analytics->removeObserver(token);
  EXPECT_EQ(events, std::vector<std::string>{"Leaderboard"});

  ASSERT_TRUE(m.ui.isActive("PopupCanvas/BestsBoard"));
  EXPECT_FALSE(m.ui.isActive(kBoard + "Empty"));
  // Career first, then mega, each by level.
  EXPECT_EQ(m.ui.text(kBoard + "Row01/Level"), "Career 1");
  // Times are cut to a tenth, not rounded: 23.46 shows 23.4s, and 71.25 is one minute and 11.25
  // seconds, shown as 1:11.2.
  EXPECT_EQ(m.ui.text(kBoard + "Row01/Best"), "23.4s");
  EXPECT_EQ(m.ui.text(kBoard + "Row01/Stars"), "\u2605\u2605\u2606");
  EXPECT_EQ(m.ui.text(kBoard + "Row01/Date"), "2026-12-25");
  EXPECT_EQ(m.ui.text(kBoard + "Row02/Level"), "Mega 2");
  EXPECT_EQ(m.ui.text(kBoard + "Row02/Best"), "1:11.2");
  EXPECT_FALSE(m.ui.isActive(kBoard + "Row03"));

  // Watch hands the row's ghost to the session to play back.
  BestsBoard::watchRequest.clear();
  // watchRequest is static and outlives the world, so it is cleared before the press, to prove the
  // press set it, and again afterwards for later tests.
  ASSERT_TRUE(m.press(kBoard + "Row02/Watch"));
  EXPECT_EQ(BestsBoard::watchRequest, replay::ReplayLibrary(folder, m.w.log()).ghostPath(GAME_MODES::MEGA, 2));
  BestsBoard::watchRequest.clear();

  ASSERT_TRUE(m.press(kBoard + "Close"));
  EXPECT_FALSE(m.ui.isActive("PopupCanvas/BestsBoard"));
}

TEST(BestsBoard, WithoutGhostsItSaysHowToGetOne) {
  MenuWorld m;
  m.bootIntoMenus();
  ASSERT_TRUE(m.press("MenuCanvas/MainMenu/Leaderboard"));
  // The reverse of the filled board, where this label is hidden and the rows are shown.
  EXPECT_TRUE(m.ui.isActive(kBoard + "Empty"));
  EXPECT_FALSE(m.ui.isActive(kBoard + "Row01"));
}
