// Rigid bodies, colliders and queries on a small world stepped by hand.
#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "tests/support/test_world.h"

using namespace kv;

namespace {

// Builds small physics worlds, advances them by frames or seconds, and compares positions,
// velocities and ray hits with values worked out by hand. The ground and box helpers create the
// static floor and the dynamic bodies that the tests share. Tests that need exact speeds turn
// gravity off first, since it would add to every step. The default floor is 1 thick and centred at
// y = -0.5, which puts its top at y = 0.
GameObject& ground(Engine& e, Vec3 size = {100, 1, 100}, Vec3 at = {0, -0.5f, 0}) {
  auto& g = e.createObject("Ground");
  g.transform().setPosition(at);
  g.AddComponent<BoxCollider>().size = size;
  return g;
}

// The pose is set before the collider and body are added, so neither is first created at another
// place. The box has no rotation, which keeps its faces on the axes for the hand-worked distances.
Rigidbody& box(Engine& e, Vec3 at, float mass = 1, Vec3 size = {1, 1, 1}) {
  auto& go = e.createObject("Box");
  go.transform().setPosition(at);
  go.AddComponent<BoxCollider>().size = size;
  auto& rb = go.AddComponent<Rigidbody>();
  rb.setMass(mass);
  return rb;
}

}  // namespace

