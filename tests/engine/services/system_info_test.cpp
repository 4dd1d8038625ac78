/*
 * Checks how SystemInfo combines what it reads from the machine with overrides, which arrive
 * through environment variables or through setOverride. Each test passes the constructor a lookup
 * built from a map, so the expected values don't depend on variables set in the shell that runs
 * the tests. The tests go from no overrides, to a full set from the environment, to single
 * overrides by name, where malformed values must be refused. The QuietLog is declared before the
 * SystemInfo that uses it, so it is destroyed after it.
 */
#include "engine/services/system_info.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/engine/services/service_test_support.h"

namespace kv {
namespace {

// The map is moved into the closure, so the lookup owns its data and outlives this call. A missing
// name gives nullopt, which differs from a variable set to an empty string.
EnvironmentLookup fakeEnvironment(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const std::string& name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

TEST(SystemInfo, ReportsTheRealMachineByDefault) {
  test::QuietLog q;
  SystemInfo s(q.log, fakeEnvironment({}));
  // With a start position of 0, rfind can match only at the front, so this is a prefix test.
  EXPECT_EQ(s.operatingSystem().rfind("Linux ", 0), 0u) << s.operatingSystem();
  EXPECT_GT(s.systemMemoryMB(), 0);
  EXPECT_EQ(s.screenDpi(), SystemInfo::kDefaultDpi);
  EXPECT_EQ(s.reachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
  EXPECT_EQ(s.appVersion(), KORVATH_VERSION);
  EXPECT_FALSE(s.deviceModel().empty());
}

TEST(SystemInfo, EnvironmentPosesAsAnotherDevice) {
  test::QuietLog q;
  SystemInfo s(q.log, fakeEnvironment({{"KORVATH_SYS_OS", "Android OS 8.1.0 / API-27"},
                                       {"KORVATH_SYS_MEMORY_MB", "1023"},
                                       {"KORVATH_SYS_DPI", "480"},
                                       {"KORVATH_SYS_REACHABILITY", "carrier"},
                                       {"KORVATH_SYS_DEVICE_MODEL", "Phone X"}}));
  EXPECT_EQ(s.operatingSystem(), "Android OS 8.1.0 / API-27");
  EXPECT_EQ(s.systemMemoryMB(), 1023);
  EXPECT_EQ(s.screenDpi(), 480.0f);
  EXPECT_EQ(s.reachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
  EXPECT_EQ(s.deviceModel(), "Phone X");
}

TEST(SystemInfo, OverridesByNameParseOrAreRefused) {
  test::QuietLog q;
  SystemInfo s(q.log, fakeEnvironment({{"KORVATH_SYS_MEMORY_MB", "lots"}}));
  EXPECT_GT(s.systemMemoryMB(), 0);  // the bad variable left the real value
  EXPECT_TRUE(q.lines.contains("memoryMB=\"lots\" ignored"));
  struct Case {
    const char* name;
    const char* value;
    bool applied;
  };
  // The cases run in order on one object, so a refusal must also keep the earlier value: memoryMB
  // takes 512, then refuses "-1" and "12MB", and still reads 512 below.
  const Case cases[] = {
      {"memoryMB", "512", true},   {"memoryMB", "-1", false},     {"memoryMB", "12MB", false},
      {"dpi", "160", true},        {"dpi", "0", false},           {"dpi", "nan", false},
      {"reachability", "none", true}, {"reachability", "wifi", false},
      {"appVersion", "2.0.1", true}, {"os", "Linux 1.0 test", true}, {"colour", "red", false},
  };
  for (const auto& c : cases) EXPECT_EQ(s.setOverride(c.name, c.value), c.applied) << c.name << "=" << c.value;
  EXPECT_EQ(s.systemMemoryMB(), 512);
  EXPECT_EQ(s.screenDpi(), 160.0f);
  EXPECT_EQ(s.reachability(), NetworkReachability::NotReachable);
  EXPECT_EQ(s.appVersion(), "2.0.1");
  EXPECT_EQ(s.operatingSystem(), "Linux 1.0 test");
}

}  // namespace
}  // namespace kv
