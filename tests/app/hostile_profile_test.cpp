// Profiles with values the game cannot use: brought into range once at load
// (one warning, the file left alone until the player changes something), and
// the autoplay still reaches a level and its result screen.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include <nlohmann/json.hpp>

#include "tests/app/korvath_run.h"

namespace app_test {
namespace {

using nlohmann::json;

// Makes a real profile with the game itself, then edits it as JSON through the profile tool, so
// the tests need no knowledge of the binary format.
struct ProfileHarness {
  kv::test::TempDir data;
  // Built from data, so it has to be declared after it.
  std::string file = data.file("GameState.Gd");

  json show() {
    const ProgramRun r = runProfileTool("show '" + file + "'");
    // A fatal assertion needs a function returning void, so show() can only record the failure and
    // go on to parse.
    EXPECT_EQ(r.status, 0) << r.err;
    return json::parse(r.out);
  }
  // A new profile, as the game makes it, changed by `spoil`.
  void write(const std::function<void(json&)>& spoil) {
    // A short run in an empty directory leaves a new profile behind, which is what show() reads
    // next.
    ASSERT_EQ(runKorvath("--headless --seconds 0.1 --data-dir '" + data.path() + "'").status, 0);
    json p = show();
    spoil(p);
    const std::string input = data.file("spoilt.json");
    put(input, p.dump());
    const ProgramRun written = runProfileTool("write '" + file + "'", input);
    ASSERT_EQ(written.status, 0) << written.err;
  }
};

struct Hostile {
  const char* name;
  std::function<void(json&)> spoil;
};

// Each entry spoils one kind of value that bringIntoRange() repairs: gold of INT_MIN becomes 0,
// Rank 0 becomes 1 and vehicle 99 becomes 1. In EmptyEnvironments the list is refilled to three
// entries before the selection is checked, so CurrentEnvironment 3 stays valid.
const Hostile kHostile[] = {
    {"NegativeBalances", [](json& p) { p["PlayerGold"] = INT_MIN; p["PlayerCash"] = -1; p["Rank"] = 0; }},
    {"VehicleZero", [](json& p) { p["CurrentSelectedVehicle"] = 0; }},
    {"Vehicle99", [](json& p) { p["CurrentSelectedVehicle"] = 99; }},
    {"VehicleIntMin", [](json& p) { p["CurrentSelectedVehicle"] = INT_MIN; }},
    {"LastUnlockedIntMin", [](json& p) { p["LastUnlockedLevel"] = INT_MIN; p["currentSelectLevel"] = INT_MIN; }},
    {"EmptyCars", [](json& p) { p["CarsList"] = json::array(); }},
    {"EmptyEnvironments", [](json& p) { p["envioronmentList"] = json::array(); p["CurrentEnvironment"] = 3; }},
    {"ShortLists",
     [](json& p) {
       // The entries that remain are kept, and just the missing ones come from the designer's
       // data: vehicles 3 to 5 and environments 2 and 3.
       p["CarsList"] = json::array({p["CarsList"][0], p["CarsList"][1]});
       p["envioronmentList"] = json::array({p["envioronmentList"][0]});
       p["StarsList"] = json::array({3, 2});
     }},
    {"WildEntries",
     [](json& p) {
       // The upper limits apply here: level 99 becomes 5, 99 stars become 3 and control 7 becomes
       // 2, while mode -3 rises to 0.
       p["CarsList"][0]["UpgradeLevel"] = 99;
       p["CarsList"][1]["UnlockPrice"] = INT_MIN;
       // JSON has no number for this, so it is passed as text. The repair replaces it with the
       // designer's speed, which is why expectInRange() asks for a number.
       p["CarsList"][0]["Speed"] = "NaN";
       p["StarsList"][0] = 99;
       p["SelectedControl"] = 7;
       p["CurrentMode"] = -3;
     }},
};

void expectInRange(const json& p) {
  for (const char* key : {"PlayerGold", "PlayerCash", "xpoints"}) EXPECT_GE(p[key].get<long long>(), 0) << key;
  EXPECT_GE(p["Rank"].get<int>(), 1);
  // Fatal, unlike the checks around it, because the selections below are tested against these
  // sizes.
  ASSERT_EQ(p["CarsList"].size(), 5u);
  ASSERT_EQ(p["envioronmentList"].size(), 3u);
  EXPECT_GE(p["StarsList"].size(), 15u);
  for (const auto& s : p["StarsList"]) EXPECT_TRUE(s.get<int>() >= 0 && s.get<int>() <= 3);
  for (const auto& c : p["CarsList"]) {
    EXPECT_TRUE(c["UpgradeLevel"].get<int>() >= 0 && c["UpgradeLevel"].get<int>() <= 5);
    EXPECT_GE(c["UnlockPrice"].get<long long>(), 0);
    EXPECT_TRUE(c["Speed"].is_number());
  }
  const int vehicle = p["CurrentSelectedVehicle"].get<int>();
  EXPECT_TRUE(vehicle >= 1 && vehicle <= 5) << vehicle;
  const int environment = p["CurrentEnvironment"].get<int>();
  EXPECT_TRUE(environment >= 1 && environment <= 3) << environment;
  EXPECT_GE(p["LastUnlockedLevel"].get<int>(), 1);
  EXPECT_TRUE(p["SelectedControl"].get<int>() >= 0 && p["SelectedControl"].get<int>() <= 2);
}

// GoogleTest finds this by argument lookup, so it must stay in the namespace of Hostile. Without
// it a failure would print the raw bytes of the struct.
void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }

class HostileProfile : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileProfile, IsBroughtIntoRangeAtLoadAndTheDemoReachesALevelAndItsResult) {
  ProfileHarness h;
  h.write(GetParam().spoil);
  // Taken after spoiling, so the later comparison shows that loading alone writes nothing.
  const std::string before = contents(h.file);

