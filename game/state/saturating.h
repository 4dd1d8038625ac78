#pragma once
// Balances and counters stop at the limits of their 32-bit fields instead of
// wrapping (a profile near 2,147,483,647 gold stays there after a win).
#include <algorithm>
#include <cstdint>
#include <limits>

// value + delta (any 32-bit amount, or the sum of a few), held within std::int32_t.
inline std::int32_t saturatingSum(std::int32_t value, std::int64_t delta) {
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value + delta, lo, hi));
}

inline void addSaturating(std::int32_t& value, std::int64_t delta) { value = saturatingSum(value, delta); }
inline void subtractSaturating(std::int32_t& value, std::int64_t amount) { value = saturatingSum(value, -amount); }
