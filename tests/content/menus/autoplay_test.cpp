// The --autoplay demo, as a whole session on the virtual clock.
#include "content/drivers/autoplay_driver.h"

#include <gtest/gtest.h>

#include "content/session.h"
#include "game/state/player_data_controller.h"
#include "tests/content/menus/menu_world.h"

// Runs the autoplay driver in two settings: inside a full GameSession, which must win level 1
// through the menus and come back to the level grid, and alone against a boot scene that leads
// nowhere. Time passes only as frames are stepped, so minutes of play need no waiting. The first
// run is judged by its exit code, its JSON result line, the order of its log lines and the profile
// it leaves; the second by its exit code and the log naming the step that stalled.
TEST(Autoplay, PlaysLevelOneThroughTheMenusAndReturnsToTheGridWithLevelTwoOpen) {
  menutest::resetMenuStatics();
  kv::test::TempDir dir;
  content::SessionOptions options;
  options.dataDir = dir.path();
  options.seed = 7;
  options.autoplay = true;
  options.logToStderr = false;
  content::GameSession session(options);
  // Attached before start(), so that the earliest scene lines are caught too.
  kv::LogCapture logs(session.log());
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(session.hasDriver());
  // At most 36000 frames, ten minutes of game time, so a stuck run ends at the assertion below.
  for (int i = 0; i < 60 * 600 && !session.finished(); ++i) session.frame(1.0 / 60);
  ASSERT_TRUE(session.finished());
  EXPECT_EQ(session.exitCode(), 0);

  const std::string line = session.resultLine();
  // Searching from position 0 backwards can match at the start alone, which makes this a prefix
  // check; the number of stars is left open.
  EXPECT_EQ(line.rfind(R"({"mode": "LEVEL", "level": 1, "result": "Won", "stars": )", 0), 0u) << line;
  for (const char* key : {R"("time": )", R"("gold": )", R"("cash": )", R"("xp": )"})
    EXPECT_NE(line.find(key), std::string::npos) << line;

  // The way it went, in order.
  const char* expected[] = {
      "Autoplay: scene 'Boot' loaded",         "Autoplay: scene 'UIScene' loaded",
      "Autoplay: screen MAIN_MENU",            "Autoplay: screen MODE_SELCT_MENU",
      "Autoplay: screen ENVIORNMENT_SELECTION", "Autoplay: screen VEHICLE_MENU",
      "Autoplay: popup LOADING",               "Autoplay: scene 'MegaRamp_City' loaded",
      "Autoplay: the level ended",             "Autoplay: pressed the next-level control",
      "Autoplay: scene 'UIScene' loaded",      "Autoplay: back on the level grid with level 2 open",
  };
  const auto records = logs.records();
  std::size_t at = 0;
  // The index moves only forward and steps past each match, so the second 'UIScene' entry needs a
  // later record than the first. Other records may lie between. After one miss, the entries that
  // follow fail as well.
  for (const char* want : expected) {
    while (at < records.size() && records[at].message.find(want) == std::string::npos) ++at;
    EXPECT_LT(at, records.size()) << "missing, or out of order: " << want;
    ++at;
  }
  ASSERT_TRUE(PlayerDataController::Instance);
  const auto& p = PlayerDataController::Instance->playerData;
  EXPECT_EQ(p.LastUnlockedLevel, 2);
  EXPECT_EQ(p.currentSelectLevel, 2);
  EXPECT_GE(p.StarsList.at(0), 1);
}

TEST(Autoplay, AStepThatNeverComesFailsTheRunWithItsName) {
  menutest::resetMenuStatics();
  kv::test::TestWorld w;
  // A boot scene that never leads to the menus.
  w->registerScene("Boot", [](kv::Engine& e) { e.createObject("Nothing"); });
  content::AutoplayDriver driver;
  driver.begin(w.engine());
  for (int i = 0; i < 60 * 40 && !driver.finished(); ++i) {
    // There is no session here, so the test steps the world and then the driver itself.
    w.frames(1);
    driver.frame(w.engine());
  }
  EXPECT_TRUE(driver.finished());
  EXPECT_EQ(driver.exitCode(), 1);
  EXPECT_TRUE(w.logs().contains("Autoplay: the main menu did not come within 30 seconds"));
}
