#pragma once
// The opponent car: drives its own vehicle round a loop of designer
// waypoints at its target speed, and keeps to the speed limit of the brake
// zones it is inside — and, once `inBrakeZone` is raised (the course does so
// after the last lap), to the last zone's limit for good.
#include <vector>

#include "engine/physics/physics.h"
#include "vehicle/vehicle_dynamics.h"

namespace vehicle {

// A trigger volume in which opponent cars keep to `targetSpeed` (km/h).
class SAICBrakeZone : public kv::Component {
 public:
  float targetSpeed = 50;
};

class SAICSmartAICar : public kv::Component {
 public:
  // ---- designer data ----
  std::vector<kv::Ref<kv::GameObject>> waypoints;  // a loop, driven in order
  float maximumSpeed = 110;         // km/h
  float nextWaypointDistance = 7;   // m: a waypoint this close counts as passed
  float cornerSpeed = 30;           // km/h for a right-angle turn

  // ---- state the course reads and writes ----
  int currentLap = 0;       // counted by the course's finish line
  bool inBrakeZone = false; // raised by the course: the brake-zone limit applies from then on
  float startTime = 0;      // engine time when it first started driving
  float endTime = 0;        // stamped by the course at the finish
  kv::Rigidbody* rigid = nullptr;

  // ---- own progress ----
  int currentWaypoint = 0;
  int completedLoops = 0;       // times the waypoint loop was driven round
  float brakeZoneSpeed = 50;    // km/h: the last zone's limit

  VehicleDynamics* car() const { return car_; }
  bool insideBrakeZone() const { return !zones_.empty(); }
  // The speed it is aiming for now, km/h.
  float wantedSpeed() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;
  void OnTriggerEnter(kv::Collider& other) override;
  void OnTriggerExit(kv::Collider& other) override;

 private:
  kv::GameObject* waypoint(int i) const;
  VehicleDynamics* car_ = nullptr;
  bool started_ = false;
  struct ZoneCount {
    kv::Ref<SAICBrakeZone> zone;
    int colliders;
  };
  std::vector<ZoneCount> zones_;
};

}  // namespace vehicle
