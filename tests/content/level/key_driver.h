#pragma once
// A test player that is not the autopilot: it drives a level with the
// keyboard alone (gas, brake, left, right, nitro, handbrake and reset, each
// only pressed or released), changes a key no sooner than a human reaction
// time after what it reacts to, and knows of the course only what the frame
// shows: the guide arrow's drawn direction, the gate ahead when the view
// shows it (GateView), the HUD's reset prompt, its own car, and the scene
// under and ahead of it as the camera sees it (where there is ground or deck
// to drive on, where a wall stands). It never reads the course's data.
#include <deque>
#include <optional>

#include "engine/core/engine.h"
#include "tests/content/level/gate_view.h"

namespace level_test {

class KeyDriver {
 public:
  static constexpr double kReactionSeconds = 0.15;

  // Looks, decides and moves its fingers; call after every engine frame.
  void frame(kv::Engine& engine);

  int keyChanges() const { return changes_; }
  int resets() const { return resets_; }
  // Frames on which it steered by a gate it saw, and by the arrow alone.
  int byGate() const { return byGate_; }
  int byArrow() const { return byArrow_; }

  struct Keys {
    bool gas = false, brake = false, left = false, right = false, nitro = false, handbrake = false, reset = false;
    bool operator==(const Keys&) const = default;
  };

 private:
  Keys decide(kv::Engine& engine);
  void press(kv::Engine& engine, const Keys& keys);
  // How good it looks to drive along `heading` (degrees) from `pos`: what
  // lies that way up to a few seconds ahead (lower is better; large: a drop
  // or a wall).
  float hazard(kv::Engine& engine, kv::Vec3 pos, float heading, float speed) const;

  GateView view_;
  std::optional<kv::Vec3> aim_;       // where it is making for
  kv::GameObject* aimGate_ = nullptr;  // the gate last seen, while the arrow still points at it
  std::deque<std::pair<double, Keys>> planned_;
  Keys held_;
  int changes_ = 0, resets_ = 0, byGate_ = 0, byArrow_ = 0;
  double stuckFor_ = 0, reverseUntil_ = -1, lastTime_ = 0;
  bool reverseLeft_ = false;
};

}  // namespace level_test
