/*
 * Exercises the file helpers against real files in a scratch directory: atomic writing, reading
 * with a limit, moving a file aside and clearing out old temporaries. Most tests check the
 * contents left on disk as well as the returned result, and the write tests count directory
 * entries so that a forgotten temporary shows up. Failures are provoked with real obstacles such
 * as a directory in the way, a missing folder or a FIFO.
 */
#include "engine/services/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "tests/engine/services/service_test_support.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// A failed read is reported without stopping the test, and the path in the message tells which
// file it was.
std::string contentOf(const std::string& path) {
  std::string s;
  EXPECT_TRUE(readWholeFile(path, s)) << path;
  return s;
}

std::size_t entriesIn(const std::string& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(Files, AtomicWriteReplacesTheFileAndLeavesNoTemporaries) {
  test::ScratchDir dir;
  const std::string path = dir.file("GameState.Gd");
  ASSERT_TRUE(writeFileAtomically(path, "first"));
  // The explicit length, 6 + 1 + 8 = 15, carries the nul and what follows it; a plain literal
  // would end at "second".
  ASSERT_TRUE(writeFileAtomically(path, std::string("second\0with nul", 15)));
  EXPECT_EQ(contentOf(path), std::string("second\0with nul", 15));
  ASSERT_TRUE(writeFileAtomically(path, ""));
  EXPECT_EQ(contentOf(path), "");
  EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(Files, AFailedWriteLeavesTheOldFileAlone) {
  test::ScratchDir dir;
  const std::string path = dir.file("profile");
  ASSERT_TRUE(writeFileAtomically(path, "old"));
  // A directory where the file should go: the final rename fails.
  const std::string blocked = dir.file("blocked");
  // The inner directory lets the test see that the blocked target was left untouched.
  fs::create_directories(blocked + "/inside");
  auto r = writeFileAtomically(blocked, "new");
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find(blocked + ":"), std::string::npos) << "names the file, not its temporary: " << r.error;
  EXPECT_TRUE(fs::is_directory(blocked + "/inside"));
  EXPECT_FALSE(writeFileAtomically(dir.file("no-dir/profile"), "new"));
  EXPECT_EQ(contentOf(path), "old");
  // The two are profile and blocked; no-dir was never created.
  EXPECT_EQ(entriesIn(dir.path()), 2u);  // no temporaries left behind
}

TEST(Files, MoveAsideNeverOverwrites) {
  test::ScratchDir dir;
  const std::string path = dir.file("GameState.Gd");
  for (const char* content : {"one", "two", "three"}) {
    // Creates the file anew each round, since the previous one was moved away.
    std::ofstream(path) << content;
    EXPECT_FALSE(moveAside(path, ".unreadable-x").empty());
    EXPECT_FALSE(fs::exists(path));
  }
  EXPECT_EQ(contentOf(path + ".unreadable-x"), "one");
  EXPECT_EQ(contentOf(path + ".unreadable-x-1"), "two");
  EXPECT_EQ(contentOf(path + ".unreadable-x-2"), "three");
  // An empty result means nothing was moved; otherwise the result is not empty.
  EXPECT_EQ(moveAside(dir.file("missing"), ".x"), "");
}

TEST(Files, ReadRefusesOversizedAndNonRegularFiles) {
  test::ScratchDir dir;
  const std::string path = dir.file("big");
  std::ofstream(path) << std::string(100, 'a');
  std::string out;
  // The limit is inclusive: 100 bytes pass at 100 and fail at 99.
  EXPECT_TRUE(readWholeFile(path, out, 100));
  EXPECT_FALSE(readWholeFile(path, out, 99));
  EXPECT_FALSE(readWholeFile(dir.file("missing"), out));
  EXPECT_FALSE(readWholeFile(dir.path(), out));
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto r = readWholeFile(fifo, out);  // must return, not wait for a writer
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find("not a regular file"), std::string::npos);
}

TEST(Files, StaleTemporariesOfOneFileAreRemoved) {
  test::ScratchDir dir;
  const std::string path = dir.file("prefs.json");
  // Only the first two match: same file name and a six-character suffix. "toolong1" has eight.
  for (const char* name : {"prefs.json.tmp-abc123", "prefs.json.tmp-XYZ789", "other.tmp-abc123", "prefs.json.tmp-toolong1"})
    std::ofstream(dir.file(name)) << "x";
  removeStaleTemporaries(path);
  EXPECT_FALSE(fs::exists(dir.file("prefs.json.tmp-abc123")));
  EXPECT_FALSE(fs::exists(dir.file("prefs.json.tmp-XYZ789")));
  EXPECT_TRUE(fs::exists(dir.file("other.tmp-abc123")));
  EXPECT_TRUE(fs::exists(dir.file("prefs.json.tmp-toolong1")));
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST(Files, AReplacedFileKeepsItsModeAndANewOneGetsTheUmasks) {
  test::ScratchDir dir;
  const std::string path = dir.file("GameState.Gd");
  auto modeOf = [](const std::string& p) {
    // Masking with 07777 drops the file type bits and keeps the permissions.
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0);
    return st.st_mode & 07777;
  };
  // The umask belongs to the whole process, so it is put back right after the write.
  const mode_t previous = ::umask(027);
  ASSERT_TRUE(writeFileAtomically(path, "one"));
  // 0666 with the bits of 027 cleared gives 0640.
  EXPECT_EQ(modeOf(path), 0640u);
  ::umask(previous);
  // 0444 shows that even a read-only file is replaced and stays read-only.
  for (mode_t mode : {0600u, 0444u, 0664u}) {
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    ASSERT_TRUE(writeFileAtomically(path, "two"));
    EXPECT_EQ(modeOf(path), mode);
  }
}

}  // namespace
}  // namespace kv
