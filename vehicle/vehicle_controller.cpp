/*
 * Decides on each physics step who fills the car's input: an outside program, a reset, the player
 * or nobody. The base class step runs afterwards. The behaviour preset is static and copied into
 * each controller every step, so SetBehavior reaches all running cars without a restart.
 */
#include "vehicle/vehicle_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"

using namespace kv;

namespace vehicle {

void VehicleController::SetBehavior(int index) {
  if (index >= 0 && index < kPresetCount) behavior_ = index;
}

void VehicleController::Awake() {
  VehicleDynamics::Awake();
  presetIndex = behavior_;
  expose("StartEngine", &VehicleController::StartEngine);
  expose("KillEngine", &VehicleController::KillEngine);
  expose("SetCanControl", &VehicleController::SetCanControl);
}

DriveInput VehicleController::readPlayer(float dt) {
  const Input& in = engine().input();
  auto held = [&](Key a, Key b) { return in.GetKey(a) || in.GetKey(b) ? 1.0f : 0.0f; };
  // Opposite keys held together cancel to 0.
  const int keys = static_cast<int>(held(Key::D, Key::Right) - held(Key::A, Key::Left));
  const float speedShare = std::fabs(speed()) / std::max(tuning.topSpeed, 1.0f);
  const float keySteer = keySteering.step(keys, speedShare, dt);
  DriveInput d;
  // For pedals the strongest device wins, so two sources do not add up. Steering sources are
  // summed and clamped, so opposite ones offset each other.
  d.throttle = std::max({held(Key::W, Key::Up), touch_.gas, clamp01(in.axisThrottle())});
  d.brake = std::max({held(Key::S, Key::Down), touch_.brake, clamp01(in.axisBrake())});
  d.steer = std::clamp(keySteer + touch_.steer + in.axisSteer(), -1.0f, 1.0f);
  d.handbrake = std::max(in.GetKey(Key::Space) ? 1.0f : 0.0f, touch_.handbrake);
  d.nitro = in.GetKey(Key::LeftShift) || in.GetKey(Key::RightShift) || touch_.nitro;
  return d;
}

void VehicleController::FixedUpdate() {
  presetIndex = behavior_;
  if (!externalControl) {
    if (isResetting) {
      input = {};
      // Drops the key ramp, so steering built up earlier does not carry over when the player
      // regains control.
      keySteering.reset();
    } else if (canControl) {
      input = readPlayer(engine().time().deltaTime);
    } else {
      input = DriveInput{0, 0, 0, 1, false};  // parked
      keySteering.reset();
    }
  }
  VehicleDynamics::FixedUpdate();
}

}  // namespace vehicle
