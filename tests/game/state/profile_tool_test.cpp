// korvath-profile: show and write, run as the built program.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "game/promo/promo_codec.h"
#include "game/state/profile_codec.h"
#include "tests/game/state/profile_fixtures.h"
#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// comparison and not as an exception.
std::string contents(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// a tool started next reads it.
void put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// status is the exit code, or -1 when the tool did not exit normally, which matches neither the 0
// nor the 1 that the tests expect.
struct ToolRun {
  int status;
  std::string out, err;
};

// The tool is built next to the test program.
class ProfileTool : public ::testing::Test {
 protected:
  // The path comes from the running executable, so the tests work from any current directory. A
  // failed assertion here keeps the test body from running.
  void SetUp() override {
    tool = (fs::read_symlink("/proc/self/exe").parent_path() / "korvath-profile").string();
    ASSERT_TRUE(fs::exists(tool)) << "korvath-profile is not built next to the tests: " << tool;
  }

  // Runs the tool through the shell with its three streams redirected to files in the test's
  // folder. args is pasted in as it is, so callers quote their own paths. Each run overwrites
  // "in", "out" and "err"; without input the tool reads an empty standard input.
  ToolRun run(const std::string& args, const std::string& input = "") {
    put(dir.file("in"), input);
    std::string cmd = "'" + tool + "' " + args + " < '" + dir.file("in") + "' > '" + dir.file("out") + "' 2> '" +
                      dir.file("err") + "'";
    int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, contents(dir.file("out")), contents(dir.file("err"))};
  }

  kv::test::TempDir dir;
  std::string tool;
};

TEST_F(ProfileTool, ShowsAProfileAndWritesItBack) {
  PlayerDataSerializeable p = profile_test::everyFieldSet();
  p.CarsList[1].Speed = std::bit_cast<float>(0x15ae43fdu);  // a float whose text needs care
  // JSON has no number for infinity or NaN, so both are shown as strings, and write has to turn
  // those strings back into floats.
  p.CarsList[1].Control = std::numeric_limits<float>::infinity();
  p.BestTime = std::numeric_limits<float>::quiet_NaN();
  const std::string file = dir.file("GameState.Gd");
  put(file, encodeProfile(p));
  ToolRun shown = run("show '" + file + "'");
  ASSERT_EQ(shown.status, 0) << shown.err;
  // ordered_json keeps the keys in the order of the text; plain json would sort them, and the
  // checks on the first, fifth and last key would mean nothing.
  const auto j = nlohmann::ordered_json::parse(shown.out);
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  ASSERT_EQ(keys.size(), 21u);
  EXPECT_EQ(keys.front(), "PlayerGold");
  EXPECT_EQ(keys[4], "CarsList");
  EXPECT_EQ(keys.back(), "BestTime");
  EXPECT_EQ(j["StarsList"], nlohmann::json::parse("[3, 2, 1, 0, -1, 2147483647]"));
  EXPECT_EQ(j["envioronmentList"][2]["UnlockPrice"], -20);
  EXPECT_EQ(j["BestTime"], "NaN");
  EXPECT_EQ(j["CarsList"][1]["Control"], "Infinity");
  // Shortest forms: 24.2f prints as 24.2, not 24.200000762939453.
  EXPECT_NE(shown.out.find("\"Acceleration\": 24.2,"), std::string::npos) << shown.out;
  // Searched in the raw text, because parsing would hide how many digits were printed. Widened to
  // a double, 0.1f would print as 0.10000000149011612; the comma in the pattern rules out further
  // digits.
  EXPECT_NE(shown.out.find("\"Speed\": 0.1,"), std::string::npos);

  const std::string copy = dir.file("Copy.Gd");
  ToolRun written = run("write '" + copy + "'", shown.out);
  ASSERT_EQ(written.status, 0) << written.err;
  // Comparing encoded bytes also covers the NaN, which as a float is unequal even to itself.
  EXPECT_EQ(contents(copy), contents(file));  // every value, every float bit, came back
}

