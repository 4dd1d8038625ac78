#pragma once
// A notice the SDK raises: any number of handlers, added and removed from
// any thread, called in the order they were added. The SDK raises notices on
// its own worker thread, so a handler must not touch the game directly.
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace adsdk {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  int add(Handler h) {
    std::lock_guard lock(mutex_);
    handlers_.emplace_back(++last_, std::move(h));
    return last_;
  }
  int operator+=(Handler h) { return add(std::move(h)); }
  void remove(int token) {
    std::lock_guard lock(mutex_);
    std::erase_if(handlers_, [token](const auto& p) { return p.first == token; });
  }
  void clear() {
    std::lock_guard lock(mutex_);
    handlers_.clear();
  }
  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return handlers_.size();
  }
  // Calls a snapshot of the handlers, so one may unsubscribe while it runs.
  void raise(Args... args) const {
    std::vector<std::pair<int, Handler>> snapshot;
    {
      std::lock_guard lock(mutex_);
      snapshot = handlers_;
    }
    for (auto& [token, h] : snapshot)
      if (h) h(args...);
  }

 private:
  mutable std::mutex mutex_;
  int last_ = 0;
  std::vector<std::pair<int, Handler>> handlers_;
};

}  // namespace adsdk
