#pragma once
// The low-end device check, run once when the component is created (in the
// first scene, before the ad components load their ads).
#include "engine/core/engine.h"

class ZelkDeviceSettings : public kv::Component {
 public:
  static constexpr int kLowEndMemoryMB = 1024;

  void Awake() override { LowDeviceCheck(); }
  // Sets AdConstants::limitAds on a device whose system text names Android
  // 8.1 or whose memory is under 1024 MB; leaves it alone otherwise.
  void LowDeviceCheck();
};
