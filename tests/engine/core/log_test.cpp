/*
 * Sends a directory name full of control characters through the log and checks that they come out
 * as visible escapes. DataDirectory gets the name from the lookup function passed to it and logs
 * the path; the result is then read back from both the log file and the capture.
 */
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/services/data_dir.h"
#include "tests/engine/services/service_test_support.h"

namespace kv {
namespace {

TEST(Log, TextFromOutsideCannotForgeALineOrReachTheTerminal) {
  test::ScratchDir scratch;
  // A data directory named by a hostile XDG_DATA_HOME, logged as the game logs it.
  const std::string hostile = scratch.path() + "/x\n[error] forged\r\x1b[2J\tend";
  Log log;
  log.setStderr(false);
  ASSERT_TRUE(log.openFile(scratch.file("korvath.log")));
  LogCapture capture(log);
  DataDirectory dir("", log, [&](const std::string& name) -> std::optional<std::string> {
    if (name == "XDG_DATA_HOME") return hostile;
    return std::nullopt;
  });
  // Closed before reading, so that the whole text is in the file.
  log.closeFile();

  std::ifstream in(scratch.file("korvath.log"));
  std::stringstream text;
  text << in.rdbuf();
  const std::string expected =
      "[info] Data directory: " + scratch.path() + "/x\\n[error] forged\\r\\x1b[2J\\tend/korvath\n";
  EXPECT_EQ(text.str(), expected);
  ASSERT_EQ(capture.records().size(), 1u);
  EXPECT_EQ(capture.records()[0].message.find('\n'), std::string::npos);
  EXPECT_EQ(escapeControlCharacters("caf\xc3\xa9 \x7f"), "caf\xc3\xa9 \\x7f");  // UTF-8 passes, DEL does not
}

}  // namespace
}  // namespace kv
