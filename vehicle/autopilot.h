#pragma once
// Drives a vehicle through a list of targets (a course's checkpoint chain,
// say) instead of the player: steering towards the next target, keeping to
// each target's speed, and backing out when stuck against something.
#include <vector>

#include "vehicle/vehicle_dynamics.h"

namespace vehicle {

struct AutopilotTarget {
  kv::Vec3 position;
  float speed = 0;   // m/s to pass it at; 0: the cruise speed
  float radius = 0;  // m: reached this close; 0: the autopilot's reach radius
};

class Autopilot : public kv::Component {
 public:
  std::vector<AutopilotTarget> targets;
  float cruiseSpeed = 20;  // m/s
  float reachRadius = 4;   // m
  bool loop = false;
  bool useNitro = false;

  void SetTargets(std::vector<AutopilotTarget> list);
  int nextTarget() const { return next_; }  // index of the next target to reach
  int laps() const { return laps_; }
  bool finished() const { return !loop && next_ >= static_cast<int>(targets.size()); }
  bool recovering() const { return reverseTime_ > 0 || detourTime_ > 0; }
  VehicleDynamics* vehicle() const { return car_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;

 private:
  VehicleDynamics* car_ = nullptr;
  int next_ = 0, laps_ = 0;
  float stuckTime_ = 0, reverseTime_ = 0, detourTime_ = 0, reverseSteer_ = 1;
};

}  // namespace vehicle
