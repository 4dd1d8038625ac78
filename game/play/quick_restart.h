#pragma once
// The restart key of a level: R (or the gamepad's Y, which the desktop maps
// to R) held for half a second starts the attempt again at once, without the
// loading screen, as the result screen's retry does. Not while a pause or
// revive dialog is up.
#include "engine/core/engine.h"

class QuickRestart : public kv::Component {
 public:
  static constexpr float kHoldSeconds = 0.5f;

  void Update() override;
  void Restart();

 private:
  float held_ = 0;
  bool done_ = false;
};
