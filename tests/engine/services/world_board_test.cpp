#include "engine/services/world_board.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/services/prefs.h"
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

TEST(WorldBoard, TheInstallationIdIsMadeOnceAndAStoredOneThatIsNoIdIsReplaced) {
  test::ScratchDir dir;
  test::QuietLog log;
  std::string first;
  {
    PreferenceStore prefs(dir.file("prefs.json"), log.log);
    first = installationId(prefs, log.log);
    EXPECT_TRUE(isInstallationId(first)) << first;
    EXPECT_EQ(installationId(prefs, log.log), first);
  }
  {
    PreferenceStore prefs(dir.file("prefs.json"), log.log);  // saved at once, read back
    EXPECT_EQ(installationId(prefs, log.log), first);
  }
  // Another installation has another id; a damaged one is not sent as it is.
  test::ScratchDir other;
  PreferenceStore prefs(other.file("prefs.json"), log.log);
  EXPECT_NE(installationId(prefs, log.log), first);
  for (const char* bad : {"", "0123456789ABCDEF0123456789ABCDEF", "0123456789abcdef", "0123456789abcdef0123456789abcdeg",
                          "0123456789abcdef0123456789abcdef0"}) {
    prefs.SetString(kInstallationIdPref, bad);
    const std::string id = installationId(prefs, log.log);
    EXPECT_TRUE(isInstallationId(id)) << bad;
    EXPECT_NE(id, bad);
    EXPECT_EQ(prefs.GetString(kInstallationIdPref), id);
  }
  prefs.SetInt(kInstallationIdPref, 7);
  EXPECT_TRUE(isInstallationId(installationId(prefs, log.log)));
}

TEST(WorldBoard, PlayerNames) {
  struct Case {
    const char* name;
    const char* problem;  // nullptr: a name the board takes
  };
  const Case cases[] = {
      {"", nullptr},  // no name
      {"Ace", nullptr},
      {"Jo", nullptr},
      {"Ace Driver-2.0_x", nullptr},  // 16
      {"a.b", nullptr},
      {"A", "at least 2"},
      {"Ace Driver-2.0_xy", "at most 16"},
      {" Ace", "start or end with a space"},
      {"Ace ", "start or end with a space"},
      {"  ", "start or end with a space"},
      {"Ace!", "only letters"},
      {"Ace\tB", "only letters"},
      {"<b>Ace</b>", "only letters"},
      {"J\xc3\xb6rg", "only letters"},  // no letters beyond A-Z
      {"a&name=b", "only letters"},
  };
  for (const Case& c : cases) {
    const auto problem = playerNameProblem(c.name);
    if (!c.problem) {
      EXPECT_FALSE(problem) << c.name << ": " << *problem;
    } else {
      ASSERT_TRUE(problem) << c.name;
      EXPECT_NE(problem->find(c.problem), std::string::npos) << c.name << ": " << *problem;
    }
  }
}

}  // namespace
}  // namespace kv
