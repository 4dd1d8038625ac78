// Steering from keys: the ramp in, less lock at speed, the quick return and
// the immediate counter-steer.
#include <gtest/gtest.h>

#include <cmath>

#include "vehicle/key_steering.h"

using vehicle::KeySteering;

namespace {

constexpr float kStep = 0.02f;

// Seconds of holding `direction` until the value reaches `level` (or 2 s).
float secondsTo(KeySteering& k, int direction, float speedShare, float level) {
  float t = 0;
  while (std::fabs(k.value) < level - 1e-4f && t < 2) {
    k.step(direction, speedShare, kStep);
    t += kStep;
  }
  return t;
}

}  // namespace

TEST(KeySteering, RampsInSlowerAndToLessLockAtSpeed) {
  struct Case {
    float speedShare, lock, minSeconds, maxSeconds;
  } cases[] = {{0, 1.0f, 0.14f, 0.17f}, {0.5f, 0.8f, 0.2f, 0.25f}, {1, 0.6f, 0.28f, 0.32f}};
  for (const Case& c : cases) {
    KeySteering k;
    const float t = secondsTo(k, 1, c.speedShare, c.lock);
    EXPECT_GE(t, c.minSeconds) << c.speedShare;
    EXPECT_LE(t, c.maxSeconds) << c.speedShare;
    for (int i = 0; i < 50; ++i) k.step(1, c.speedShare, kStep);
    EXPECT_NEAR(k.value, c.lock, 1e-4f) << "held, it stays at the lock of its speed";
    KeySteering left;
    secondsTo(left, -1, c.speedShare, c.lock);
    EXPECT_NEAR(left.value, -c.lock, 1e-4f);
  }
}

TEST(KeySteering, ReturnsQuicklyCounterSteersAtOnceAndEasesOffWhenTheCarSpeedsUp) {
  KeySteering k;
  secondsTo(k, 1, 0, 1);
  float t = 0;
  while (k.value > 0) k.step(0, 0, kStep), t += kStep;
  EXPECT_LE(t, 0.08f + 1e-4f) << "full lock back to centre";

  secondsTo(k, 1, 0, 1);
  k.step(-1, 0, kStep);
  EXPECT_LT(k.value, 0.0f) << "the other key turns the other way in the same step";

  // Full lock from a standstill, then the car is at top speed: back to its lock.
  KeySteering s;
  secondsTo(s, 1, 0, 1);
  for (int i = 0; i < 20; ++i) s.step(1, 1, kStep);
  EXPECT_NEAR(s.value, 0.6f, 1e-4f);
}
