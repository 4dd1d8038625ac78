/*
 * Eases an object's scale from a given value to the one it has at the call, advancing each frame
 * until it lands exactly on the goal.
 */
#include "game/effects/tween.h"

#include <algorithm>
#include <cmath>

using namespace kv;

namespace tween {

float evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InOutExpo:
      // The formula gives about 0.0005 at t = 0, so the ends are set exactly.
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
  }
  return t;
}

void ScaleTween::Update() {
  if (!running) return;
  // Unscaled time keeps the tween going while the game is frozen.
  elapsed += engine().time().unscaledDeltaTime;
  if (duration <= 0 || elapsed >= duration) {
    finish();
    return;
  }
  transform().setLocalScale(lerp(from, to, evaluate(ease, elapsed / duration)));
}

// Lands on the goal so that a disabled object is not left half scaled.
void ScaleTween::OnDisable() {
  if (running) finish();
}

void ScaleTween::finish() {
  running = false;
  transform().setLocalScale(to);
}

ScaleTween& scaleFrom(GameObject& go, Vec3 from, float seconds, Ease ease) {
  auto* t = go.GetComponent<ScaleTween>();
  if (!t) t = &go.AddComponent<ScaleTween>();
  if (t->running) t->finish();  // a tween in flight lands first: its goal is the true scale
  t->to = go.transform().localScale();
  t->from = from;
  t->duration = seconds;
  t->ease = ease;
  t->elapsed = 0;
  t->running = true;
  // Applied at once, so the full scale does not show before the first Update().
  go.transform().setLocalScale(from);
  return *t;
}

}  // namespace tween
