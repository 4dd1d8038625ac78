// The particle emitter's simulation: the rate's share each frame, bursts,
// ageing out, gravity and drag, and the cap.
#include <gtest/gtest.h>

#include "engine/render/particles.h"
#include "tests/support/test_world.h"

using namespace kv;

namespace {

// Runs a particle emitter and checks how many particles live and how they move. Continuous
// emission, direct bursts and the burst on activation are tested apart by switching emission off
// where the rate would disturb the count. Counts are taken after whole frames, while motion is
// advanced with explicit steps to give exact values.
TEST(Particles, RateBurstLifetimeAndCap) {
  test::TestWorld w;
  auto& go = w->createObject("Emitter");
  auto& e = go.AddComponent<ParticleEmitter>();
  e.rate = 30;
  e.lifetime = 10;
  w.seconds(1);
  EXPECT_NEAR(static_cast<int>(e.particles().size()), 30, 1) << "a second at 30 a second";

  e.emitting = false;
  e.emit(5);
  // At least 29 particles from the first second plus the burst of 5 make 34.
  EXPECT_EQ(e.particles().size() >= 34u, true) << "a burst adds at once, emitting or not";
  w.seconds(11);
  EXPECT_TRUE(e.particles().empty()) << "every particle has outlived its life";

  e.maxParticles = 8;
  e.emit(20);
  // The emitter is empty here, so 8 of the 20 fit and the rest are not created.
  EXPECT_EQ(e.particles().size(), 8u);
}

TEST(Particles, MoveAlongTheEmitterThenFallAndSlow) {
  test::TestWorld w;
  auto& go = w->createObject("Emitter");
  go.transform().setPosition({0, 5, 0});
  go.transform().setRotation(Quat::euler(0, 90, 0));  // forward is +x
  auto& e = go.AddComponent<ParticleEmitter>();
  e.emitting = false;
  // Without spread or jitter the particle leaves straight along +x at 10, so a 0.1 s step moves it
  // exactly 1.
  e.spread = 0;
  e.speedJitter = 0;
  e.speed = 10;
  e.lifetime = 5;
  e.emit(1);
  e.step(0.1f);
  ASSERT_EQ(e.particles().size(), 1u);
  // Copied, because later steps change the emitter's own particles.
  const Particle first = e.particles()[0];
  EXPECT_NEAR(first.position.x, 1.0f, 1e-3f);
  EXPECT_NEAR(first.position.y, 5.0f, 1e-3f);

  e.gravity = {0, -10, 0};
  e.drag = 2;
  for (int i = 0; i < 10; ++i) e.step(0.1f);
  const Particle later = e.particles()[0];
  EXPECT_LT(later.position.y, 4.0f) << "gravity pulls it down";
  // A drag of 2 over one second leaves about 10 * exp(-2) = 1.35.
  EXPECT_LT(later.velocity.x, 1.5f) << "drag takes most of its speed";
  EXPECT_GT(later.velocity.x, 0.0f);
}

TEST(Particles, SwitchingOnBurstsOnce) {
  test::TestWorld w;
  auto& go = w->createObject("Fireball");
  go.SetActive(false);
  auto& e = go.AddComponent<ParticleEmitter>();
  e.emitting = false;
  e.lifetime = 10;
  // Set while the object is inactive, so the value is in place before the first activation.
  e.burstOnEnable = 25;
  w.frames(2);
  EXPECT_TRUE(e.particles().empty()) << "nothing while switched off";
  go.SetActive(true);
  w.frames(1);
  EXPECT_EQ(e.particles().size(), 25u);
  w.frames(10);
  EXPECT_EQ(e.particles().size(), 25u) << "one burst, not one a frame";
}

}  // namespace
