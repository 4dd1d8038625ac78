/*
 * Runs small scene behaviours: a camera cycle as a coroutine, a prompt's pulse and a pickup's
 * sound per frame, and impact damage per physics step. Each component keeps its own state and does
 * nothing while its references are missing. The intro and the damage also follow the game flags in
 * MConstants.
 */
#include "content/level/scene_parts.h"

#include <cmath>

#include "engine/physics/rigidbody.h"
#include "game/play/hud_menu_manager.h"
#include "game/play/levels_manager.h"
#include "game/state/mconstants.h"
#include "engine/audio/audio.h"
#include "vehicle/vehicle_audio.h"
#include "vehicle/vehicle_controller.h"

namespace content::level {

void IntroSequence::Start() {
  if (level) StartCoroutine(cycle());
}

kv::Routine IntroSequence::cycle() {
  co_await kv::NextFrame();  // the start sequence has decided on the story by now
  const int n = static_cast<int>(level->CamerasList.size());
  // `k` counts from 0 but cameras from 1: three cameras give 1, 2, 3, 1. An empty list skips the
  // loop.
  for (int k = 0; n > 0 && !MConstants::isGameStarted; k = (k + 1) % n) {
    level->ActiveCamera(k + 1);
    const double until = engine().time().time + secondsPerCamera;
    co_await kv::WaitUntil([this, until] { return MConstants::isGameStarted || engine().time().time >= until; });
  }
  level->DeActiveCameras();
}

void PromptPulse::Update() {
  if (!animator || !animator->enabled()) return;
  const float s = 1 + amount * std::sin(static_cast<float>(engine().time().unscaledTime) * speed);
  transform().setLocalScale({s, s, 1});
}

void PickupSound::Update() {
  const bool shown = watched && watched->activeSelf();
  if (wasShown_ && !shown)
    if (auto* source = gameObject().GetComponent<kv::AudioSource>()) source->Play();
  wasShown_ = shown;
}

void ImpactDamage::FixedUpdate() {
  auto* body = gameObject().GetComponent<kv::Rigidbody>();
  if (!body) return;
  const kv::Vec3 v = body->velocity();
  const bool running = MConstants::isGameStarted && !MConstants::isGameOver;
  // Dropping `primed_` makes the next normal step only record a velocity, so the jump caused by a
  // reset never counts as an impact.
  if (vehicle::VehicleController::isResetting || body->isKinematic() || !running) {
    primed_ = false;
    return;
  }
  // At the default threshold, 15 m/s stopped dead in one step counts; braking spread over many
  // steps does not.
  if (primed_ && (v - last_).length() > threshold) {
    const double now = engine().time().time;
    if (now - lastHit_ >= coolDown && HudMenuManager::instance) {
      lastHit_ = now;
      ++hits_;
      HudMenuManager::instance->doDamage();
      if (kv::ParticleEmitter* burst = sparks.getIfAlive()) burst->emit(40);
      if (auto* sound = gameObject().GetComponentInChildren<vehicle::VehicleAudio>()) sound->PlayCrash((v - last_).length());
    }
  }
  last_ = v;
  primed_ = true;
}

}  // namespace content::level
