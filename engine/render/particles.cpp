/*
 * Moves, ages and removes an emitter's particles, then adds new ones. Update feeds the frame time
 * to step, which spawns after moving, so new particles are first seen at their starting point;
 * bursts go through the same spawn and its limit.
 */
#include "engine/render/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"

namespace kv {

float ParticleEmitter::random01() {
  // xorshift: each emitter its own cheap, repeatable sequence.
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  // Uses the low 24 bits, which a float holds exactly; both 0 and 1 can occur.
  return static_cast<float>(seed_ & 0xffffffu) / static_cast<float>(0xffffffu);
}

void ParticleEmitter::spawn() {
  if (static_cast<int>(particles_.size()) >= std::max(maxParticles, 0)) return;
  const Transform& t = transform();
  // A direction inside the cone round the forward axis.
  const float cone = std::clamp(spread, 0.0f, 180.0f) * kDeg2Rad;
  // Drawing the cosine evenly spreads directions evenly over the cone's solid angle instead of
  // crowding its axis.
  const float cosA = 1 - random01() * (1 - std::cos(cone));
  const float sinA = std::sqrt(std::max(0.0f, 1 - cosA * cosA));
  const float turn = random01() * 2 * kPi;
  const Vec3 local{sinA * std::cos(turn), sinA * std::sin(turn), cosA};
  Particle p;
  p.velocity = t.transformDirection(local) * (speed * (1 - speedJitter * random01()));
  p.position = t.position();
  if (radius > 0)
    p.position += Vec3{random01() * 2 - 1, random01() * 2 - 1, random01() * 2 - 1} * radius;
  p.life = std::max(0.01f, lifetime * (0.6f + 0.4f * random01()));
  particles_.push_back(p);
}

void ParticleEmitter::emit(int count) {
  for (int i = 0; i < count; ++i) spawn();
}

void ParticleEmitter::step(float dt) {
  if (dt <= 0) return;
  const float keep = std::max(0.0f, 1 - drag * dt);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity = (p.velocity + gravity * dt) * keep;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
  if (!emitting || rate <= 0) {
    // Forgets the owed fraction while switched off.
    carry_ = 0;
    return;
  }
  carry_ += rate * dt;
  // At 20 a second and dt 0.08, 1.6 are owed: one spawns and 0.6 carries over.
  const int n = static_cast<int>(carry_);
  carry_ -= static_cast<float>(n);
  emit(n);
}

void ParticleEmitter::Update() { step(engine().time().deltaTime); }

}  // namespace kv
