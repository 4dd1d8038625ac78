/*
 * Small independent components that move transforms or scroll textures as time passes. Some add up
 * frame time, some compute the value straight from a clock, and one copies another object's
 * position on a repeating call.
 */
#include "game/effects/looping_motions.h"

#include <algorithm>
#include <cmath>

using namespace kv;

// ---- MoveRepeatedly ----

void MoveRepeatedly::Start() {
  if (!targetPoint) return;
  // Both ends are read once, so moving the target later does not change the path.
  StartCoroutine(loop(transform().position(), targetPoint->transform().position()));
}

Routine MoveRepeatedly::loop(Vec3 a, Vec3 b) {
  for (int leg = 0;; ++leg) {
    co_await WaitForSeconds(WaitTime);
    const Vec3 from = leg % 2 == 0 ? a : b, to = leg % 2 == 0 ? b : a;
    // One leg: progress p grows by the frame's share of MoveSpeed seconds;
    // the leg ends after the frame in which it reaches 1 (a leg of no
    // duration lands at once).
    float p = 0;
    while (p < 1) {
      // With MoveSpeed 2, a frame of 0.02 seconds adds 0.01, so a leg takes about 100 frames.
      p = MoveSpeed > 0 ? p + engine().time().deltaTime / MoveSpeed : 1;
      transform().setPosition(from + (to - from) * std::min(p, 1.0f));
      co_await NextFrame();
    }
  }
}

// ---- MovingBird ----

void MovingBird::Start() {
  tempPosition = transform().position();
  startHeight_ = tempPosition.y;
}

void MovingBird::FixedUpdate() {
  tempPosition.x += horizontalSpeed * engine().time().deltaTime;
  const auto t = static_cast<float>(engine().time().realtimeSinceStartup());
  // Computed from the starting height and not added up, so the bob cannot drift.
  tempPosition.y = startHeight_ + std::sin(t * verticalSpeed) * amplitude;
  transform().setPosition(tempPosition);
}

// ---- Rotator ----

void Rotator::Update() {
  _Time += engine().time().deltaTime;
  // A full swing there and back takes 2π × _Period seconds, about 6.3 for a period of 1; a period
  // of 0 holds it still at angle 0.
  const float swing = _Period != 0 ? std::sin(_Time / _Period) * _Angle : 0;
  transform().setLocalRotation(Quat::angleAxis(swing, Vec3::forward()));
}

// ---- ObjectRotation ----

void ObjectRotation::Update() { transform().rotate({kDegreesPerSecond * engine().time().deltaTime, 0, 0}); }

// ---- FollowTargetCustom ----

FollowTargetCustom::FollowTargetCustom() { expose("Follow", &FollowTargetCustom::Follow); }

// The string must match the name exposed in the constructor.
void FollowTargetCustom::Start() { InvokeRepeating("Follow", 2, 2); }

void FollowTargetCustom::Follow() {
  if (target) transform().setPosition(target->transform().position() + offset);
}

// ---- WaterScroll ----

void WaterScroll::Start() {
  if (!rend) rend = gameObject().GetComponent<MeshRenderer>();
}

void WaterScroll::Update() {
  if (!rend) return;
  auto material = rend->material();
  if (!material) return;
  const auto t = static_cast<float>(engine().time().time);
  material->SetTextureOffset(name1, {t * scrollSpeed1, 0});
  material->SetTextureOffset(name2, {t * scrollSpeed2, 0});
}
