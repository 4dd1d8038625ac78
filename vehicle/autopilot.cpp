#include "vehicle/autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "vehicle/pursuit.h"

using namespace kv;

namespace vehicle {

void Autopilot::SetTargets(std::vector<AutopilotTarget> list) {
  targets = std::move(list);
  next_ = laps_ = 0;
}

void Autopilot::Awake() { car_ = gameObject().GetComponentInParent<VehicleDynamics>(); }

void Autopilot::OnEnable() {
  if (car_) car_->externalControl = true;
}

void Autopilot::OnDisable() {
  if (!car_) return;
  car_->externalControl = false;
  car_->input = {};
}

void Autopilot::FixedUpdate() {
  if (!car_) return;
  const float dt = engine().time().deltaTime;
  if (finished() || targets.empty()) {
    car_->input = DriveInput{0, 1, 0, 1, false};  // stop and stay
    return;
  }
  const Transform& t = transform();
  const Vec3 pos = t.position();
  const int n = static_cast<int>(targets.size());

  // Reached (or just driven past) the target: on to the next.
  {
    const AutopilotTarget& goal = targets[static_cast<std::size_t>(next_)];
    const float radius = goal.radius > 0 ? goal.radius : reachRadius;
    const float d = planarDistance(pos, goal.position);
    const bool passed = d < 2.5f * radius && std::fabs(headingError(t, goal.position)) > 100;
    if (d < radius || passed) {
      if (++next_ >= n && loop) next_ = 0, ++laps_;
      if (finished()) return;
    }
  }
  const AutopilotTarget& goal = targets[static_cast<std::size_t>(next_)];
  const float v = car_->speed();

  DriveInput in;
  in.steer = steerTowards(t, goal.position, car_->tuning.maxSteerAngle);
  float wanted = goal.speed > 0 ? goal.speed : cruiseSpeed;
  const float error = std::fabs(headingError(t, goal.position));
  wanted = std::min(wanted, cornerSpeed(error, wanted, 6));
  if (error > 60) wanted = std::min(wanted, 6.0f);  // slow enough to turn inside the radius
  const int after = next_ + 1 < n ? next_ + 1 : (loop ? 0 : -1);
  if (after >= 0) {
    float turn = turnAngle(pos, goal.position, targets[static_cast<std::size_t>(after)].position);
    float corner = cornerSpeed(turn, wanted, 8);
    wanted = std::min(wanted, std::sqrt(corner * corner + 2 * 5.0f * planarDistance(pos, goal.position)));
  }
  speedControl(v, wanted, in.throttle, in.brake);
  in.nitro = useNitro && std::fabs(in.steer) < 0.2f && wanted > car_->tuning.topSpeed * 0.9f;

  // Stuck against something: back off with the wheel turned, then drive on
  // along the new heading for a moment before steering for the target again.
  if (reverseTime_ > 0) {
    reverseTime_ -= dt;
    car_->input = DriveInput{0, 1, reverseSteer_, 0, false};
    if (reverseTime_ <= 0) detourTime_ = 1.5f;
    return;
  }
  if (detourTime_ > 0) {
    detourTime_ -= dt;
    car_->input = DriveInput{0.6f, 0, 0, 0, false};
    return;
  }
  if (in.throttle > 0.3f && std::fabs(v) < 1.0f) stuckTime_ += dt;
  else stuckTime_ = 0;
  if (stuckTime_ > 1.5f) {
    stuckTime_ = 0;
    reverseTime_ = 1.5f;
    // Alternate sides, so a second try goes round the other way.
    reverseSteer_ = reverseSteer_ < 0 ? 1.0f : -1.0f;
  }
  car_->input = in;
}

}  // namespace vehicle
