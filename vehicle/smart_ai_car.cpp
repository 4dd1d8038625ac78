/*
 * Each FixedUpdate picks the waypoint to chase, takes the lowest of several speed limits and
 * writes steering and pedals into the car's input. OnEnable raises externalControl, which stops a
 * VehicleController from overwriting that input. The trigger callbacks maintain the zone list that
 * wantedSpeed reads.
 */
#include "vehicle/smart_ai_car.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "vehicle/pursuit.h"

using namespace kv;

namespace vehicle {

void SAICSmartAICar::Awake() {
  rigid = gameObject().GetComponent<Rigidbody>();
  car_ = gameObject().GetComponent<VehicleDynamics>();
}

void SAICSmartAICar::OnEnable() {
  if (!started_) {
    started_ = true;
    startTime = static_cast<float>(engine().time().time);
  }
  if (car_) car_->externalControl = true;
}

void SAICSmartAICar::OnDisable() {
  // externalControl stays raised, so a VehicleController leaves this input in place.
  if (car_) car_->input = DriveInput{0, 0, 0, 1, false};  // parked
}

GameObject* SAICSmartAICar::waypoint(int i) const {
  if (waypoints.empty()) return nullptr;
  int n = static_cast<int>(waypoints.size());
  // The second modulo wraps negative indices: with 5 waypoints, -1 becomes 4.
  return waypoints[static_cast<std::size_t>(((i % n) + n) % n)].getIfAlive();
}

float SAICSmartAICar::wantedSpeed() const {
  float v = maximumSpeed;
  for (const auto& z : zones_)
    if (auto* zone = z.zone.getIfAlive()) v = std::min(v, zone->targetSpeed);
  if (inBrakeZone) v = std::min(v, brakeZoneSpeed);
  return v;
}

void SAICSmartAICar::FixedUpdate() {
  if (!car_) return;
  GameObject* target = waypoint(currentWaypoint);
  if (!target) {
    car_->input = DriveInput{0, 1, 0, 1, false};
    return;
  }
  const Transform& t = transform();
  const int n = static_cast<int>(waypoints.size());
  // Reached, or passed close by (it is then behind): on to the next one.
  const float d = planarDistance(t.position(), target->transform().position());
  // With the default 7 m, a waypoint under 17.5 m away and over 100° off the nose is passed.
  // Without this, a car that narrowly missed it would keep circling back.
  const bool passed = d < 2.5f * nextWaypointDistance && std::fabs(headingError(t, target->transform().position())) > 100;
  if (d < nextWaypointDistance || passed) {
    if (++currentWaypoint >= n) {
      currentWaypoint = 0;
      ++completedLoops;
    }
    target = waypoint(currentWaypoint);
    if (!target) return;
  }
  const Vec3 goal = target->transform().position();
  float wanted = wantedSpeed() / 3.6f;
  // Slow down ahead of a sharp turn at the coming waypoint.
  if (GameObject* after = waypoint(currentWaypoint + 1)) {
    float turn = turnAngle(t.position(), goal, after->transform().position());
    float approach = planarDistance(t.position(), goal);
    // The qualifier is needed because the member cornerSpeed hides the function. A corner speed of
    // 30 km/h (8.33 m/s) seen from 20 m away allows sqrt(69.4 + 240), about 17.6 m/s.
    float corner = vehicle::cornerSpeed(turn, maximumSpeed / 3.6f, cornerSpeed / 3.6f);
    // Braking at about 6 m/s² from the approach distance.
    wanted = std::min(wanted, std::sqrt(corner * corner + 2 * 6.0f * approach));
  }
  // Facing away from the waypoint: slow enough to turn inside its radius.
  const float error = std::fabs(headingError(t, goal));
  wanted = std::min(wanted, vehicle::cornerSpeed(error, maximumSpeed / 3.6f, cornerSpeed / 3.6f));
  if (error > 60) wanted = std::min(wanted, 6.0f);

  DriveInput in;
  in.steer = steerTowards(t, goal, car_->tuning.maxSteerAngle);
  speedControl(car_->speed(), wanted, in.throttle, in.brake);
  car_->input = in;
}

void SAICSmartAICar::OnTriggerEnter(Collider& other) {
  auto* zone = other.gameObject().GetComponent<SAICBrakeZone>();
  if (!zone) return;
  // Kept after the car leaves, since inBrakeZone applies this last limit later.
  brakeZoneSpeed = zone->targetSpeed;
  // One zone can report several enter events, so they are counted and the zone ends when the last
  // exit arrives.
  for (auto& z : zones_)
    if (z.zone == zone) {
      ++z.colliders;
      return;
    }
  zones_.push_back({Ref<SAICBrakeZone>(zone), 1});
}

void SAICSmartAICar::OnTriggerExit(Collider& other) {
  auto* zone = other.gameObject().GetComponent<SAICBrakeZone>();
  if (!zone) return;
  for (auto& z : zones_)
    if (z.zone == zone) --z.colliders;
  std::erase_if(zones_, [](const ZoneCount& z) { return z.colliders <= 0 || !z.zone; });
}

}  // namespace vehicle
