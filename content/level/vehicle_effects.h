#pragma once
// What a driven car shows besides itself: dust behind the wheels, the nitro
// flame, reverse lamps, and a kick to the camera's shake when it lands from
// a jump. Sparks of hard impacts come from ImpactDamage through `sparks`.
#include <array>

#include "engine/core/engine.h"
#include "engine/render/particles.h"

namespace vehicle {
class VehicleDynamics;
}

namespace content::level {

// Shakes its camera for a moment: an additive offset on Camera::shakeOffset
// that dies away, leaving whatever moves the camera undisturbed.
class CameraShake : public kv::Component {
 public:
  float frequency = 22;   // wobbles a second
  float decay = 5;        // share of the strength lost a second (exponential)
  float maxStrength = 0.6f;  // metres

  // Adds `metres` of shake (a landing from high up kicks harder).
  void kick(float metres);
  float strength() const { return strength_; }

  void LateUpdate() override;
  void OnDisable() override;

 private:
  float strength_ = 0, phase_ = 0;
};

class VehicleEffects : public kv::Component {
 public:
  std::array<kv::Ref<kv::ParticleEmitter>, 2> dust;  // behind the rear wheels
  kv::Ref<kv::ParticleEmitter> nitroFlame;
  kv::Ref<kv::GameObject> reverseLights;
  float dustPerMetre = 1.6f;    // particles for each metre driven, at each rear wheel
  float landingAirtime = 0.35f;  // seconds off the ground before a landing shakes the camera

  void Start() override;
  void Update() override;

 private:
  vehicle::VehicleDynamics* car_ = nullptr;
  float airborne_ = 0;
  float fallSpeed_ = 0;
};

}  // namespace content::level
