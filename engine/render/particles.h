#pragma once
// A particle emitter as data: dust behind wheels, a nitro flame, sparks, the
// fire of an explosion. Particles live in world space and are moved here, in
// the emitter's Update; the frontend draws each as a soft camera-facing disc
// whose colour and size run from the start values to the end values over its
// life.
#include <cstdint>
#include <vector>

#include "engine/core/object.h"

namespace kv {

struct Particle {
  Vec3 position, velocity;
  float age = 0, life = 1;  // seconds
};

class ParticleEmitter : public Component {
 public:
  bool emitting = true;
  float rate = 20;       // particles a second while emitting
  float lifetime = 1;    // seconds; each particle lives 0.6 to 1 times this
  float speed = 2;       // m/s along the emitter's forward axis
  float speedJitter = 0.4f;  // fraction of the speed taken off at random
  float spread = 20;     // half-angle of the cone, degrees
  float radius = 0;      // particles start anywhere within this many metres
  Vec3 gravity{};        // m/s²
  float drag = 0;        // share of the velocity lost per second
  float startSize = 0.4f, endSize = 1.2f;  // diameter, metres
  Color startColor{1, 1, 1, 1}, endColor{1, 1, 1, 0};
  bool additive = false;  // glows (fire, sparks) rather than covers (dust, smoke)
  int maxParticles = 256;
  int burstOnEnable = 0;  // particles emitted at once whenever the emitter is switched on (an explosion)

  // A burst of `count` particles now, emitting or not.
  void emit(int count);
  // Drops every particle (a reset, a vehicle put back on the road).
  void clear() { particles_.clear(); }
  const std::vector<Particle>& particles() const { return particles_; }

  // Ages and moves the particles by `dt` seconds, then spawns the rate's share.
  void step(float dt);
  void Update() override;
  void OnEnable() override { emit(burstOnEnable); }

 private:
  void spawn();
  float random01();

  std::vector<Particle> particles_;
  float carry_ = 0;  // fraction of a particle owed by the rate
  std::uint32_t seed_ = 0x9e3779b9u;
};

}  // namespace kv
