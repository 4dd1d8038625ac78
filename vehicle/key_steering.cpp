#include "vehicle/key_steering.h"

#include <algorithm>
#include <cmath>

namespace vehicle {

float KeySteering::step(int direction, float speedShare, float dt) {
  const float s = std::clamp(speedShare, 0.0f, 1.0f);
  if (direction == 0) {
    const float fall = dt / std::max(returnSeconds, 1e-3f);
    value = value > 0 ? std::max(0.0f, value - fall) : std::min(0.0f, value + fall);
    return value;
  }
  const float dir = direction > 0 ? 1.0f : -1.0f;
  if (value * dir < 0) value = 0;  // counter-steer: straight through centre
  const float lock = 1.0f + (lockAtSpeed - 1.0f) * s;
  const float ramp = rampSeconds + (rampSecondsAtSpeed - rampSeconds) * s;
  const float goal = dir * lock;
  const float rise = dt * lock / std::max(ramp, 1e-3f);
  // Past the lock (the car sped up while turning): ease back to it.
  if (std::fabs(value) > lock) value = dir * std::max(lock, std::fabs(value) - dt / std::max(returnSeconds, 1e-3f));
  else value = dir > 0 ? std::min(goal, value + rise) : std::max(goal, value - rise);
  return value;
}

}  // namespace vehicle
