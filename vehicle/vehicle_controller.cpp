#include "vehicle/vehicle_controller.h"

#include <algorithm>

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

DriveInput VehicleController::readPlayer() const {
  const Input& in = engine().input();
  auto held = [&](Key a, Key b) { return in.GetKey(a) || in.GetKey(b) ? 1.0f : 0.0f; };
  DriveInput d;
  d.throttle = std::max({held(Key::W, Key::Up), touch_.gas, clamp01(in.axisThrottle())});
  d.brake = std::max({held(Key::S, Key::Down), touch_.brake, clamp01(in.axisBrake())});
  d.steer = std::clamp(held(Key::D, Key::Right) - held(Key::A, Key::Left) + touch_.steer + in.axisSteer(), -1.0f, 1.0f);
  d.handbrake = std::max(in.GetKey(Key::Space) ? 1.0f : 0.0f, touch_.handbrake);
  d.nitro = in.GetKey(Key::LeftShift) || in.GetKey(Key::RightShift) || touch_.nitro;
  return d;
}

void VehicleController::FixedUpdate() {
  presetIndex = behavior_;
  if (!externalControl) {
    if (isResetting) input = {};
    else if (canControl) input = readPlayer();
    else input = DriveInput{0, 0, 0, 1, false};  // parked
  }
  VehicleDynamics::FixedUpdate();
}

}  // namespace vehicle
