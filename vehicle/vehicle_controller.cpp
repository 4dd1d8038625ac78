/*
 * Each physics step chooses the car's input before the base class runs: none during a reset, the
 * player's when control is on, otherwise the handbrake alone. With externalControl set, input
 * stays as the driving program left it.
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
  // The player's keys for each action (see kv::KeyBindings).
  auto held = [&](kv::Action a) { return in.actionHeld(a) ? 1.0f : 0.0f; };
  // Both keys held cancel out: 1 - 1 = 0.
  const int keys = static_cast<int>(held(kv::Action::SteerRight) - held(kv::Action::SteerLeft));
  // The floor of 1 prevents division by zero; the share can pass 1, as at 42 m/s against a
  // topSpeed of 33.
  const float speedShare = std::fabs(speed()) / std::max(tuning.topSpeed, 1.0f);
  const float keySteer = keySteering.step(keys, speedShare, dt);
  DriveInput d;
  // The strongest source wins, whereas steering sources add up: 1 and -0.4 give 0.6.
  d.throttle = std::max({held(kv::Action::Gas), touch_.gas, clamp01(in.axisThrottle())});
  d.brake = std::max({held(kv::Action::Brake), touch_.brake, clamp01(in.axisBrake())});
  d.steer = std::clamp(keySteer + touch_.steer + in.axisSteer(), -1.0f, 1.0f);
  d.handbrake = std::max(held(kv::Action::Handbrake), touch_.handbrake);
  d.nitro = in.actionHeld(kv::Action::Nitro) || touch_.nitro;
  return d;
}

void VehicleController::FixedUpdate() {
  // Copied every step, so a SetBehavior call also reaches cars already awake.
  presetIndex = behavior_;
  if (!externalControl) {
    if (isResetting) {
      input = {};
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
