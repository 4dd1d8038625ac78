// The skidmark ring and its mesh, and the wheels that feed it on a real
// physics ground.
#include <gtest/gtest.h>

#include "game/effects/skidmarks.h"
#include "game/effects/wheel_skidmarks.h"
#include "tests/support/test_world.h"
#include "tests/vehicle/vehicle_fixture.h"

using namespace kv;

namespace {

// A manager with a ring of chosen size. No frames are run, so the mesh changes only when a test
// asks for it through quads().
struct Ring {
  test::TestWorld w;
  SAICSkidmarks* marks = nullptr;

  explicit Ring(int maxMarks = 1024) {
    Engine::ConstructionScope scope(w.engine());
    auto& go = w->createObject("Skidmarks");
    go.AddComponent<MeshFilter>();
    go.AddComponent<MeshRenderer>();
    marks = &go.AddComponent<SAICSkidmarks>();
    // Set while the scope is still open, so the ring is built with this size.
    marks->maxMarks = maxMarks;
  }
  // A straight streak of n sections along +x on flat ground, one unit apart.
  std::int32_t streak(int n, float x0 = 0) {
    // -1 means no predecessor. Passing each returned number into the next call is what links the
    // sections into one streak.
    std::int32_t last = -1;
    for (int i = 0; i < n; ++i) last = marks->AddSkidMark({x0 + static_cast<float>(i), 0, 0}, Vec3::up(), 0.5f, last);
    return last;
  }
  std::size_t quads() {
    // Adding marks does not touch the mesh, so it is rebuilt before counting. A quad is two
    // triangles, hence six indices.
    marks->UpdateSkidmarksMesh();
    return marks->mesh()->triangles.size() / 6;
  }
};

}  // namespace

TEST(Skidmarks, IntensityIsCappedAtOneAndANegativeOneAddsNothing) {
  Ring r;
  EXPECT_EQ(r.marks->AddSkidMark({1, 0, 0}, Vec3::up(), 1.7f, -1), 0);
  EXPECT_FLOAT_EQ(r.marks->skidmarks[0].intensity, 1.0f);
  // Cleared by hand, so that the check below shows the refused mark did not ask for a rebuild.
  r.marks->updated = false;
  // The returned -1 also ends the streak: a caller that passes it on starts a new one with its
  // next mark.
  EXPECT_EQ(r.marks->AddSkidMark({2, 0, 0}, Vec3::up(), -0.1f, 0), -1);
  EXPECT_EQ(r.marks->numMarks, 1);
  EXPECT_FALSE(r.marks->updated);
}

TEST(Skidmarks, AStreakDrawsQuadsBetweenItsSectionsAndTheFirstHasZeroLength) {
  Ring r;
  r.marks->markWidth = 0.4f;
  const Vec3 up = Vec3::up();
  std::int32_t a = r.marks->AddSkidMark({0, 0, 0}, up, 0.3f, -1);
  std::int32_t b = r.marks->AddSkidMark({1, 0, 0}, up, 0.6f, a);
  EXPECT_EQ(r.quads(), 1u);
  // This reference is used again after the next rebuild, so the manager must refill the same mesh
  // and not replace it.
  const Mesh& m = *r.marks->mesh();
  // Both edges of the first section lie at the second one's centre, lifted by groundOffset.
  const Vec3 second{1, 0.02f, 0};
  // Half of the mark width of 0.4, to either side of the centre line.
  const Vec3 halfWidth{0, 0, 0.2f};
  // side = normalize(cross(+x, up)) = +z
  EXPECT_EQ(m.vertices[0], second + halfWidth);
  EXPECT_EQ(m.vertices[1], second - halfWidth);
  EXPECT_EQ(m.vertices[2], second + halfWidth);
  EXPECT_EQ(m.vertices[3], second - halfWidth);

  r.marks->AddSkidMark({2, 0, 0}, up, 0.9f, b);
  // Fatal on failure, since the lines below index into the second quad's vertices.
  ASSERT_EQ(r.quads(), 2u);
  // The second quad runs from section 2 to section 3: a real strip of the mark's width.
  EXPECT_EQ(m.vertices[4], second + halfWidth);
  EXPECT_EQ(m.vertices[6], (Vec3{2, 0.02f, 0.2f}));
  EXPECT_EQ(m.vertices[7], (Vec3{2, 0.02f, -0.2f}));
  // Intensity is carried in the alpha of black: 0.6 at the start of the quad and 0.9 at its end,
  // so the streak fades between sections.
  EXPECT_EQ(m.colors[4], (Color{0, 0, 0, 0.6f}));
  EXPECT_EQ(m.colors[6], (Color{0, 0, 0, 0.9f}));
  EXPECT_EQ(m.uv[7], (Vec2{1, 1}));
  EXPECT_EQ(m.tangents[6], (std::array<float, 4>{0, 0, 1, 1}));
  EXPECT_EQ(std::vector<unsigned>(m.triangles.begin() + 6, m.triangles.end()),
            (std::vector<unsigned>{4, 6, 5, 6, 7, 5}));
  EXPECT_EQ(m.normals.size(), 8u);
}

