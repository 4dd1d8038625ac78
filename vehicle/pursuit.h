#pragma once
// Small helpers shared by the programs that drive a car (opponent AI, autopilot).
#include "engine/core/object.h"

namespace vehicle {

// Heading error to a world point, in degrees (positive: the point is to the right).
float headingError(const kv::Transform& car, kv::Vec3 target);
// Steering (−1 … 1) that turns the car towards a world point.
float steerTowards(const kv::Transform& car, kv::Vec3 target, float maxSteerDeg);
// Throttle and brake (0 … 1) that bring the current speed to the wanted one (m/s).
void speedControl(float current, float wanted, float& throttle, float& brake);
// A speed (m/s) at which a turn through `angleDeg` can be taken.
float cornerSpeed(float angleDeg, float maxSpeed, float minSpeed);
// Angle (degrees, 0 … 180) between the legs a→b and b→c on the ground plane.
float turnAngle(kv::Vec3 a, kv::Vec3 b, kv::Vec3 c);
float planarDistance(kv::Vec3 a, kv::Vec3 b);

}  // namespace vehicle
