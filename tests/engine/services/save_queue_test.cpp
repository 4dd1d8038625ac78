#include "engine/services/save_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>
#include <random>

#include "tests/engine/services/service_test_support.h"

namespace kv {
namespace {

// A writer that records what it was asked to write and can be held at the
// start of a write until the test lets it go.
struct GatedWriter {
  std::mutex mutex;
  std::condition_variable cv;
  bool open = true;
  bool inWrite = false;
  std::vector<std::pair<std::string, std::string>> writes;

  SaveQueue::Writer writer() {
    return [this](const std::string& path, std::string_view bytes) {
      std::unique_lock lock(mutex);
      inWrite = true;
      cv.notify_all();
      cv.wait(lock, [&] { return open; });
      writes.emplace_back(path, std::string(bytes));
      inWrite = false;
      return path == "bad" ? FileResult::failure("disk full") : FileResult{};
    };
  }
  void close() {
    std::lock_guard lock(mutex);
    open = false;
  }
  void waitUntilWriting() {
    std::unique_lock lock(mutex);
    cv.wait(lock, [&] { return inWrite; });
  }
  void release() {
    {
      std::lock_guard lock(mutex);
      open = true;
    }
    cv.notify_all();
  }
};

TEST(SaveQueue, AFilesStatesAreWrittenInOrderAndTheNewestWaitingOneWins) {
  GatedWriter w;
  SaveQueue q(true, w.writer());
  std::vector<std::string> reports;
  std::mutex reportsMutex;
  auto done = [&](std::string name) {
    return [&, name](const FileResult& r) {
      std::lock_guard lock(reportsMutex);
      reports.push_back(name + (r ? ":ok" : ":" + r.error));
    };
  };
  w.close();
  q.submit("profile", "1", done("1"));
  w.waitUntilWriting();  // "1" is being written; what follows waits
  q.submit("promo", "a", done("a"));
  q.submit("profile", "2", done("2"));
  q.submit("profile", "3", done("3"));  // replaces "2", which is never written
  q.submit("bad", "x", done("x"));
  EXPECT_EQ(q.pending(), 4u);  // "1" in flight, then promo, profile, bad
  w.release();
  q.flush();
  EXPECT_EQ(q.pending(), 0u);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"profile", "1"}, {"promo", "a"}, {"profile", "3"}, {"bad", "x"}};
  EXPECT_EQ(w.writes, expected);
  // Every save handed in hears once; the replaced one hears its successor's outcome.
  EXPECT_EQ(reports, (std::vector<std::string>{"1:ok", "a:ok", "2:ok", "3:ok", "x:disk full"}));
}

TEST(SaveQueue, WaitingForOneFolderDoesNotWaitForOtherFiles) {
  GatedWriter w;
  SaveQueue q(true, w.writer());
  w.close();
  q.submit("profile/GameState.Gd", "1");
  w.waitUntilWriting();  // held in the middle of its write
  auto other = std::async(std::launch::async, [&] { q.flush("replays/"); });
  EXPECT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  auto same = std::async(std::launch::async, [&] { q.flush("profile/"); });
  EXPECT_EQ(same.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  w.release();
  EXPECT_EQ(same.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST(SaveQueue, WritingAtOnceOrInTheBackgroundEndsWithTheSameFiles) {
  for (bool background : {false, true}) {
    SCOPED_TRACE(background ? "background" : "at once");
    test::ScratchDir dir;
    int doneCalls = 0;
    {
      SaveQueue q(background);
      EXPECT_EQ(q.background(), background);
      q.submit(dir.file("a"), "first", [&](const FileResult& r) { doneCalls += r ? 1 : 100; });
      q.submit(dir.file("a"), "second", [&](const FileResult& r) { doneCalls += r ? 1 : 100; });
      q.submit(dir.file("missing-dir/b"), "x", [&](const FileResult& r) { doneCalls += r ? 1 : 100; });
      // Destruction waits for what is still queued.
    }
    std::string a;
    ASSERT_TRUE(readWholeFile(dir.file("a"), a));
    EXPECT_EQ(a, "second");
    EXPECT_EQ(doneCalls, 102);
  }
}

// Many saves of a few files with random sizes: each file ends with the last
// state handed in, and every save reports exactly once.
TEST(SaveQueue, ManySavesOfAFewFilesEachEndWithItsLastState) {
  test::ScratchDir dir;
  std::mt19937 rng(7);
  std::map<std::string, std::string> last;
  std::atomic<int> reports{0};
  constexpr int kSaves = 600;
  {
    SaveQueue q(true);
    for (int i = 0; i < kSaves; ++i) {
      const std::string path = dir.file(std::string("f").append(std::to_string(rng() % 4)));
      std::string bytes(1 + rng() % 3000, static_cast<char>('a' + i % 26));
      bytes += std::to_string(i);
      last[path] = bytes;
      q.submit(path, bytes, [&](const FileResult& r) {
        EXPECT_TRUE(r) << r.error;
        ++reports;
      });
      if (i % 150 == 0) q.flush();
    }
    q.flush();
    EXPECT_EQ(reports.load(), kSaves);
  }
  for (const auto& [path, bytes] : last) {
    std::string onDisk;
    ASSERT_TRUE(readWholeFile(path, onDisk));
    EXPECT_EQ(onDisk, bytes) << path;
  }
}

}  // namespace
}  // namespace kv
