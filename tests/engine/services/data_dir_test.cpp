/*
 * Pins how the data directory is chosen, created and held by one owner at a time. The environment
 * is handed in as a function, so the results do not depend on the variables of the machine running
 * the tests. Choosing a path is tested apart from the constructor, which also creates the
 * directory and keeps others out until it is destroyed.
 */
#include "engine/services/data_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "tests/engine/services/service_test_support.h"

namespace kv {
namespace {

// The map is moved into the returned function, so the lookup does not depend on the caller's copy.
// A variable set to "" comes back as an empty string, not as absent, which lets a test tell the
// two apart.
EnvironmentLookup fakeEnvironment(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const std::string& name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

TEST(DataDirectory, ResolutionOrder) {
  const std::string cwd = std::filesystem::current_path().string();
  struct Case {
    const char* what;
    std::string explicitDir;
    std::map<std::string, std::string> env;
    std::string expected;
  };
  const std::map<std::string, std::string> all = {
      {"KORVATH_DATA_DIR", "/env/dir"}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}};
  // Rows two to four each take away the source that won before, so the next in line shows. The
  // trailing slash of "/explicit/" and the "./" in "save/./x" must vanish too. With no source at
  // all the result is an empty string, not an exception.
  const Case cases[] = {
      {"explicit wins", "/explicit/", all, "/explicit"},
      {"then the variable", "", all, "/env/dir"},
      {"then XDG", "", {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}}, "/xdg/korvath"},
      {"then HOME", "", {{"HOME", "/home/p"}}, "/home/p/.local/share/korvath"},
      {"empty values do not count", "", {{"KORVATH_DATA_DIR", ""}, {"XDG_DATA_HOME", ""}, {"HOME", "/h"}},
       "/h/.local/share/korvath"},
      {"a relative XDG_DATA_HOME is ignored", "", {{"XDG_DATA_HOME", "rel"}, {"HOME", "/h"}},
       "/h/.local/share/korvath"},
      {"relative explicit values become absolute", "save/./x", {}, cwd + "/save/x"},
      {"nothing to go on", "", {}, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(resolveDataDirectory(c.explicitDir, fakeEnvironment(c.env)), c.expected) << c.what;
  // A relative variable would scatter the player's files over whatever folder the game starts in.
  for (const char* name : {"KORVATH_DATA_DIR", "HOME"})
    EXPECT_THROW(resolveDataDirectory("", fakeEnvironment({{name, "rel/dir"}})), std::runtime_error) << name;
}

TEST(DataDirectory, CreatesTheDirectoryAndNamesFilesInIt) {
  test::ScratchDir scratch;
  test::QuietLog q;
  // Only the scratch directory itself exists, so .local, share and korvath all have to be created
  // on the way.
  DataDirectory d("", q.log, fakeEnvironment({{"HOME", scratch.path()}}));
  EXPECT_EQ(d.path(), scratch.path() + "/.local/share/korvath");
  EXPECT_TRUE(std::filesystem::is_directory(d.path()));
  EXPECT_EQ(d.file("GameState.Gd"), d.path() + "/GameState.Gd");
}

TEST(DataDirectory, FailsClearlyWhenItCannotExist) {
  test::ScratchDir scratch;
  test::QuietLog q;
  // No source gives a path here: the resolver alone returns "", but the constructor has to throw.
  EXPECT_THROW(DataDirectory("", q.log, fakeEnvironment({})), std::runtime_error);
  // A plain file stands where the directory should be.
  { std::ofstream(scratch.file("taken")) << "x"; }
  EXPECT_THROW(DataDirectory(scratch.file("taken"), q.log, fakeEnvironment({})), std::runtime_error);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST(DataDirectory, OneGameAtATime) {
  test::ScratchDir scratch;
  test::QuietLog q;
  const std::string dir = scratch.file("data");
  {
    DataDirectory first(dir, q.log, fakeEnvironment({}));
    try {
      // Both objects live in one process, so the lock must also conflict between two holders in
      // the same process.
      DataDirectory second(dir, q.log, fakeEnvironment({}));
      ADD_FAILURE() << "a second game took the same data directory";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("Another Korvath game is using the data directory " + dir),
                std::string::npos)
          << e.what();
    }
  }
  // Released with the first: the next game starts.
  EXPECT_NO_THROW(DataDirectory(dir, q.log, fakeEnvironment({})));
}

}  // namespace
}  // namespace kv
