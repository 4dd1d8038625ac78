#pragma once
// A small tween facility: animates an object's scale towards a goal over a
// duration with an easing curve, in real time (a tween keeps playing under a
// paused dialog's time scale). A tween that is cut short by its object being
// switched off lands on its goal, so the next one starts from the true scale.
#include "engine/core/engine.h"

namespace tween {

enum class Ease { Linear, InOutExpo };

float evaluate(Ease ease, float t);  // t in 0 … 1

class ScaleTween : public kv::Component {
 public:
  kv::Vec3 from, to;
  float duration = 1;
  Ease ease = Ease::Linear;
  float elapsed = 0;
  bool running = false;

  void Update() override;
  void OnDisable() override;
  void finish();
};

// Sets the object's scale to `from` now and animates it back to the scale it
// has at this call over `seconds`.
ScaleTween& scaleFrom(kv::GameObject& go, kv::Vec3 from, float seconds, Ease ease);

}  // namespace tween