TEST(Skidmarks, SectionsWhosePredecessorWasOverwrittenAreNotDrawn) {
  Ring r(1024);
  // Six more than the ring holds. Number 1024 lands in slot 0 and names 1023 as its predecessor,
  // and so on up to 1029 in slot 5. Number 6 survives but its predecessor 5 does not, which costs
  // one quad of the 1024.
  r.streak(1030);
  // Running numbers 0 … 5 were overwritten by 1024 … 1029.
  for (int slot = 0; slot < 6; ++slot) EXPECT_EQ(r.marks->skidmarks[slot].lastIndex, 1023 + slot);
  // The ring holds 6 … 1029; every section after 6 still has its predecessor.
  EXPECT_EQ(r.quads(), 1023u);
}

TEST(Skidmarks, AStreakOfOneSectionAndARepeatedPointDrawNothingVisible) {
  Ring r;
  r.marks->AddSkidMark({5, 0, 5}, Vec3::up(), 1, -1);
  EXPECT_EQ(r.quads(), 0u);

  Ring same;
  std::int32_t a = same.marks->AddSkidMark({1, 0, 1}, Vec3::up(), 1, -1);
  // With no distance between the two points there is no direction to take a side from, so both
  // edges fall onto the centre and the quad has no area.
  same.marks->AddSkidMark({1, 0, 1}, Vec3::up(), 1, a);
  const markSection& s = same.marks->skidmarks[1];
  EXPECT_EQ(s.posl, s.pos);
  EXPECT_EQ(s.posr, s.pos);
}

TEST(Skidmarks, ARingOfNoSlotsHoldsOneSection) {
  Ring r(0);
  EXPECT_EQ(r.marks->maxMarks, 1);
  r.streak(3);
  // This counts the sections ever added, not those still stored, so it goes past the ring's size.
  EXPECT_EQ(r.marks->numMarks, 3);
  EXPECT_EQ(r.quads(), 0u);  // a ring of one never keeps a predecessor
}

TEST(Skidmarks, TheManagerDrawsUntransformedAndRebuildsOnlyInFramesWithNewMarks) {
  test::TestWorld w;
  SAICSkidmarks* marks;
  {
    Engine::ConstructionScope scope(w.engine());
    auto& go = w->createObject("Skidmarks");
    // Marks are given in world coordinates, so any transform left on the object would shift, turn
    // and stretch them. Position, rotation and scale are all set to something else to show that
    // each is reset.
    go.transform().setPosition({10, 2, -4});
    go.transform().setRotation(Quat::euler(0, 90, 0));
    go.transform().setLocalScale({3, 3, 3});
    marks = &go.AddComponent<SAICSkidmarks>();
  }
  w.frames(1);
  const Transform& t = marks->transform();
  EXPECT_EQ(t.position(), Vec3{});
  EXPECT_EQ(t.rotation(), Quat::identity());
  EXPECT_EQ(t.localScale(), Vec3::one());

  // The revision serves as a count of rebuilds; idle frames must leave it alone.
  const unsigned before = marks->mesh()->revision;
  w.frames(2);
  EXPECT_EQ(marks->mesh()->revision, before);
  std::int32_t a = marks->AddSkidMark({0, 0, 0}, Vec3::up(), 1, -1);
  a = marks->AddSkidMark({1, 0, 0}, Vec3::up(), 1, a);
  marks->AddSkidMark({2, 0, 0}, Vec3::up(), 1, a);
  w.frames(1);
  // The frame's own update clears the flag; otherwise the mesh would be rebuilt in every later
  // frame too.
  EXPECT_FALSE(marks->updated);
  // Three linked sections make two quads of six indices.
  EXPECT_EQ(marks->mesh()->triangles.size(), 12u);
  const unsigned after = marks->mesh()->revision;
  w.frames(3);
  EXPECT_EQ(marks->mesh()->revision, after);
}

// ---- the wheels, on a car on the physics ground ----

namespace {

// A drivable car with one manager and a mark-laying component on each wheel collider. The manager
// is created before the wheels, in the same scope.
struct MarkedCar : vehicle::test::Drive {
  SAICSkidmarks* marks = nullptr;
  std::vector<SAICWheelSkidmarks*> wheels;

  explicit MarkedCar(kv::Vec3 at = {0, 0.2f, 0}) : Drive({}, at) {
    Engine::ConstructionScope scope(w.engine());
    marks = &w->createObject("Skidmarks").AddComponent<SAICSkidmarks>();
    for (auto* wc : root->GetComponentsInChildren<WheelCollider>()) {
      auto& s = wc->gameObject().AddComponent<SAICWheelSkidmarks>();
      s.vehicle = root;
      wheels.push_back(&s);
    }
  }
};

}  // namespace

