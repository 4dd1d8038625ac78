/*
 * Refills a queue's bucket from the time since its last request rather than with a timer, so idle
 * buckets cost no work. One mutex guards the table.
 */
#include "collector/rate_limiter.h"

#include <algorithm>

namespace collector {

RateLimiter::RateLimiter(double perSecond, double burst, std::size_t maxQueues)
    : perSecond_(perSecond), burst_(std::max(1.0, burst)), maxQueues_(std::max<std::size_t>(1, maxQueues)) {}

std::size_t RateLimiter::tracked() const {
  std::lock_guard lock(mutex_);
  return buckets_.size();
}

// Needs mutex_ held by the caller. A bucket due to be full equals a new one, so dropping it
// changes nothing.
void RateLimiter::forgetIdle(Clock::time_point now) {
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    const double refill = std::chrono::duration<double>(now - it->second.last).count() * perSecond_;
    if (it->second.tokens + refill >= burst_) it = buckets_.erase(it);
    else ++it;
  }
  // Still full of busy queues: start over rather than grow without bound.
  if (buckets_.size() >= maxQueues_) buckets_.clear();
}

bool RateLimiter::allow(std::string_view queue, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto it = buckets_.find(std::string(queue));
  if (it == buckets_.end()) {
    if (buckets_.size() >= maxQueues_) forgetIdle(now);
    it = buckets_.emplace(std::string(queue), Bucket{burst_, now}).first;
  }
  Bucket& b = it->second;
  // At 2 tokens a second and a burst of 5, a bucket left at 0.5 holds 1.5 after half a second: one
  // request passes and 0.5 remains.
  b.tokens = std::min(burst_, b.tokens + std::chrono::duration<double>(now - b.last).count() * perSecond_);
  b.last = now;
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

}  // namespace collector
