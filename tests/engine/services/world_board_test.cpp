#include "engine/services/world_board.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "service_test_support.h"

namespace kv {
namespace {

// The variable is read by every resolution: each case sets it or clears it.
struct WorldBoardVariable {
  explicit WorldBoardVariable(const char* value) {
    if (value) setenv("KORVATH_WORLD_BOARD", value, 1);
    else unsetenv("KORVATH_WORLD_BOARD");
  }
  ~WorldBoardVariable() { unsetenv("KORVATH_WORLD_BOARD"); }
};

TEST(WorldBoard, TheOptionThenTheVariableThenTheCollectorsOrigin) {
  struct Case {
    const char* option;
    const char* variable;
    const char* collector;
    const char* expected;
  };
  const Case cases[] = {
      {"http://board.test:81/", "http://other:1", "http://collector:2/collect", "http://board.test:81"},
      {"", "https://board.test/base//", "http://collector:2/collect", "https://board.test/base"},
      {"", nullptr, "http://127.0.0.1:8123/collect?x=1", "http://127.0.0.1:8123"},
      {"", nullptr, "https://user:secret@collector.test:9/a#b", "https://collector.test:9"},
      {"", nullptr, "", ""},
      {"", nullptr, "ftp://collector.test/", ""},
      // Not an address: offline, never the collector's instead.
      {"file:///etc/passwd", nullptr, "http://collector:2/collect", ""},
      {"http://board.test/?q=1", nullptr, "", ""},
      {"http://board test/", nullptr, "", ""},
      {"http://", nullptr, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " | " + (c.variable ? c.variable : "(unset)") + " | " + c.collector);
    WorldBoardVariable variable(c.variable);
    test::QuietLog log;
    EXPECT_EQ(resolveWorldBoard(c.option, c.collector, log.log), c.expected);
  }
}

TEST(WorldBoard, AnAddressIgnoredIsSaidInTheLog) {
  WorldBoardVariable variable("gopher://board.test");
  test::QuietLog log;
  EXPECT_EQ(resolveWorldBoard("", "", log.log), "");
  EXPECT_TRUE(log.lines.contains("KORVATH_WORLD_BOARD"));
}

}  // namespace
}  // namespace kv
