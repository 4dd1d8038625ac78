#pragma once
// The engine's one random source: a seedable 64-bit Mersenne Twister.
// Integer ranges are half-open [a, b); float ranges are closed [a, b].
// Not thread-safe: game code draws on the main thread.
#include <cstdint>
#include <optional>
#include <random>

namespace kv {

class Random {
 public:
  // No seed: one is drawn from std::random_device.
  explicit Random(std::optional<std::uint64_t> seed = std::nullopt);

  void seed(std::uint64_t n);
  std::uint64_t currentSeed() const { return seed_; }

  // Uniform over a <= v <= b - 1. Returns a when b <= a.
  int range(int a, int b);
  // Uniform over the closed interval between a and b (either order).
  float range(float a, float b);
  // Uniform over [0, 1], both ends included.
  float value();

 private:
  std::mt19937_64 engine_;
  std::uint64_t seed_ = 0;
};

}  // namespace kv
