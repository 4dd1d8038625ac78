#include "content/level/vehicle_effects.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/rigidbody.h"
#include "engine/render/render.h"
#include "vehicle/vehicle_dynamics.h"

namespace content::level {

void CameraShake::kick(float metres) { strength_ = std::min(maxStrength, strength_ + std::max(metres, 0.0f)); }

void CameraShake::LateUpdate() {
  auto* camera = gameObject().GetComponent<kv::Camera>();
  if (!camera) return;
  const float dt = engine().time().deltaTime;
  phase_ += dt * frequency * 2 * kv::kPi;
  strength_ *= std::exp(-decay * dt);
  if (strength_ < 0.002f) strength_ = 0;
  // Two wobbles of unrelated speeds, so the shake does not look like a swing.
  camera->shakeOffset = {std::sin(phase_ * 0.73f) * strength_ * 0.5f, std::sin(phase_) * strength_, 0};
}

void CameraShake::OnDisable() {
  strength_ = 0;
  if (auto* camera = gameObject().GetComponent<kv::Camera>()) camera->shakeOffset = {};
}

void VehicleEffects::Start() { car_ = gameObject().GetComponent<vehicle::VehicleDynamics>(); }

void VehicleEffects::Update() {
  if (!car_) return;
  const float speed = std::fabs(car_->speed());
  const int grounded = car_->groundedWheels();
  // Dust: thicker with speed, only from wheels on the ground.
  for (auto& ref : dust) {
    kv::ParticleEmitter* e = ref.getIfAlive();
    if (!e) continue;
    e->emitting = grounded >= 2 && speed > 4;
    e->rate = std::min(60.0f, speed * dustPerMetre);
  }
  if (kv::ParticleEmitter* flame = nitroFlame.getIfAlive()) flame->emitting = car_->nitroActive() && car_->engineRunning();
  if (kv::GameObject* lamps = reverseLights.getIfAlive()) {
    const bool on = car_->reversing();
    if (lamps->activeSelf() != on) lamps->SetActive(on);
  }

  // A landing: back on the wheels after a while in the air, falling fast.
  const float dt = engine().time().deltaTime;
  if (grounded == 0) {
    airborne_ += dt;
    if (kv::Rigidbody* body = car_->rigidbody()) fallSpeed_ = std::max(fallSpeed_, -body->velocity().y);
    return;
  }
  if (airborne_ >= landingAirtime && fallSpeed_ > 3) {
    if (auto* shake = engine().findObjectOfType<CameraShake>()) shake->kick(std::min(0.5f, fallSpeed_ * 0.035f));
  }
  airborne_ = 0;
  fallSpeed_ = 0;
}

}  // namespace content::level
