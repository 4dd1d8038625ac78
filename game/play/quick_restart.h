#pragma once
// The restart key of a level: the reset key (R unless the player changed it,
// or the gamepad's Y) held for half a second starts the attempt again at
// once, without the loading screen, as the result screen's retry does. Not
// while a pause or revive dialog is up. A tap is the reset prompt's.
#include <algorithm>

#include "engine/core/engine.h"

class QuickRestart : public kv::Component {
 public:
  static constexpr float kHoldSeconds = 0.5f;

  void Update() override;
  void Restart();
  // Share of the hold done, 0 to 1 (for the HUD's fill).
  float progress() const { return std::min(held_ / kHoldSeconds, 1.0f); }

 private:
  float held_ = 0;
  bool done_ = false;
};
