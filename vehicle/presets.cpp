/*
 * Keeps the tuning table as a function-local static, built on first use, and hands out references
 * into it.
 */
#include "vehicle/presets.h"

namespace vehicle {

const std::array<DrivingPreset, kPresetCount>& drivingPresets() {
  // A row's position is its index, so inserting or moving a row shifts kRacingPreset and every
  // index a caller holds.
  static const std::array<DrivingPreset, kPresetCount> presets{{
      // name          front  rear  torque  TC     ABS    stab  helper roll  air   hbGrip steerAtSpeed
      {"Simulator",    1.00f, 1.00f, 1.00f, false, true,  0.0f, 0.0f, 0.6f, 0.15f, 0.50f, 0.45f},
      {"Racing",       1.15f, 1.15f, 1.10f, true,  true,  0.5f, 0.4f, 1.0f, 0.6f,  0.45f, 0.35f},
      {"Semi-arcade",  1.10f, 1.10f, 1.00f, true,  true,  0.8f, 0.6f, 1.0f, 0.8f,  0.45f, 0.35f},
      {"Drift",        0.95f, 0.75f, 1.25f, false, false, 0.0f, 0.15f, 0.8f, 0.5f, 0.30f, 0.55f},
      {"Stunt",        1.20f, 1.20f, 1.35f, true,  true,  1.0f, 0.8f, 1.3f, 1.0f,  0.45f, 0.30f},
      {"Off-road",     0.95f, 0.95f, 1.20f, true,  true,  0.3f, 0.3f, 0.7f, 0.6f,  0.55f, 0.45f},
  }};
  return presets;
}

const DrivingPreset& drivingPreset(int index) {
  const auto& all = drivingPresets();
  // The range is tested before the cast, because -1 as a size_t would index far outside the array.
  return index >= 0 && index < kPresetCount ? all[static_cast<std::size_t>(index)] : all[kRacingPreset];
}

}  // namespace vehicle
