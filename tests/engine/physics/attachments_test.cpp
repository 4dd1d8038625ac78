// Which body a collider moves with, after bodies, colliders and parents come
// and go in any order: always the nearest live body above it, as found from
// the hierarchy itself.
#include <gtest/gtest.h>

#include <random>

#include "engine/physics/physics.h"
#include "tests/support/test_world.h"

using namespace kv;

namespace {

// The nearest enabled body on the object or above it; one whose destroy is
// pending does not count.
Rigidbody* expectedBody(const GameObject& go) {
  for (const GameObject* o = &go; o; o = o->parent())
    for (Rigidbody* rb : o->GetComponents<Rigidbody>())
      if (rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

// Twelve objects 10 m apart, each with a unit box collider; every body is
// kinematic and nothing falls, so each box stays where a ray down finds it.
struct Yard {
  static constexpr int kObjects = 12;
  test::TestWorld w;
  std::vector<GameObject*> objects;
  BoxCollider* poke;  // far away: toggled to make a structural change

  Yard() {
    Physics::of(w.engine()).setGravity({});
    for (int i = 0; i < kObjects; ++i) {
      auto& go = w->createObject("Part" + std::to_string(i));
      go.transform().setPosition({10.0f * i, 0, 0});
      go.AddComponent<BoxCollider>();
      objects.push_back(&go);
    }
    poke = &w->createObject("Poke").AddComponent<BoxCollider>();
    poke->transform().setPosition({0, 0, -500});
  }

  // What the physics reports for object i's box: its body, or why not.
  ::testing::AssertionResult attachedAsExpected(int i) {
    GameObject& go = *objects[static_cast<std::size_t>(i)];
    auto* box = go.GetComponent<BoxCollider>();
    RaycastHit hit;
    Vec3 at = go.transform().position();
    bool found = Physics::of(w.engine()).Raycast(at + Vec3{0, 5, 0}, {0, -1, 0}, hit, 10);
    if (!box->enabled()) {
      if (found && hit.collider == box) return ::testing::AssertionFailure() << go.name << ": disabled box is hit";
      return ::testing::AssertionSuccess();
    }
    if (!found || hit.collider != box) return ::testing::AssertionFailure() << go.name << ": box not hit";
    Rigidbody* want = expectedBody(go);
    if (hit.rigidbody != want)
      return ::testing::AssertionFailure() << go.name << ": moves with " << (hit.rigidbody ? hit.rigidbody->name() : "nothing")
                                           << ", expected " << (want ? want->name() : "nothing");
    return ::testing::AssertionSuccess();
  }
};

}  // namespace

TEST(Attachments, EveryColliderFollowsTheNearestLiveBodyAboveItThroughRandomChanges) {
  Yard y;
  std::mt19937 rng(7);
  auto pick = [&] { return y.objects[std::uniform_int_distribution<std::size_t>(0, Yard::kObjects - 1)(rng)]; };
  for (int step = 0; step < 400; ++step) {
    GameObject& go = *pick();
    const int op = std::uniform_int_distribution<int>(0, 4)(rng);
    Rigidbody* rb = go.GetComponent<Rigidbody>();
    if (op == 0) {  // a body comes or goes
      if (!rb) go.AddComponent<Rigidbody>().setIsKinematic(true);
      else rb->setEnabled(!rb->enabled());
    } else if (op == 1) {
      auto* box = go.GetComponent<BoxCollider>();
      box->setEnabled(!box->enabled());
    } else if (op == 2) {  // moved under another object (or to the top), then any structural change
      GameObject* parent = std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? nullptr : pick();
      go.setParent(parent);
      y.poke->setEnabled(!y.poke->enabled());
    } else if (op == 3 && rb) {  // destroyed: looked past from the next structural change on
      y.w->destroy(*rb);
      y.poke->setEnabled(!y.poke->enabled());
    } else {
      y.w.frames(1);
    }
    for (int i = 0; i < Yard::kObjects; ++i) ASSERT_TRUE(y.attachedAsExpected(i)) << "step " << step << ", op " << op;
  }
}