TEST(Bodies, FallAndRestOnStaticGround) {
  test::TestWorld w;
  ground(w.engine());
  auto& rb = box(w.engine(), {0, 5, 0});
  w.seconds(0.5);
  EXPECT_LT(rb.velocity().y, -3.0f);  // free fall: about -4.9 m/s after 0.5 s
  w.seconds(3);
  // The floor's top is at 0, so a unit box comes to rest with its centre half a unit above it.
  EXPECT_NEAR(rb.transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(rb.velocity().length(), 0.0f, 0.05f);
}

TEST(Bodies, ForceModes) {
  test::TestWorld w;
  Physics::of(w.engine()).setGravity({});
  auto& rb = box(w.engine(), {0, 0, 0}, 2);
  w.frames(1);
  rb.AddForce({4, 0, 0}, ForceMode::Impulse);  // 4 N·s on 2 kg
  // An impulse changes the velocity at once, with no frame in between: 4 / 2 = 2 m/s.
  EXPECT_FLOAT_EQ(rb.velocity().x, 2.0f);
  rb.AddForce({0, 1, 0}, ForceMode::VelocityChange);
  EXPECT_FLOAT_EQ(rb.velocity().y, 1.0f);
  rb.setVelocity({});
  for (int i = 0; i < 50; ++i) {  // 10 N for 1 s on 2 kg
    // The default mode applies a force for one step only, so it is added again each time. Every
    // 0.02 s frame gives 10 / 2 * 0.02 = 0.1 m/s, and 50 of them give 5.
    rb.AddForce({10, 0, 0});
    w->frame(0.02);
  }
  EXPECT_NEAR(rb.velocity().x, 5.0f, 0.01f);
}

TEST(Bodies, TeleportByGameCodeKeepsVelocityAndMovesTheBody) {
  test::TestWorld w;
  Physics::of(w.engine()).setGravity({});
  auto& rb = box(w.engine(), {0, 0, 0});
  rb.setVelocity({1, 0, 0});
  w.frames(6);
  rb.transform().setPosition({50, 0, 0});
  w.frames(6);
  // Six frames last 0.1 s, so at 1 m/s the body travels 0.1 on from where it was put. The
  // tolerance equals one fixed step of travel.
  EXPECT_NEAR(rb.transform().position().x, 50.1f, 0.02f);
  EXPECT_FLOAT_EQ(rb.velocity().x, 1.0f);
  RaycastHit hit;
  // The ray is aimed at the new place, so it hits only if the collider moved along with the
  // transform.
  EXPECT_TRUE(Physics::of(w.engine()).Raycast({50, 10, 0}, {0, -1, 0}, hit));
}

TEST(Bodies, KinematicBodyFollowsItsTransformAndPushes) {
  test::TestWorld w;
  ground(w.engine());
  auto& pusher = box(w.engine(), {-3, 0.5f, 0}, 1, {1, 1, 4});
  pusher.setIsKinematic(true);
  auto& pushed = box(w.engine(), {0, 0.5f, 0});
  for (int i = 0; i < 60; ++i) {
    // Sixty moves of 0.05 carry the pusher from x = -3 to 0. Its front face ends at 0.5, so the
    // pushed box's centre has to be near 1 or beyond.
    pusher.transform().translate({0.05f, 0, 0});
    w.frames(1);
  }
  // The contact must not push a kinematic body back, hence the tight tolerance.
  EXPECT_NEAR(pusher.transform().position().x, 0.0f, 1e-4f);
  EXPECT_GT(pushed.transform().position().x, 0.9f);
}

TEST(Queries, RaycastLinecastMaskAndTriggers) {
  test::TestWorld w;
  ground(w.engine());
  auto& wall = w->createObject("Wall");
  wall.layer = 3;
  wall.transform().setPosition({0, 1, 10});
  wall.AddComponent<BoxCollider>().size = {4, 2, 1};
  auto& zone = w->createObject("Zone");
  zone.transform().setPosition({0, 1, 5});
  auto& zc = zone.AddComponent<BoxCollider>();
  zc.isTrigger = true;
  zc.size = {4, 2, 1};

  auto& ph = Physics::of(w.engine());
  RaycastHit hit;
  ASSERT_TRUE(ph.Raycast({0, 1, 0}, {0, 0, 1}, hit, 100));
  EXPECT_EQ(hit.gameObject(), &wall);
  // The wall is centred at z = 10 and 1 deep, so its near face is at 9.5. The zone in front of it
  // is a trigger, which a query skips by default.
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 9.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);

  // With triggers included, the zone's near face at z = 4.5 comes before the wall.
  ASSERT_TRUE(ph.Raycast({0, 1, 0}, {0, 0, 1}, hit, 100, kAllLayers, QueryTriggers::Collide));
  EXPECT_EQ(hit.gameObject(), &zone);
  EXPECT_FALSE(ph.Raycast({0, 1, 0}, {0, 0, 1}, hit, 100, ~(1 << 3)));  // wall masked out, ground not on the ray
  EXPECT_FALSE(ph.Raycast({0, 1, 0}, {0, 0, 1}, 9.0f));                // too short
  ASSERT_TRUE(ph.Linecast({0, 5, 0}, {0, -5, 0}, hit));
  EXPECT_EQ(hit.gameObject()->name, "Ground");
  EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
  // A linecast covers only the segment between its two points, and this one ends 1 above the
  // floor.
  EXPECT_FALSE(ph.Linecast({0, 5, 0}, {0, 1, 0}, hit));

  // A moving body is hit at its current place, and the hit names its body.
  auto& rb = box(w.engine(), {20, 0.5f, 0});
  // No frame has run since this box was created, so the query has to pick up new bodies by itself.
  // The top face is at 0.5 + 0.5 = 1.
  ASSERT_TRUE(ph.Raycast({20, 10, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.rigidbody, &rb);
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
  // Disabled colliders are not hit.
  wall.GetComponent<BoxCollider>()->setEnabled(false);
  EXPECT_FALSE(ph.Raycast({0, 1, 0}, {0, 0, 1}, hit, 100));
}

TEST(Queries, MeshColliderRampFromPrimitive) {
  test::TestWorld w;
  auto& ramp = w->createObject("Ramp");
  ramp.transform().setPosition({0, 1, 0});
  ramp.transform().setLocalScale({4, 2, 8});  // rises 2 over 8 along +z
  ramp.AddComponent<MeshFilter>().primitive = PrimitiveType::Wedge;
  ramp.AddComponent<MeshCollider>();
  RaycastHit hit;
  ASSERT_TRUE(Physics::of(w.engine()).Raycast({0, 10, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);  // halfway up
  // A slope rising 2 over 8 has the normal (0, 8, -2) / sqrt(68), about (0, 0.97, -0.24), which
  // leans back against the climb.
  EXPECT_GT(hit.normal.y, 0.9f);
  EXPECT_LT(hit.normal.z, -0.2f);
}

TEST(Explosion, DirectionFalloffAndRadius) {
  struct Case {
    Vec3 at;
    float expectSpeed;  // along the push
  };
  // Force 100 N·s on 1 kg, radius 10, centre at the origin; the closest
  // point of the unit box lies 0.5 nearer than its centre.
  const Case cases[] = {
      {{5.5f, 0, 0}, 100 * (1 - 5.0f / 10)},
      {{2.5f, 0, 0}, 100 * (1 - 2.0f / 10)},
      {{0, 0, 10.4f}, 100 * (1 - 9.9f / 10)},
      {{10.5f, 0, 0}, 0},  // closest point exactly at the radius
      {{30, 0, 0}, 0},
  };
  // Each case gets a fresh world, so no speed carries over. The third one has its centre outside
  // the radius but its closest point 9.9 away, and so still gets 1 m/s.
  for (const Case& c : cases) {
    test::TestWorld w;
    Physics::of(w.engine()).setGravity({});
    auto& rb = box(w.engine(), c.at);
    w.frames(1);
    rb.AddExplosionForce(100, {0, 0, 0}, 10);
    Vec3 dir = c.at.normalized();
    EXPECT_NEAR(dot(rb.velocity(), dir), c.expectSpeed, 1e-3f) << c.at.x << "," << c.at.z;
    // Taking away the part along the push must leave nothing, so the body gains no sideways speed.
    EXPECT_NEAR((rb.velocity() - dir * dot(rb.velocity(), dir)).length(), 0.0f, 1e-4f);
  }
  // The upward modifier lowers the apparent centre: the push gains an upward part.
  test::TestWorld w;
  Physics::of(w.engine()).setGravity({});
  auto& rb = box(w.engine(), {5.5f, 0, 0});
  w.frames(1);
  rb.AddExplosionForce(100, {0, 0, 0}, 10, 5);
  // From a centre lowered by 5, the line to the box's centre rises 5 over 5.5 across, a ratio of
  // about 0.9, well above the 0.5 asked for.
  EXPECT_GT(rb.velocity().y, 0.5f * rb.velocity().x);
  // Applied at the closest point off the centre line, it also spins the body.
  test::TestWorld w2;
  Physics::of(w2.engine()).setGravity({});
  auto& rb2 = box(w2.engine(), {3, 0.8f, 0});
  w2.frames(1);
  // The box's closest point to the origin is its corner edge at (2.5, 0.3). A push from the origin
  // through that point misses the centre at (3, 0.8), which gives a turning moment about z.
  rb2.AddExplosionForce(100, {0, 0, 0}, 10);
  EXPECT_GT(rb2.angularVelocity().length(), 0.1f);
}

TEST(Determinism, SameInputsSameTrajectoryToTheBit) {
  // Each call builds its own world and returns only positions, so the two runs share no state.
  auto run = [] {
    test::TestWorld w;
    ground(w.engine());
    std::vector<Rigidbody*> boxes;
    // The boxes are stacked with small sideways offsets, so they land on one another off centre
    // and the result depends on many contacts.
    for (int i = 0; i < 6; ++i) boxes.push_back(&box(w.engine(), {0.3f * i, 2.0f + 1.1f * i, 0.2f * i}));
    boxes[0]->setVelocity({3, 0, 1});
    w.seconds(3);
    std::vector<Vec3> out;
    for (auto* b : boxes) out.push_back(b->transform().position());
    return out;
  };
  auto a = run(), b = run();
  // Compared without a tolerance, because any difference in the order of the solver's work could
  // show up in the last digits.
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << i;
}

TEST(Bodies, RestingBodySleepsAndWakesWhenPushed) {
  test::TestWorld w;
  ground(w.engine());
  auto& rb = box(w.engine(), {0, 0.5f, 0});
  w.seconds(4);
  EXPECT_TRUE(rb.IsSleeping());
  // The force wakes the body at once. Acting for one 0.02 s step on 1 kg, 200 N gives about 4 m/s
  // before friction.
  rb.AddForce({0, 0, 200});
  EXPECT_FALSE(rb.IsSleeping());
  w.seconds(0.5);
  EXPECT_GT(rb.transform().position().z, 0.1f);
  // The box may still be sliding here; an explicit sleep also clears its velocity.
  rb.Sleep();
  EXPECT_TRUE(rb.IsSleeping());
  EXPECT_EQ(rb.velocity(), Vec3{});
  rb.WakeUp();
  EXPECT_FALSE(rb.IsSleeping());
}

namespace {
TEST(Bodies, FrozenRotationIgnoresTorqueButStillMoves) {
  test::TestWorld w;
  auto& free = box(w.engine(), {0, 5, 0});
  auto& frozen = box(w.engine(), {5, 5, 0});
  frozen.setFreezeRotation(true);
  w.frames(1);
  for (Rigidbody* rb : {&free, &frozen}) rb->AddTorque({0, 10, 0}, ForceMode::Impulse);
  w.seconds(0.5);
  EXPECT_GT(free.angularVelocity().length(), 1.0f);
  EXPECT_LT(frozen.angularVelocity().length(), 1e-4f);
  EXPECT_LT(frozen.transform().position().y, 5.0f);  // gravity still acts
  // A w of 1 is the identity rotation, so the body still has the orientation it was created with.
  EXPECT_NEAR(frozen.transform().rotation().w, 1.0f, 1e-5f);
}
}  // namespace
