// A run of the game and the files of its data directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "content/session.h"
#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> filesBelow(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) names.insert(fs::relative(e.path(), dir).string());
  return names;
}

void put(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << text;
}

TEST(GameSession, AnyRunRemovesWhatKilledSavesLeftOfEveryFileItKeeps) {
  kv::test::TempDir dir;
  for (const char* left : {"GameState.Gd.tmp-a1B2c3", "Promodata.Gd.tmp-zz9911", "prefs.json.tmp-qwerty",
                           "replays/attempt-000003.kvr.tmp-abc123", "replays/ghost-career-2.kvr.tmp-Q1w2E3",
                           "analytics-queue/acked.tmp-xyz789"})
    put(dir.file(left), "half a save");
  // Not temporaries of the game's files: another program's, a name of another
  // shape, and a finished replay.
  const std::set<std::string> kept = {"notes.txt.tmp-abcdef", "GameState.Gd.tmp-toolong1", "GameState.Gd.tmp-ab_c12",
                                      "replays/attempt-000003.kvr"};
  for (const std::string& name : kept) put(dir.file(name), "keep");

  content::SessionOptions o;
  o.dataDir = dir.path();
  o.logToStderr = false;
  {
    content::GameSession session(o);  // holds the lock; loads nothing yet
    std::set<std::string> now = filesBelow(dir.path());
    for (const char* own : {"korvath.lock", "korvath.log"}) now.erase(own);
    EXPECT_EQ(now, kept);
  }
}

}  // namespace
