// The game's WORLD view against the real board: korvath-collector over
// ClickHouse with its pool of rerun workers takes an attempt the built game
// drove headless, and the board of bests in the menus shows it, downloads its
// ghost for WATCH and races it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "collector/limited_process.h"
#include "engine/services/data_dir.h"
#include "engine/services/prefs.h"
#include "engine/services/services.h"
#include "engine/services/sha256.h"
#include "game/menus/bests_board.h"
#include "game/replay/replay_file.h"
#include "game/replay/world_ghosts.h"
#include "tests/collector/collector_fixture.h"
#include "tests/content/menus/menu_world.h"

namespace {

using namespace testing_collector;

const std::string kBoard = "PopupCanvas/BestsBoard/Frame/Card/";
const std::string kWorld = kBoard + "WorldView/";
// Sent as the uploader's installation and also set as the game's own InstallationId, which is why
// the row is expected to read "Ace (you)".
const std::string kMe = "0123456789abcdef0123456789abcdef";

// A file that cannot be opened gives an empty string and no error.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(WorldView, AVerifiedUploadShowsInTheGamesWorldViewAndItsGhostIsWatchedAndRaced) {
  SKIP_WITHOUT_CLICKHOUSE();
  ScratchDir dir("world-view");
  const std::string file = dir.path() + "/attempt.kvr";
  collector::ProcessLimits limits;
  limits.wallSeconds = 120;
  // The built game plays career level 1 in a process of its own, with a time limit and a small
  // explicit environment, and writes its attempt to the file. Those bytes are what every later
  // step compares against.
  const auto played = collector::runLimited({builtProgram("korvath"), "--headless", "--log-level", "error", "--play",
                                             "career:1", "--unlock", "--record", file, "--data-dir", dir.path() + "/player"},
                                            {"PATH=/usr/bin:/bin", "TMPDIR=" + dir.path(), "HOME=" + dir.path()},
                                            dir.path(), limits);
  ASSERT_EQ(played.end, collector::ProcessRun::End::Exited) << played.errorTail;
  ASSERT_EQ(played.exitCode, 0) << played.errorTail;
  const std::string bytes = readAll(file);
  replay::Replay attempt;
  std::string error;
  // Decoded here for the driven time in its header, which the board's row must show later on.
  ASSERT_TRUE(replay::decode(bytes, attempt, error)) << error;

  ClickHouseServer& store = sharedStore();
  CollectorProcess board({"--port", "0", "--clickhouse", store.url(), "--database", "t_world_view", "--rerun-workers",
                          "1", "--sql-dir", sourceDir() + "/collector"},
                         dir.path() + "/collector.log");
  // A failed start is caught so that the collector's log goes into the test's message; otherwise
  // the exception's text would be all there is.
  try {
    board.start();
  } catch (const std::exception& e) {
    FAIL() << e.what() << "\n" << readAll(dir.path() + "/collector.log");
  }
  httplib::Client client("127.0.0.1", board.port());
  client.set_read_timeout(std::chrono::seconds(120));
  auto sent = client.Post("/board/attempts?installation=" + kMe + "&name=Ace", bytes, "application/octet-stream");
  ASSERT_TRUE(sent);
  ASSERT_EQ(sent->status, 200) << sent->body;
  const nlohmann::json accepted = nlohmann::json::parse(sent->body);
  // The attempt's id is the SHA-256 of the uploaded bytes. The same hash gives the path of the
  // downloaded ghost and the id of the race ghost further down.
  EXPECT_EQ(accepted["id"], kv::sha256Hex(bytes));

  // The player's game, on the board.
  menutest::MenuWorld m;
  m.boot();
  // The board's URL and the installation id are set after boot, which is when the services can be
  // reached, and before the menus are entered.
  m.w->services().worldBoard = board.url();
  m.w->services().prefs->SetString("InstallationId", kMe);
  m.enterMenus();
  ASSERT_TRUE(m.press("MenuCanvas/MainMenu/Leaderboard"));
  ASSERT_TRUE(m.press(kBoard + "World"));
  auto* shown = m.ui.object("PopupCanvas/BestsBoard")->GetComponent<BestsBoard>();
  // Runs frames until the condition holds, up to 5000 of them. The 2 ms sleeps give the work
  // outside the frame loop real time, at least 10 s in all, and the final done() makes a timeout
  // come back as false.
  auto settle = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 5000 && !done(); ++i) {
      m.w.frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  };
  // Waits for any state but Loading, so that a failed fetch ends the wait at once and the next
  // check can print the status text.
  ASSERT_TRUE(settle([&] { return shown->worldState() != BestsBoard::WorldState::Loading; }));
  ASSERT_EQ(shown->worldState(), BestsBoard::WorldState::Shown) << m.ui.text(kWorld + "Status");
  EXPECT_EQ(m.ui.text(kWorld + "Level"), "Career 1");
  EXPECT_EQ(m.ui.text(kWorld + "Row01/Rank"), "1");
  EXPECT_EQ(m.ui.text(kWorld + "Row01/Name"), "Ace (you)");
  EXPECT_EQ(m.ui.text(kWorld + "Row01/Time"), worldTime(attempt.header.driven)) << "the time the rerun computed";
  EXPECT_FALSE(m.ui.isActive(kWorld + "Row02"));

  // WATCH: the very file that was sent, downloaded and kept.
  BestsBoard::watchRequest.clear();
  ASSERT_TRUE(m.press(kWorld + "Row01/Watch"));
  ASSERT_TRUE(settle([&] { return !BestsBoard::watchRequest.empty(); })) << m.ui.text(kWorld + "Note");
  // A second WorldGhosts over the same folder works out where the file with this hash belongs, so
  // the expected path is not spelled out in the test.
  const std::string kept = replay::WorldGhosts(m.w->services().dataDirectory->file("world-ghosts"), m.w.log())
                               .path(kv::sha256Hex(bytes));
  EXPECT_EQ(BestsBoard::watchRequest, kept);
  EXPECT_EQ(readAll(kept), bytes);
  // The request is static and would outlast this step, so it is emptied before the race begins.
  BestsBoard::watchRequest.clear();

  // RACE: chosen for career 1, which starts.
  ASSERT_TRUE(m.press(kWorld + "Row01/Race"));
  ASSERT_TRUE(settle([&] { return m.w->activeSceneName() == "MegaRamp_City"; }));
  // The choice is read back from the prefs under the mode and level, which is where the race
  // button must have left it.
  const auto chosen = replay::chosenRaceGhost(*m.w->services().prefs, GAME_MODES::LEVEL, 1);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->id, kv::sha256Hex(bytes));
  EXPECT_EQ(chosen->name, "Ace");
}

}  // namespace
