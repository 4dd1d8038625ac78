#include "engine/services/random.h"

namespace kv {

namespace {
std::uint64_t systemSeed() {
  std::random_device rd;
  return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
}
}  // namespace

Random::Random(std::optional<std::uint64_t> seed) { this->seed(seed ? *seed : systemSeed()); }

void Random::seed(std::uint64_t n) {
  seed_ = n;
  engine_.seed(n);
}

int Random::range(int a, int b) {
  if (b <= a) return a;
  // 64-bit bounds: b - 1 - a cannot overflow for any pair of ints.
  std::uniform_int_distribution<std::int64_t> d(a, static_cast<std::int64_t>(b) - 1);
  return static_cast<int>(d(engine_));
}

float Random::value() {
  // 24 random bits over 2^24 - 1 steps reach 0 and 1 exactly.
  constexpr std::uint64_t kSteps = (1u << 24) - 1;
  return static_cast<float>(engine_() >> 40) / static_cast<float>(kSteps);
}

float Random::range(float a, float b) {
  float v = a + (b - a) * value();
  // Rounding may step just past an end; keep the result inside the interval.
  float lo = a < b ? a : b, hi = a < b ? b : a;
  return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace kv
