/*
 * Checks that an accepted event goes to the in-memory list, to the observers and, when a directory
 * was given, to a journal holding one JSON object per line. The tests read the journal back while
 * the service is still alive, so a line has to reach the file without waiting for destruction.
 */
#include "engine/services/analytics_service.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/services/files.h"
#include "tests/engine/services/service_test_support.h"

namespace kv {
namespace {

// A file that cannot be opened gives no lines, so a missing journal shows up as a wrong size in
// the caller.
std::vector<nlohmann::json> journalLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

TEST(AnalyticsService, EachEventIsOneJsonLineAndReachesObservers) {
  test::ScratchDir dir;
  test::QuietLog q;
  AnalyticsService a(q.log, dir.path());
  double now = 12.5;
  // The lambda reads now by reference, so assigning to now moves the service's clock.
  a.setClock([&] { return now; });
  std::vector<std::string> observed;
  int token = a.addObserver([&](const AnalyticsEvent& e) { observed.push_back(e.name); });

  EXPECT_TRUE(a.customEvent("MainMenuPlay"));
  now = 14.0;
  EXPECT_TRUE(a.customEvent("LevelEnd", {{"Level", "3"}, {"WinOrLoose", "Won"}}));
  a.removeObserver(token);
  // The line break has to be escaped in the journal. Written raw, it would split the record and
  // parse would get half an object.
  EXPECT_TRUE(a.customEvent("Rate Us", {{"note", "line\nbreak \"quoted\""}}));

  EXPECT_EQ(observed, (std::vector<std::string>{"MainMenuPlay", "LevelEnd"}));
  auto events = a.events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1].t, 14.0);
  EXPECT_EQ(events[1].params.at("WinOrLoose"), "Won");

  auto lines = journalLines(dir.file(AnalyticsService::kFileName));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"t":12.5,"event":"MainMenuPlay","params":{}})"));
  EXPECT_EQ(lines[1], nlohmann::json::parse(R"({"t":14.0,"event":"LevelEnd","params":{"Level":"3","WinOrLoose":"Won"}})"));
  EXPECT_EQ(lines[2]["params"]["note"], "line\nbreak \"quoted\"");
}

TEST(AnalyticsService, InvalidNamesAreLoggedAndDropped) {
  test::QuietLog q;
  AnalyticsService a(q.log);  // no directory: memory only
  int observed = 0;
  a.addObserver([&](const AnalyticsEvent&) { ++observed; });
  // The length limit lies at 100: 101 characters are refused here, 100 are accepted below.
  for (const std::string& bad : {std::string(), std::string(101, 'x'), std::string("bad\nname"), std::string("tab\t"),
                                std::string("caf\xc3\xa9")})
    EXPECT_FALSE(a.customEvent(bad)) << bad;
  EXPECT_TRUE(a.customEvent(std::string(100, 'x')));
  EXPECT_EQ(a.events().size(), 1u);
  EXPECT_EQ(observed, 1);
  EXPECT_EQ(q.lines.count("Analytics event dropped"), 5u);
  EXPECT_TRUE(q.lines.contains("\"bad\\nname\""));  // shown escaped, not as a raw line break
  EXPECT_TRUE(a.filePath().empty());
}

TEST(AnalyticsService, AnObserverMaySendAnEventAndInvalidUtf8ParamsStillMakeValidJson) {
  test::ScratchDir dir;
  test::QuietLog q;
  AnalyticsService a(q.log, dir.path());
  a.addObserver([&](const AnalyticsEvent& e) {
    if (e.name == "first") a.customEvent("second");
  });
  a.customEvent("first", {{"k", "\xff\xfe"}});
  auto lines = journalLines(dir.file(AnalyticsService::kFileName));  // parse throws on bad JSON
  ASSERT_EQ(lines.size(), 2u);
  // The outer event comes first, so it has to be written before the observers run and send their
  // own.
  EXPECT_EQ(lines[0]["event"], "first");
  EXPECT_EQ(lines[1]["event"], "second");
}

}  // namespace
}  // namespace kv
