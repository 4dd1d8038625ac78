#pragma once
// Requests per queue: a token bucket for each queue id, `perSecond` tokens a
// second up to `burst`. Buckets that have filled up again are forgotten when
// the table grows past maxQueues, so a flood of made-up ids costs bounded
// memory. Thread-safe.
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace collector {

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  RateLimiter(double perSecond, double burst, std::size_t maxQueues = 100000);
  // Takes a token of this queue's bucket; false when it is empty.
  bool allow(std::string_view queue, Clock::time_point now = Clock::now());
  std::size_t tracked() const;

 private:
  struct Bucket {
    double tokens = 0;
    Clock::time_point last;
  };
  void forgetIdle(Clock::time_point now);

  const double perSecond_;
  const double burst_;
  const std::size_t maxQueues_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace collector
