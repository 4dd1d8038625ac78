#pragma once
// Small components of the level scene's content: the designer's racing line
// of a course, the intro camera sequence, the reset prompt's pulse, and hard
// impacts as the source of vehicle damage, the sound of a pickup.
#include <vector>

#include "content/level/course_data.h"
#include "engine/core/engine.h"
#include "engine/render/animation.h"
#include "engine/render/particles.h"

class Level;

namespace content::level {

// The racing line of a course, from start to finish (the autopilot's targets).
class CourseRoute : public kv::Component {
 public:
  std::vector<RoutePoint> points;
  bool loop = false;  // survival courses: keep driving round
};

// Cycles a level's intro cameras while its story plays and, once the player
// has control, switches them off and releases the opponents (Level's own
// DeActiveCameras).
class IntroSequence : public kv::Component {
 public:
  kv::Ref<Level> level;
  float secondsPerCamera = 3.5f;

  void Start() override;

 private:
  kv::Routine cycle();
};

// Pulses the reset prompt while its animator is on; the spawner stops it by
// disabling the animator and putting the scale back to 1.
class PromptPulse : public kv::Component {
 public:
  kv::Ref<kv::Animator> animator;
  float amount = 0.12f, speed = 6;

  void Update() override;
};

// Plays its object's audio source when the watched object is switched off:
// a pickup taken (the health kit hides its inner box on the pick).
class PickupSound : public kv::Component {
 public:
  kv::Ref<kv::GameObject> watched;

  void Update() override;

 private:
  bool wasShown_ = true;
};

// Damage from hard impacts: a sudden change of the vehicle's velocity within
// one physics step (a wall hit head on, a flat landing from high up) costs
// one hit of the HUD's damage and a crash of the car's sound, at most once
// per `coolDown` seconds, while the attempt runs. Resets and take-overs move the vehicle by hand and are not
// impacts.
class ImpactDamage : public kv::Component {
 public:
  float threshold = 14;  // m/s of velocity change in one physics step
  float coolDown = 1.0f;
  kv::Ref<kv::ParticleEmitter> sparks;  // bursts at each hit

  void OnEnable() override { primed_ = false; }
  void FixedUpdate() override;

  int hits() const { return hits_; }

 private:
  kv::Vec3 last_{};
  bool primed_ = false;
  double lastHit_ = -1e9;
  int hits_ = 0;
};

}  // namespace content::level
