// One game per data directory: a second game, and the profile tool writing
// there, stop while a game holds the directory; temporaries are cleaned only
// by the holder.
#include <gtest/gtest.h>

#include <optional>

#include "engine/services/dir_lock.h"
#include "tests/app/korvath_run.h"

namespace app_test {
namespace {

TEST(DataDirectoryLock, ASecondGameAndTheProfileToolStopWhileAGameHoldsTheDirectory) {
  kv::test::TempDir data;
  ASSERT_EQ(runKorvath("--headless --seconds 0.1 --data-dir '" + data.path() + "'").status, 0);
  const ProgramRun shown = runProfileTool("show '" + data.file("GameState.Gd") + "'");
  ASSERT_EQ(shown.status, 0) << shown.err;
  put(data.file("profile.json"), shown.out);
  // A save in progress of the game holding the directory.
  const std::string temporary = data.file("GameState.Gd.tmp-a1B2c3");
  put(temporary, "half a save");

  std::optional<kv::DirectoryLock> running(std::in_place, data.path());
  const ProgramRun second = runKorvath("--headless --seconds 1 --data-dir '" + data.path() + "'");
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find("korvath: Another Korvath game is using the data directory " + data.path()),
            std::string::npos)
      << second.err;
  const ProgramRun tool = runProfileTool("write '" + data.file("GameState.Gd") + "'", data.file("profile.json"));
  EXPECT_EQ(tool.status, 1);
  EXPECT_NE(tool.err.find("Another Korvath game"), std::string::npos) << tool.err;
  EXPECT_TRUE(fs::exists(temporary));  // neither touched the other game's save

  running.reset();
  const ProgramRun written = runProfileTool("write '" + data.file("GameState.Gd") + "'", data.file("profile.json"));
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_FALSE(fs::exists(temporary));  // the tool, now the holder, cleans up as a load does
}

}  // namespace
}  // namespace app_test
