/*
 * Stateless helpers that turn positions and speeds into steering, pedals and speed limits.
 */
#include "vehicle/pursuit.h"

#include <algorithm>
#include <cmath>

using namespace kv;

namespace vehicle {

float headingError(const Transform& car, Vec3 target) {
  Vec3 local = car.inverseTransformDirection(target - car.position());
  // A target directly above, below or at the car has no heading and counts as dead ahead.
  if (std::fabs(local.x) < 1e-6f && std::fabs(local.z) < 1e-6f) return 0;
  return std::atan2(local.x, local.z) * kRad2Deg;
}

float steerTowards(const Transform& car, Vec3 target, float maxSteerDeg) {
  return std::clamp(headingError(car, target) / std::max(maxSteerDeg, 1.0f), -1.0f, 1.0f);
}

void speedControl(float current, float wanted, float& throttle, float& brake) {
  // At the wanted speed the throttle still holds 0.15. It reaches zero 0.375 m/s above, and
  // braking starts beyond 1.5 m/s above: 2 m/s too fast gives brake 0.3.
  const float error = wanted - current;
  throttle = std::clamp(error * 0.4f + 0.15f, 0.0f, 1.0f);
  brake = 0;
  if (error < -1.5f) {
    throttle = 0;
    brake = std::clamp(-error * 0.15f, 0.0f, 1.0f);
  }
}

float cornerSpeed(float angleDeg, float maxSpeed, float minSpeed) {
  // For example, 45° between 30 and 10 m/s gives 20.
  float t = std::clamp(angleDeg / 90.0f, 0.0f, 1.0f);
  return maxSpeed + (minSpeed - maxSpeed) * t;
}

float turnAngle(Vec3 a, Vec3 b, Vec3 c) {
  Vec3 u{b.x - a.x, 0, b.z - a.z}, v{c.x - b.x, 0, c.z - b.z};
  float lu = u.length(), lv = v.length();
  if (lu < 1e-4f || lv < 1e-4f) return 0;
  return std::acos(std::clamp(dot(u, v) / (lu * lv), -1.0f, 1.0f)) * kRad2Deg;
}

float planarDistance(Vec3 a, Vec3 b) { return Vec3{a.x - b.x, 0, a.z - b.z}.length(); }

}  // namespace vehicle
