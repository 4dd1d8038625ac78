/*
 * Queues callables under a mutex and runs them outside it, one batch for each drain.
 */
#include "engine/services/dispatcher.h"

#include <exception>
#include <string>

#include "engine/core/log.h"

namespace kv {

void MainThreadDispatcher::post(std::function<void()> routine) {
  if (!routine) return;
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(routine));
}

std::size_t MainThreadDispatcher::drain() {
  if (draining_) return 0;
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    // Taking the whole batch in one swap frees the mutex before the routines run, so a routine may
    // itself post without deadlock.
    batch.swap(queue_);
  }
  draining_ = true;
  std::size_t ran = 0;
  for (auto& routine : batch) {
    // Counted before the call, so a routine that throws is included.
    ++ran;
    try {
      routine();
    } catch (const std::exception& e) {
      log_.error(std::string("Main-thread routine threw: ") + e.what());
    } catch (...) {
      log_.error("Main-thread routine threw a non-standard exception");
    }
  }
  draining_ = false;
  return ran;
}

std::size_t MainThreadDispatcher::pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

}  // namespace kv
