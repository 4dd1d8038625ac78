#pragma once
// The main-thread dispatcher: the one way another thread hands work to the
// game. Any thread may post; the main thread drains once per frame and runs
// the routines in arrival order.
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace kv {

class Log;

class MainThreadDispatcher {
 public:
  explicit MainThreadDispatcher(Log& log) : log_(log) {}
  MainThreadDispatcher(const MainThreadDispatcher&) = delete;
  MainThreadDispatcher& operator=(const MainThreadDispatcher&) = delete;

  // Thread-safe. An empty function is ignored.
  void post(std::function<void()> routine);

  // Main thread only. Runs every routine that was queued when the call began,
  // in arrival order; routines posted meanwhile wait for the next drain. A
  // routine that throws is logged and the others still run. A drain called
  // from inside a routine does nothing. Returns the number of routines run.
  std::size_t drain();

  // Thread-safe: routines waiting for the next drain.
  std::size_t pending() const;

 private:
  Log& log_;
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  bool draining_ = false;  // touched by the main thread only
};

}  // namespace kv
