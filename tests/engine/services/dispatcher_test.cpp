#include "engine/services/dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/engine/services/service_test_support.h"

namespace kv {
namespace {

TEST(MainThreadDispatcher, RunsInArrivalOrderAndDefersWhatIsPostedWhileDraining) {
  test::QuietLog q;
  MainThreadDispatcher d(q.log);
  std::vector<int> ran;
  d.post([&] { ran.push_back(1); });
  d.post([&] {
    ran.push_back(2);
    d.post([&] { ran.push_back(4); });
    EXPECT_EQ(d.drain(), 0u);  // a nested drain does not run anything
  });
  d.post([&] { ran.push_back(3); });
  EXPECT_EQ(d.pending(), 3u);
  EXPECT_EQ(d.drain(), 3u);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(d.pending(), 1u);
  EXPECT_EQ(d.drain(), 1u);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(d.drain(), 0u);
}

TEST(MainThreadDispatcher, AThrowingRoutineIsLoggedAndTheRestRun) {
  test::QuietLog q;
  MainThreadDispatcher d(q.log);
  int after = 0;
  d.post([] { throw std::runtime_error("boom"); });
  d.post([] { throw 17; });
  d.post([&] { ++after; });
  EXPECT_EQ(d.drain(), 3u);
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(q.lines.contains("boom"));
  EXPECT_TRUE(q.lines.contains("non-standard exception"));
}

// Many threads post while the main thread drains: every routine runs exactly
// once, and the routines of one thread run in the order it posted them.
TEST(MainThreadDispatcher, ConcurrentPostsRunOnceEachInPerThreadOrder) {
  test::QuietLog q;
  MainThreadDispatcher d(q.log);
  constexpr int kThreads = 8;
  constexpr int kPosts = 5000;
  std::vector<std::vector<int>> seen(kThreads);  // written by the main thread only
  std::atomic<int> finishedThreads{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPosts; ++i) d.post([&seen, t, i] { seen[t].push_back(i); });
      finishedThreads.fetch_add(1);
    });
  while (finishedThreads.load() < kThreads) d.drain();
  for (auto& th : threads) th.join();
  d.drain();
  EXPECT_EQ(d.pending(), 0u);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPosts)) << "thread " << t;
    for (int i = 0; i < kPosts; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
  }
}

}  // namespace
}  // namespace kv
