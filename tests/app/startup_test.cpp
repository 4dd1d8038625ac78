// Start-up faults: every one ends the game with exit 1 and one line that
// names the file, the entry and the fault, in every headless mode.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "tests/app/korvath_run.h"

namespace app_test {
namespace {

// Only the first occurrence changes. In a file where several entries hold `"UpgradeLevel": 0,` the
// edit therefore lands on the first of them, which is why that row expects "vehicle 1". A `from`
// that no longer occurs fails the test and leaves the text as it was.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  // EXPECT_NE does not leave the function, so this guard is needed: `replace` at npos would throw
  // std::out_of_range.
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

struct BadContent {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores, as GoogleTest demands.
  const char* name;
  const char* file;  // under the content folder
  // Gets the full path of the file in the copy, after copying and before the first run.
  std::function<void(const std::string& path)> spoil;
  std::vector<std::string> says;  // fragments of the message, after the file's path
};

// Captures by value because the lambda outlives the call: `from` and `to` often refer to
// temporaries that are gone when the test runs.
auto edit(const std::string& from, const std::string& to) {
  return [=](const std::string& path) { put(path, replaced(contents(path), from, to)); };
}

const std::string kFirstCar = R"({"ID": 1, "UnlockPrice": 0,)";

// The edits match the shipped JSON character by character, spaces included, so reformatting a
// content file can break a row. Apart from the syntax rows, an edit must leave valid JSON:
// "MissingField" takes out the comma after 126 too, or the parser would complain before the field
// check. Entries in messages count from 1, as in "DuplicateId", where the second vehicle gets ID 1
// and 2 is expected.
std::vector<BadContent> badContent() {
  return {
      {"MissingField", "vehicles.json", edit(R"("Speed": 126, )", ""), {"vehicle 2", "missing field 'Speed'"}},
      {"WrongType", "vehicles.json", edit(R"("isLocked": true)", R"("isLocked": "yes")"),
       {"vehicle 2", "'isLocked' must be true or false"}},
      {"NegativePrice", "environments.json", edit(R"("UnlockPrice": 1500)", R"("UnlockPrice": -5)"),
       {"environment 2", "'UnlockPrice' is -5"}},
      {"UnknownField", "environments.json", edit(R"({"ID": 3,)", R"({"ID": 3, "Colour": 1,)"),
       {"environment 3", "unknown field 'Colour'"}},
      {"DuplicateId", "vehicles.json", edit(R"({"ID": 2,)", R"({"ID": 1,)"), {"vehicle 2", "'ID' is 1, expected 2"}},
      {"NumberForAnEntry", "environments.json", edit(R"({"ID": 1, "UnlockPrice": 0,    "isLocked": false})", "7"),
       {"environment 1", "expected an object"}},
      {"UpgradeLevel99", "vehicles.json", edit(R"("UpgradeLevel": 0,)", R"("UpgradeLevel": 99,)"),
       {"vehicle 1", "'UpgradeLevel' is 99"}},
      {"TrailingComma", "default_profile.json", edit(R"("TotalLevels": 15)", R"("TotalLevels": 15,)"),
       {"not valid JSON"}},
      {"NumberTooLarge", "levels/free.json", edit(R"("course")", R"("x": 1e999, "course")"), {"not valid JSON"}},
      {"DuplicateKey", "vehicles.json", edit(kFirstCar, R"({"ID": 1, "ID": 1, "UnlockPrice": 0,)"),
       {"'ID' is given twice in 'vehicles' > entry 1"}},
      {"DuplicateKeyDeepInACourse", "levels/career.json", edit(R"("levels": [)", R"("levels": [{"a": 1, "a": 2},)"),
       {"'a' is given twice in 'levels' > entry 1"}},
      {"TotalLevelsBeyondTheCourses", "default_profile.json", edit(R"("TotalLevels": 15)", R"("TotalLevels": 40)"),
       {"'TotalLevels' is 40, but levels/career.json has 15 levels"}},
      {"DirectoryForAFile", "menus.json",
       [](const std::string& path) {
         // The file has to go first, because a directory cannot be created under a name that a
         // regular file holds.
         fs::remove(path);
         fs::create_directory(path);
       },
       {"is not a regular file"}},
      {"PipeForACourse", "levels/free.json",
       [](const std::string& path) {
         fs::remove(path);
         // Opening a pipe to read blocks until something writes to it, so a program that did not
         // check the file type first would hang here instead of ending. The ASSERT leaves only
         // this lambda, not the test.
         ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
       },
       {"is not a regular file"}},
      {"PipeForTheAdsSettings", "ads.json",
       [](const std::string& path) {
         fs::remove(path);
         ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
       },
       {"is not a regular file"}},
      {"DuplicateKeyInTheWeather", "levels/weather.json", edit(R"("weather")", R"("w": 1, "w": 2, "weather")"),
       {"'w' is given twice in the top-level object"}},
      {"Missing", "default_profile.json", [](const std::string& path) { fs::remove(path); },
       {"cannot open", "No such file"}},
  };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadContent. Without it a failing row would be printed as raw bytes.
void PrintTo(const BadContent& c, std::ostream* os) { *os << c.name; }

class BadDesignerFile : public ::testing::TestWithParam<BadContent> {};

// The copy is spoiled once per row and the three modes then run on it in turn, so a mode that
// skips a check which the others make is caught.
TEST_P(BadDesignerFile, StopsEveryModeWithExit1AndOneLineNamingFileEntryAndFault) {
  const BadContent& c = GetParam();
  kv::test::TempDir dir;
  const std::string content = dir.file("content");
  copyContent(content);
  c.spoil(content + "/" + c.file);
  for (const char* mode : {"--seconds 1", "--play career:1", "--autoplay"}) {
    SCOPED_TRACE(mode);
    const ProgramRun r = runKorvath("--headless " + std::string(mode) + " --content-dir '" + content + "' --data-dir '" +
                             dir.file("data") + "'");
    EXPECT_EQ(r.status, 1) << r.err;
    // The line that says what is wrong: the file first, then the entry and the fault.
    const auto at = r.err.find(content + "/" + c.file + ": ");
    // Must be an ASSERT, since `at` is the start of the substr below and npos would throw there.
    // It also ends the row's remaining modes.
    ASSERT_NE(at, std::string::npos) << r.err;
    // If the message ends without a newline, npos minus `at` is still longer than the rest, and
    // substr stops at the end of the text.
    const std::string line = r.err.substr(at, r.err.find('\n', at) - at);
    for (const std::string& s : c.says) EXPECT_NE(line.find(s), std::string::npos) << line;
    // The C++ runtime prints this word when an exception escapes, so finding it means the fault
    // was not turned into a message.
    EXPECT_EQ(r.err.find("terminate"), std::string::npos) << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, BadDesignerFile, ::testing::ValuesIn(badContent()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Startup, ADataDirectoryThatCannotBeChosenOrMadeIsOneLineAndExit1) {
  kv::test::TempDir dir;
  // A regular file cannot have children, so creating "sub" below it fails whatever the user's
  // rights are, even for root.
  put(dir.file("file"), "x");
  struct Case {
    // `env` goes in front of the program: "env -i" empties the environment, so a HOME or
    // KORVATH_DATA_DIR of the machine running the tests cannot supply a folder.
    std::string env, args, says;
  } cases[] = {
      {"env -i", "", "No data directory"},
      {"env -i HOME=relative/home", "", "HOME"},
      {"env -i KORVATH_DATA_DIR=relative/data", "", "KORVATH_DATA_DIR"},
      {"", "--data-dir '" + dir.file("file") + "/sub'", "Cannot create the data directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env + c.args);
    const ProgramRun r = runKorvath("--headless --seconds 1 " + c.args, c.env);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("korvath: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("terminate"), std::string::npos) << r.err;
  }
}

TEST(Startup, AnotherContentFolderIsUsedFromTheCommandLineOrTheEnvironment) {
  kv::test::TempDir dir;
  const std::string content = dir.file("content");
  copyContent(content);
  put(content + "/default_profile.json",
      R"({"PlayerGold": 4321, "PlayerCash": 100, "CurrentPlayerLevel": 1, "CurrentMode": 1, "TotalLevels": 15})");
  // The empty string stands for the second way: no option is given and the variable names the
  // folder.
  for (const std::string& how : {"--content-dir '" + content + "'", std::string()}) {
    SCOPED_TRACE(how);
    // A new data folder for each pass. With a shared one the second pass would find the profile
    // saved by the first, and the gold would prove nothing about the content folder.
    kv::test::TempDir data;
    const std::string env = how.empty() ? "env KORVATH_CONTENT_DIR='" + content + "'" : "";
    const ProgramRun r = runKorvath("--headless --play career:1 --data-dir '" + data.path() + "' " + how, env);
    ASSERT_EQ(r.status, 0) << r.err;
    // The new profile starts with the copy's gold.
    const ProgramRun shown = runProgram(binaryBeside("korvath-profile").string(), "show '" + data.file("GameState.Gd") + "'");
    ASSERT_EQ(shown.status, 0) << shown.err;
    // At least, not exactly, because the level played in between may add gold to the 4321.
    EXPECT_GE(nlohmann::json::parse(shown.out)["PlayerGold"].get<int>(), 4321) << shown.out;
  }
  const ProgramRun wrong = runKorvath("--headless --seconds 1 --content-dir '" + dir.file("nowhere") + "'");
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.err.find("--content-dir " + dir.file("nowhere") + " is not a content folder"), std::string::npos)
      << wrong.err;
}

TEST(Startup, PlayingALockedLevelNeedsUnlock) {
  kv::test::TempDir data;
  const std::string dir = " --data-dir '" + data.path() + "'";
  // The data folder is empty, so the profile is new and has only level 1 open.
  const ProgramRun locked = runKorvath("--headless --play career:3" + dir);
  EXPECT_EQ(locked.status, 1);
  EXPECT_EQ(locked.out, "");
  EXPECT_NE(locked.err.find("career level 3 is locked in this profile (levels 1 to 1 are open); add --unlock"),
            std::string::npos)
      << locked.err;
  const ProgramRun opened = runKorvath("--headless --play career:3 --unlock" + dir);
  EXPECT_EQ(opened.status, 0) << opened.err;
  EXPECT_NE(opened.out.find(R"("level": 3)"), std::string::npos) << opened.out;
  // Only a non-zero status is required here, not 1 in particular.
  EXPECT_NE(runKorvath("--headless --unlock" + dir).status, 0) << "--unlock needs --play";
}

}  // namespace
}  // namespace app_test