  // Loading alone fixes the values in memory, says so once, and leaves the file as it was.
  const ProgramRun boot = runKorvath("--headless --seconds 0.5 --data-dir '" + h.data.path() + "'");
  ASSERT_EQ(boot.status, 0) << boot.err;
  std::size_t warnings = 0;
  // Counts the occurrences, as a search for one would miss a repeated warning.
  for (auto at = boot.err.find("brought into range"); at != std::string::npos;
       at = boot.err.find("brought into range", at + 1))
    ++warnings;
  EXPECT_EQ(warnings, 1u) << boot.err;
  EXPECT_EQ(contents(h.file), before);

  const ProgramRun play = runKorvath("--headless --autoplay --data-dir '" + h.data.path() + "'");
  ASSERT_EQ(play.status, 0) << play.err;
  EXPECT_NE(play.out.find("\"result\": \"Won\""), std::string::npos) << play.out;
  EXPECT_EQ(play.err.find("Exception"), std::string::npos) << play.err;
  // By now the autoplay has won a level and the profile has been saved, so the file itself must
  // hold repaired values.
  expectInRange(h.show());
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Values, HostileProfile, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostileProfile, BalancesAtTheLimitStayThereAfterAWin) {
  ProfileHarness h;
  // Gold and cash are 5 below the limit and xpoints 1 below, so a win worth more would wrap to a
  // negative number if the sum were not held at INT_MAX.
  h.write([](json& p) { p["PlayerGold"] = INT_MAX - 5; p["PlayerCash"] = INT_MAX - 5; p["xpoints"] = INT_MAX - 1; });
  ASSERT_EQ(runKorvath("--headless --play career:1 --data-dir '" + h.data.path() + "'").status, 0);
  const json p = h.show();
  EXPECT_EQ(p["PlayerGold"], INT_MAX);
  EXPECT_EQ(p["PlayerCash"], INT_MAX);
  EXPECT_EQ(p["xpoints"], INT_MAX);
}

}  // namespace
}  // namespace app_test