TEST(WheelSkidmarks, AHandbrakeTurnLeavesStreaksOnTheGroundAndRollingStraightLeavesNone) {
  MarkedCar c;
  c.hold({.throttle = 1}, 2.5);
  EXPECT_EQ(c.marks->numMarks, 0) << "rolling straight under power does not slip past the thresholds";
  // -1 on a wheel means it has no streak open.
  for (auto* s : c.wheels) EXPECT_EQ(s->lastSkidmark, -1);

  c.hold({.throttle = 0.3f, .steer = 1, .handbrake = 1}, 1.0);
  EXPECT_GT(c.marks->numMarks, 10);
  // Gives the manager a frame in which to build the last marks into the mesh.
  c.w.frames(1);
  // An empty mesh would let the loop below pass without checking anything.
  ASSERT_FALSE(c.marks->mesh()->vertices.empty());
  for (const Vec3& v : c.marks->mesh()->vertices) EXPECT_NEAR(v.y, 0.02f, 0.05f) << "marks lie on the ground";
}

TEST(WheelSkidmarks, AWheelInTheAirEndsItsStreakInsteadOfMarkingTheAir) {
  MarkedCar c;
  c.hold({.throttle = 1}, 2.0);
  c.hold({.throttle = 0.3f, .steer = 1, .handbrake = 1}, 0.8);
  ASSERT_GT(c.marks->numMarks, 0);
  // Throw the sliding car up: its wheels leave the ground still slipping.
  auto* rb = c.car->rigidbody();
  // The lift is added to the current velocity, so the car keeps its slide and only the loss of
  // contact can end the streaks.
  rb->setVelocity(rb->velocity() + Vec3{0, 8, 0});
  ASSERT_TRUE(c.w.until([&] { return c.car->groundedWheels() == 0; }, 1.0));
  // Lets the wheels notice that they have left the ground before the count is taken.
  c.w.frames(2);
  const std::int32_t before = c.marks->numMarks;
  for (auto* s : c.wheels) EXPECT_EQ(s->lastSkidmark, -1);
  c.w.seconds(0.3);
  // If the car had landed again, new marks would be legitimate and the comparison below would mean
  // nothing.
  ASSERT_EQ(c.car->groundedWheels(), 0) << "still in the air";
  EXPECT_EQ(c.marks->numMarks, before);
}

TEST(WheelSkidmarks, WithoutAManagerTheWheelsSayWhyAndDoNothing) {
  vehicle::test::Drive d;
  {
    Engine::ConstructionScope scope(d.w.engine());
    for (auto* wc : d.root->GetComponentsInChildren<WheelCollider>()) wc->gameObject().AddComponent<CustomSkidMarks>();
  }
  d.w.frames(2);
  EXPECT_TRUE(d.w.logs().contains("No skidmarks object found. Skidmarks will not be drawn."));
  d.hold({.throttle = 1}, 0.5);  // nothing to mark into, nothing thrown
  // Driving on without a manager must not put an exception in the log either.
  EXPECT_FALSE(d.w.logs().contains("Exception"));
}

TEST(WheelSkidmarks, CustomMarksFollowEveryGroundedStepAheadOfTheContactWithoutLogging) {
  vehicle::test::Drive d;
  SAICSkidmarks* marks;
  CustomSkidMarks* wheel;
  {
    Engine::ConstructionScope scope(d.w.engine());
    marks = &d.w->createObject("Skidmarks").AddComponent<SAICSkidmarks>();
    // Only one wheel lays marks, so the running numbers form a single unbroken streak and section
    // 10 must follow section 9.
    wheel = &d.root->find("WheelRL")->AddComponent<CustomSkidMarks>();
  }
  d.hold({.throttle = 1}, 1.0);
  // One mark a physics step (50 a second) at the fixed darkness.
  EXPECT_NEAR(marks->numMarks, 50, 2);
  EXPECT_FLOAT_EQ(marks->skidmarks[10].intensity, 0.9f);
  EXPECT_EQ(marks->skidmarks[10].lastIndex, 9);
  EXPECT_FALSE(d.w.logs().contains("Point "));
  // Led along the motion (+z), not shifted up and sideways by a scalar.
  WheelHit hit;
  ASSERT_TRUE(d.root->find("WheelRL")->GetComponent<WheelCollider>()->GetGroundHit(hit));
  // A running number can be used as a slot index only until the ring wraps; about 50 marks stay
  // well short of that here.
  const markSection& last = marks->skidmarks[static_cast<std::size_t>(wheel->lastSkidmark)];
  // The mark sits at the height of the contact, raised by the 0.02 that keeps it above the ground.
  EXPECT_NEAR(last.pos.y, hit.point.y + 0.02f, 0.01f);
  EXPECT_NEAR(last.pos.x, hit.point.x, 0.05f);
  EXPECT_GT(last.pos.z, hit.point.z);
}
