/*
 * Small per-frame motions written straight to local transforms, plus a one-time trigger for the
 * start of play. Each component works alone on its own object or references, and the moving ones
 * scale with game time.
 */
#include "content/level/effect_parts.h"

#include <algorithm>
#include <cmath>

#include "game/effects/camera_effects.h"
#include "game/state/mconstants.h"

using namespace kv;

namespace content::level {

void RainFall::Update() {
  const float dt = engine().time().deltaTime;
  for (GameObject* streak : gameObject().children()) {
    Vec3 p = streak->transform().localPosition();
    p.y -= speed * dt;
    // Adding the height instead of resetting keeps the overshoot: in a box 30 high, -15.2 becomes
    // 14.8, so streaks stay evenly spread.
    if (p.y < -box.y / 2) p.y += box.y;
    streak->transform().setLocalPosition(p);
  }
}

void CheerMotion::Start() {
  if (!animation) animation = gameObject().GetComponent<Animation>();
  // Update sets rest plus lift from this position, so lifts do not add up.
  rest_ = transform().localPosition();
}

void CheerMotion::Update() {
  if (!animation) return;
  const std::string& clip = animation->playing();
  // Each figure keeps its own phase: the clip time the crowd set plus game time.
  const float t = animation->time(clip) + static_cast<float>(engine().time().time);
  float lift = 0;
  // The absolute sine bounces upwards from rest and does not dip below it.
  if (clip.rfind("applause", 0) == 0) lift = 0.08f * std::fabs(std::sin(t * 9));
  else if (clip.rfind("celebration", 0) == 0) lift = 0.45f * std::fabs(std::sin(t * 4.5f));
  transform().setLocalPosition(rest_ + Vec3{0, lift, 0});
}

void DriverLean::Update() {
  if (!animator) return;
  // Left wins if both flags are set. At 4 per second, upright to full lean takes a quarter of a
  // second.
  const float goal = animator->GetBool("leftturn") ? 1.0f : animator->GetBool("rightturn") ? -1.0f : 0.0f;
  lean_ = moveTowards(lean_, goal, 4 * engine().time().deltaTime);
  transform().setLocalRotation(Quat::angleAxis(lean_ * angle, Vec3::forward()));
}

void StartOfPlay::Update() {
  // The latch keeps this to one run, although StartCountdown switches isGameStarted off and on
  // again.
  if (started_ || !MConstants::isGameStarted) return;
  started_ = true;
  if (swoop) swoop->setEnabled(true);
  if (hint) hint->SetActive(true);
}

}  // namespace content::level
