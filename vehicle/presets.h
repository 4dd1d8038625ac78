#pragma once
// The six driving-behaviour presets. Each is a distinct tuning of grip,
// engine torque and the stability aids applied on top of a vehicle's own
// figures. Preset 1 is the racing preset.
#include <array>
#include <string_view>

namespace vehicle {

struct DrivingPreset {
  std::string_view name;
  float frontGrip = 1, rearGrip = 1;  // tyre stiffness multipliers
  float torque = 1;                   // engine torque multiplier
  bool tractionControl = true;
  bool abs = true;
  float stability = 0.5f;      // yaw damping beyond the steered turn (0 off … 1 strong)
  float steerHelper = 0.5f;    // pulls the velocity towards the heading (0 … 1)
  float antiRoll = 1;          // anti-roll bar stiffness multiplier
  float airControl = 0.6f;     // levelling and steering in the air (0 … 1)
  float handbrakeGrip = 0.45f; // rear sideways grip while the handbrake is pulled
  float steerAtSpeed = 0.35f;  // share of the steering lock left at top speed
};

constexpr int kPresetCount = 6;
constexpr int kRacingPreset = 1;

const std::array<DrivingPreset, kPresetCount>& drivingPresets();
// The preset at an index; out-of-range indices give the racing preset.
const DrivingPreset& drivingPreset(int index);

}  // namespace vehicle
