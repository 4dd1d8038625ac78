// The whole way of a new best: the built game plays a level headless with a
// world board set, its upload goes to a korvath-collector program over a
// real ClickHouse server, the collector's workers rerun it, and the board's
// top list shows the player's name and the time driven.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "collector/limited_process.h"
#include "engine/services/files.h"
#include "game/replay/replay_file.h"
#include "tests/collector/collector_fixture.h"

namespace {

using namespace testing_collector;
using nlohmann::json;

TEST(GameUpload, AHeadlessGamePlaysUploadsAndTheBoardShowsItsTime) {
  SKIP_WITHOUT_CLICKHOUSE();
  ClickHouseServer& store = sharedStore();
  ScratchDir dir("game-upload");
  CollectorProcess collector({"--port", "0", "--clickhouse", store.url(), "--database", testDatabase(),
                              "--rerun-game", builtProgram("korvath"), "--rerun-workers", "1"},
                             dir.path() + "/collector.log");
  collector.start();

  const std::string data = dir.path() + "/data";
  ASSERT_TRUE(kv::makeDirectories(data));
  ASSERT_TRUE(kv::writeFileAtomically(data + "/prefs.json", R"({"PlayerName": "Ace"})"));
  collector::ProcessLimits limits;
  limits.wallSeconds = 240;
  const auto run = collector::runLimited({builtProgram("korvath"), "--headless", "--play", "career:1", "--data-dir",
                                          data, "--world-board", collector.url()},
                                         {"PATH=/usr/bin:/bin", "TMPDIR=" + dir.path(), "HOME=" + dir.path()},
                                         dir.path(), limits);
  ASSERT_EQ(run.end, collector::ProcessRun::End::Exited) << run.errorTail;
  ASSERT_EQ(run.exitCode, 0) << run.errorTail;
  EXPECT_NE(run.errorTail.find("World board: career-1.kvr accepted"), std::string::npos) << run.errorTail;
  // Sent before the run ended: nothing waits.
  EXPECT_TRUE(std::filesystem::is_empty(data + "/board-uploads"));

  replay::Replay ghost;
  ASSERT_TRUE(replay::readReplayFile(data + "/replays/ghost-career-1.kvr", ghost));
  std::string prefs;
  ASSERT_TRUE(kv::readWholeFile(data + "/prefs.json", prefs));
  const std::string installation = json::parse(prefs).value("InstallationId", "");
  ASSERT_EQ(installation.size(), 32u);

  httplib::Client client("127.0.0.1", collector.port());
  auto top = client.Get("/board/top?mode=career&level=1&installation=" + installation);
  ASSERT_TRUE(top);
  ASSERT_EQ(top->status, 200) << top->body;
  const json entries = json::parse(top->body)["entries"];
  ASSERT_EQ(entries.size(), 1u) << top->body;
  EXPECT_EQ(entries[0]["rank"], 1);
  EXPECT_EQ(entries[0]["name"], "Ace");
  EXPECT_TRUE(entries[0]["mine"].get<bool>());
  EXPECT_NEAR(entries[0]["time"].get<double>(), ghost.header.driven, 0.0005);
}

}  // namespace
