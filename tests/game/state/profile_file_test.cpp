// GameState.Gd on disk: first run, round trip, unreadable files kept aside,
// interrupted and failed saves.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

#include "engine/services/prefs.h"
#include "game/promo/promo_codec.h"
#include "game/state/profile_codec.h"
#include "game/state/profile_file.h"
#include "tests/game/state/profile_fixtures.h"
#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;

std::string contents(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> names(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

class ProfileFileTest : public ::testing::Test {
 protected:
  ProfileFileTest() { log.setStderr(std::getenv("KORVATH_TEST_LOG") != nullptr); }

  kv::test::TempDir dir;
  kv::Log log;
  kv::LogCapture lines{log};
  ProfileFile file{log};
  const std::string path = dir.file("GameState.Gd");
};

TEST_F(ProfileFileTest, MissingFileIsAFirstRun) {
  ProfileLoad r = file.load(path);
  EXPECT_EQ(r.status, ProfileLoad::Status::Missing);
  EXPECT_EQ(r.profile, PlayerDataSerializeable{});
  EXPECT_TRUE(names(dir.path()).empty());
  EXPECT_TRUE(lines.records().empty());
}

TEST_F(ProfileFileTest, SavedProfileLoadsBack) {
  const PlayerDataSerializeable p = profile_test::everyFieldSet();
  ASSERT_TRUE(file.save(path, p));
  EXPECT_EQ(contents(path), encodeProfile(p));
  ProfileLoad r = file.load(path);
  EXPECT_EQ(r.status, ProfileLoad::Status::Loaded);
  EXPECT_EQ(r.profile, p);
  EXPECT_EQ(names(dir.path()), std::vector<std::string>{"GameState.Gd"});
}

TEST_F(ProfileFileTest, UnreadableFileIsKeptAsideAndLogged) {
  const std::string good = encodeProfile(profile_test::typicalProfile());
  const std::pair<const char*, std::string> damaged[] = {
      {"garbage", "not a profile at all"},
      {"empty", ""},
      {"truncated", good.substr(0, good.size() / 2)},
      {"another graph", encodePromo({})},
  };
  for (const auto& [name, bytes] : damaged) {
    SCOPED_TRACE(name);
    put(path, bytes);
    lines.clear();
    ProfileLoad r = file.load(path);
    EXPECT_EQ(r.status, ProfileLoad::Status::Unreadable);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(r.profile, PlayerDataSerializeable{});
    ASSERT_EQ(r.keptAs.rfind(path + ".unreadable-", 0), 0u) << r.keptAs;
    EXPECT_EQ(contents(r.keptAs), bytes);  // kept as it was, never rewritten
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(lines.contains("kept it as " + r.keptAs));
    // The new profile the caller makes is saved beside the kept file.
    ASSERT_TRUE(file.save(path, profile_test::typicalProfile()));
    EXPECT_TRUE(fs::exists(r.keptAs));
    fs::remove(r.keptAs);
  }
  fs::remove(path);
  fs::create_directory(path);  // something that is not a file at all
  ProfileLoad r = file.load(path);
  EXPECT_EQ(r.status, ProfileLoad::Status::Unreadable);
  EXPECT_TRUE(fs::is_directory(r.keptAs));
}

TEST_F(ProfileFileTest, InterruptedSaveLeavesTheOldFileLoadable) {
  const PlayerDataSerializeable old = profile_test::typicalProfile();
  ASSERT_TRUE(file.save(path, old));
  // A save that stopped between writing its temporary file and the rename.
  const std::string next = encodeProfile(profile_test::everyFieldSet());
  put(path + ".tmp-a1B2c3", next.substr(0, 100));
  ProfileLoad r = file.load(path);
  EXPECT_EQ(r.status, ProfileLoad::Status::Loaded);
  EXPECT_EQ(r.profile, old);
  EXPECT_EQ(names(dir.path()), std::vector<std::string>{"GameState.Gd"});  // the stale temporary is gone
}

TEST_F(ProfileFileTest, FailedSaveKeepsTheOldFile) {
  const PlayerDataSerializeable old = profile_test::typicalProfile();
  ASSERT_TRUE(file.save(path, old));
  const std::string oldBytes = contents(path);
  {
    // A disk that fills up part-way through the write.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    kv::FileResult r = file.save(path, profile_test::everyFieldSet());
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(r);
  }
  EXPECT_EQ(contents(path), oldBytes);
  EXPECT_EQ(names(dir.path()), std::vector<std::string>{"GameState.Gd"});
  EXPECT_TRUE(lines.contains("cannot save " + path));
  EXPECT_EQ(file.load(path).profile, old);

  lines.clear();
  EXPECT_FALSE(file.save(dir.file("missing/GameState.Gd"), old));
  EXPECT_TRUE(lines.contains("the previous file is unchanged"));
}

}  // namespace

namespace {

// A file whose name leaves no room for the ".unreadable-<time>" suffix
// (names are at most 255 bytes): it can be read but never moved aside, the
// one way to get there that also holds for root.
std::string unmovableName(const kv::test::TempDir& dir) { return dir.file(std::string(240, 'g') + ".Gd"); }

TEST(KeptOutFile, AnUnreadableFileThatCannotBeMovedAsideIsNeverReplacedByAnyLaterWriter) {
  kv::test::TempDir dir;
  kv::Log log;
  log.setStderr(false);
  const std::string profile = unmovableName(dir);
  const std::string promo = dir.file(std::string(241, 'p') + ".Gd");
  const std::string prefs = dir.file(std::string(242, 'j') + ".json");
  for (const std::string& path : {profile, promo, prefs}) put(path, "damaged {");

  // Each loader gives up on its file; the writers after it are other objects.
  EXPECT_EQ(ProfileFile(log).load(profile).status, ProfileLoad::Status::Unreadable);
  EXPECT_EQ(PromoFile(log).load(promo).status, PromoLoad::Status::Unreadable);
  { kv::PreferenceStore(prefs, log); }

  EXPECT_FALSE(ProfileFile(log).save(profile, profile_test::typicalProfile()));
  EXPECT_FALSE(PromoFile(log).save(promo, PromoDataSrialized{}));
  kv::PreferenceStore store(prefs, log);
  store.SetInt("k", 1);
  EXPECT_FALSE(store.Save());
  for (const std::string& path : {profile, promo, prefs}) EXPECT_EQ(contents(path), "damaged {") << path;
}

TEST(ProfileLimits, WhatTheReaderAcceptsTheWriterWritesBack) {
  kv::test::TempDir dir;
  kv::Log log;
  log.setStderr(false);
  // Near the reader's slot budget: a stars list this long used to be padded
  // past it when written, so every later save failed its read-back check.
  PlayerDataSerializeable p = profile_test::typicalProfile();
  p.StarsList.assign(3'900'000, 2);
  const std::string path = dir.file("GameState.Gd");
  put(path, encodeProfile(p));
  ProfileFile file(log);
  ProfileLoad loaded = file.load(path);
  ASSERT_EQ(loaded.status, ProfileLoad::Status::Loaded) << loaded.error;
  loaded.profile.PlayerGold += 1;
  ASSERT_TRUE(file.save(path, loaded.profile));
  EXPECT_EQ(file.load(path).profile, loaded.profile);
}

}  // namespace
