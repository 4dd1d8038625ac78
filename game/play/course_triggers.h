#pragma once
// The course's small trigger volumes: falls, finish volumes, start gates,
// camera zones, and the position indicator of the HUD.
#include "engine/core/engine.h"
#include "engine/physics/collider.h"

// Falling into it shows the reset prompt.
class FallTrigger : public kv::Component {
 public:
  void OnTriggerEnter(kv::Collider& other) override;
};

// Reaching it ends the attempt (as won when a finish ramp was passed).
class FinishGame : public kv::Component {
 public:
  void OnTriggerEnter(kv::Collider& other) override;
};

// A start gate that disappears once the player drives through it.
class StartHider : public kv::Component {
 public:
  void OnTriggerEnter(kv::Collider& other) override;
};

// A camera zone; it has no effect.
class SwitchCameraTrigger : public kv::Component {
 public:
  void OnTriggerEnter(kv::Collider&) override {}
};

// The race-position indicator; hidden while the profile hides opponents.
class IndicatorController : public kv::Component {
 public:
  void Start() override;
};