TEST_F(ProfileTool, ShowsAndWritesThePromotionFile) {
  const PromoDataSrialized promo{{{1, "https://x.example/?id=caf\xC3\xA9", true}, {2, "", false}}};
  const std::string file = dir.file("Promodata.Gd");
  put(file, encodePromo(promo));
  ToolRun shown = run("show '" + file + "'");
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(nlohmann::json::parse(shown.out),
            nlohmann::json::parse(R"({"PromoListList": [{"Id": 1, "gameLink": "https://x.example/?id=caf\u00e9",
                                    "isPromoClicked": true}, {"Id": 2, "gameLink": "", "isPromoClicked": false}]})"));
  const std::string copy = dir.file("Copy.Gd");
  ASSERT_EQ(run("write '" + copy + "'", shown.out).status, 0);
  EXPECT_EQ(decodePromo(contents(copy)), promo);
}

TEST_F(ProfileTool, ErrorsNameTheFaultAndLeaveTheFileAlone) {
  const std::string file = dir.file("GameState.Gd");
  const std::string good = encodeProfile(profile_test::typicalProfile());
  put(file, good);
  ToolRun shown = run("show '" + file + "'");
  ASSERT_EQ(shown.status, 0);
  auto j = nlohmann::ordered_json::parse(shown.out);
  // Works on a fresh copy each time, so every edited row differs from the valid profile by its own
  // change alone.
  auto edited = [&](auto change) {
    auto copy = j;
    change(copy);
    return copy.dump();
  };
  // Each row pairs an input with a part of the expected message. A JSON object holds a key once,
  // so the duplicates are spliced into the text: substr(1) drops the opening brace to put a second
  // Rank in front, and the insertion before the first "ID" lands in the first car. That message
  // counts entries from 1, while paths such as CarsList[1] count from 0. The 32 MiB row is only
  // leading spaces before a valid profile, so nothing but its size is wrong.
  const std::pair<std::string, std::string> bad[] = {
      {"{\"PlayerGold\": ", "standard input: not valid JSON"},
      {"{\"Rank\": 1, " + j.dump().substr(1), "standard input: 'Rank' is given twice in the top-level object"},
      {j.dump().insert(j.dump().find("\"ID\""), "\"Speed\": 1, "), "'Speed' is given twice in 'CarsList' > entry 1"},
      // Larger than any profile: refused before it is parsed.
      {std::string(std::size_t{32} << 20, ' ') + j.dump(), "standard input is larger than a profile can be"},
      {edited([](auto& x) { x["CarsList"][1]["Speed"] = "fast"; }), "CarsList[1].Speed: expected a number"},
      {edited([](auto& x) { x["Rank"] = 3000000000LL; }), "Rank: expected a 32-bit integer"},
      {edited([](auto& x) { x["StarsList"][2] = true; }), "StarsList[2]: expected a 32-bit integer"},
      {edited([](auto& x) { x.erase("isSoundOn"); }), "isSoundOn: missing field"},
      {edited([](auto& x) { x["Bonus"] = 1; }), "Bonus: unknown field"},
      {edited([](auto& x) { x["envioronmentList"][0]["isLocked"] = 1; }),
       "envioronmentList[0].isLocked: expected true or false"},
      {edited([](auto& x) { x["BestTime"] = 1e39; }), "BestTime: 1e+39 does not fit a 32-bit float"},
      {R"({"PromoListList": [{"Id": 1, "gameLink": 5, "isPromoClicked": false}]})",
       "PromoListList[0].gameLink: expected a text"},
  };
  for (const auto& [input, message] : bad) {
    SCOPED_TRACE(message);
    // Every row writes over the same existing profile, so the contents check below shows that a
    // refused input leaves the target as it was.
    ToolRun r = run("write '" + file + "'", input);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    EXPECT_EQ(contents(file), good);
  }
  put(dir.file("Short.Gd"), good.substr(0, 300));
  ToolRun truncated = run("show '" + dir.file("Short.Gd") + "'");
  EXPECT_EQ(truncated.status, 1);
  // A damaged file is reported with the byte position where reading failed.
  EXPECT_NE(truncated.err.find(": byte "), std::string::npos) << truncated.err;
  ToolRun missing = run("show '" + dir.file("None.Gd") + "'");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot open"), std::string::npos) << missing.err;
  ToolRun help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("show"), std::string::npos);
  EXPECT_NE(help.out.find("write"), std::string::npos);
}

}  // namespace
