/*
 * Checks the preference store through its file: one store sets and saves values, and a second one
 * on the same path reads them back. A key holds one typed value, and changes stay in memory until
 * a save. A file that cannot be understood is moved aside and the store starts empty.
 */
#include "engine/services/prefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sys/stat.h>

#include "engine/services/files.h"
#include "tests/engine/services/service_test_support.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class PreferenceStoreTest : public ::testing::Test {
 protected:
  test::ScratchDir dir;
  test::QuietLog q;
  // Built from dir, so it has to be declared after it: members are initialised in declaration
  // order.
  std::string path = dir.file(PreferenceStore::kFileName);

  void writeRaw(const std::string& text) { std::ofstream(path) << text; }
  // Directory order is unspecified, so callers clear old entries and expect exactly one.
  std::vector<std::string> keptAside() const {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename().string().find(".unreadable-") != std::string::npos)
        names.push_back(e.path().string());
    return names;
  }
};

TEST_F(PreferenceStoreTest, ValuesSurviveARestart) {
  {
    PreferenceStore p(path, q.log);
    EXPECT_EQ(p.GetInt("ADS_KEY", 1), 1);  // absent: the default
    p.SetInt("ADS_KEY", 0);
    // The lowest int, written as a subtraction because 2147483648 itself does not fit an int.
    p.SetInt("big", -2147483647 - 1);
    p.SetFloat("volume", 0.1f);
    p.SetFloat("whole", 3.0f);  // must come back as a float, not an int
    p.SetString("name", "Zé \"quoted\"\n");
    ASSERT_TRUE(p.Save());
  }
  PreferenceStore p(path, q.log);
  EXPECT_EQ(p.GetInt("ADS_KEY", 1), 0);
  EXPECT_EQ(p.GetInt("big"), -2147483647 - 1);
  // Compared exactly, so the file has to hold enough digits to give back the same float.
  EXPECT_EQ(p.GetFloat("volume"), 0.1f);
  EXPECT_EQ(p.GetFloat("whole"), 3.0f);
  EXPECT_EQ(p.GetString("name"), "Zé \"quoted\"\n");
  // Loading values does not count as a change.
  EXPECT_FALSE(p.dirty());
}

TEST_F(PreferenceStoreTest, AKeyHoldsOneKindAndOtherKindsReadAsTheDefault) {
  PreferenceStore p(path, q.log);
  p.SetInt("k", 5);
  EXPECT_EQ(p.GetFloat("k", -1.0f), -1.0f);
  EXPECT_EQ(p.GetString("k", "none"), "none");
  // Setting another kind replaces the value, so the int 5 is gone and GetInt falls back to its
  // default.
  p.SetString("k", "text");
  EXPECT_EQ(p.GetInt("k", 9), 9);
  EXPECT_EQ(p.GetString("k"), "text");
  EXPECT_TRUE(p.HasKey("k"));
  p.DeleteKey("k");
  EXPECT_FALSE(p.HasKey("k"));
  // JSON has no notation for NaN, and the store does not take the key at all.
  p.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
  EXPECT_FALSE(p.HasKey("nan"));
}

TEST_F(PreferenceStoreTest, SaveIfDirtyWritesOnlyAfterAChange) {
  PreferenceStore p(path, q.log);
  EXPECT_TRUE(p.saveIfDirty());
  EXPECT_FALSE(fileExists(path));  // nothing changed, nothing written
  p.SetInt("a", 1);
  EXPECT_TRUE(p.dirty());
  EXPECT_TRUE(p.saveIfDirty());
  EXPECT_FALSE(p.dirty());
  p.SetInt("a", 1);  // the same value is no change
  EXPECT_FALSE(p.dirty());
  p.DeleteAll();
  // The emptied state has to be written too, or the next store would load "a" again.
  EXPECT_TRUE(p.saveIfDirty());
  EXPECT_FALSE(PreferenceStore(path, q.log).HasKey("a"));
}

TEST_F(PreferenceStoreTest, AnUnreadableFileIsKeptAsideAndTheStoreStartsEmpty) {
  // Whole numbers outside int make the file unreadable instead of being cut down: 4294967296 is
  // 2^32, whose low 32 bits are 0, and 18446744073709551615 is 2^64 - 1, whose low 32 bits would
  // read as -1.
  for (const char* bad : {"{\"a\": 1,", "[1, 2]", "{\"a\": [1]}", "{\"a\": 4294967296}", "{\"a\": 18446744073709551615}", "{\"a\": true}", ""}) {
    SCOPED_TRACE(bad);
    // Clears what the previous round kept, so the count of one below belongs to this round.
    for (auto& f : keptAside()) fs::remove(f);
    writeRaw(bad);
    PreferenceStore p(path, q.log);
    EXPECT_FALSE(p.HasKey("a"));
    auto kept = keptAside();
    ASSERT_EQ(kept.size(), 1u);
    std::string content;
    ASSERT_TRUE(readWholeFile(kept[0], content));
    EXPECT_EQ(content, bad);  // the damaged file is kept as it was
    EXPECT_FALSE(fileExists(path));
    EXPECT_TRUE(q.lines.contains("starting with empty preferences"));
  }
}

TEST_F(PreferenceStoreTest, AFailedSaveIsReportedAndKeepsTheChanges) {
  PreferenceStore p(dir.file("missing-dir/prefs.json"), q.log);
  p.SetInt("a", 1);
  EXPECT_FALSE(p.Save());
  // Still dirty, so a later saveIfDirty tries again instead of taking the change as stored.
  EXPECT_TRUE(p.dirty());
  EXPECT_TRUE(q.lines.contains("Cannot save preferences"));
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST_F(PreferenceStoreTest, ADirectoryPipeOrDeviceInPlaceOfTheFileIsReportedAndKeptAside) {
  // Each entry puts something at path that is no regular file. Reading the pipe could wait for a
  // writer, and /dev/null would read as empty without any error.
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"directory", [&] { fs::create_directory(path); }},
      {"pipe", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"link to a device", [&] { fs::create_symlink("/dev/null", path); }},
  };
  for (const auto& [what, make] : cases) {
    SCOPED_TRACE(what);
    make();
    // Drops the earlier rounds' messages, which would otherwise satisfy the next check.
    q.lines.clear();
    PreferenceStore store(path, q.log);
    EXPECT_TRUE(q.lines.contains("cannot be read")) << what;
    ASSERT_EQ(keptAside().size(), 1u);
    store.SetInt("k", 7);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(PreferenceStore(path, q.log).GetInt("k"), 7);
    // The kept entry may be a directory, hence remove_all; for the link it removes the link
    // itself, not the device.
    fs::remove_all(keptAside()[0]);
    fs::remove(path);
  }
}

}  // namespace
}  // namespace kv
