// Trigger enter / stay / exit, as seen by the trigger's object and by the
// object of the body passing through it.
#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "tests/support/test_world.h"

using namespace kv;

namespace {

// Moves a car through or into a trigger zone and checks which enter, stay and exit callbacks each
// side receives. Course builds both objects in its own world, with a TriggerLog on the zone and
// another on the car's root, while the car's collider sits on a child. A test drives or teleports
// the car, runs frames so that overlaps are found, and then compares the logged lines. Those lines
// carry the name of the object that owns the other collider, which is why the zone reports Body
// and not Car.
class TriggerLog : public Component {
 public:
  std::vector<std::string> events;
  int stays = 0;
  void OnTriggerEnter(Collider& other) override { events.push_back("enter " + other.gameObject().name); }
  void OnTriggerStay(Collider&) override { ++stays; }
  void OnTriggerExit(Collider& other) override { events.push_back("exit " + other.gameObject().name); }
};

// The raw pointers refer to objects owned by this world, so they must not be used once a test has
// destroyed their object and run a frame. Gravity is off because there is no floor to hold the
// car.
struct Course {
  test::TestWorld w;
  GameObject* zone;
  TriggerLog* zoneLog;
  Rigidbody* car;
  TriggerLog* carLog;
  BoxCollider* carBody;

  Course() {
    Physics::of(w.engine()).setGravity({});
    zone = &w->createObject("Zone");
    zone->transform().setPosition({0, 0, 10});
    auto& zc = zone->AddComponent<BoxCollider>();
    zc.isTrigger = true;
    // Centred at z = 10 and 2 deep, the zone spans z = 9 to 11. The car's collider reaches 2 ahead
    // of and behind the root.
    zc.size = {6, 4, 2};
    zoneLog = &zone->AddComponent<TriggerLog>();

    auto& root = w->createObject("Car");
    car = &root.AddComponent<Rigidbody>();
    carLog = &root.AddComponent<TriggerLog>();
    auto& body = w->createObject("Body", &root);
    carBody = &body.AddComponent<BoxCollider>();
    carBody->size = {1.8f, 1, 4};
  }
  // With gravity off the velocity lasts, so later calls that only advance time keep the car
  // moving.
  void drive(float vz, double seconds) {
    car->setVelocity({0, 0, vz});
    w.seconds(seconds);
  }
};

using Lines = std::vector<std::string>;

}  // namespace

TEST(Triggers, EnterOncePerPassStayWhileInsideExitAfterAndAgainOnTheWayBack) {
  Course c;
  c.drive(10, 0.9);  // front reaches the zone after about 0.7 s
  EXPECT_EQ(c.zoneLog->events, (Lines{"enter Body"}));
  EXPECT_EQ(c.carLog->events, (Lines{"enter Zone"}));  // the body's object hears its child's overlap
  c.w.seconds(0.3);
  // At 1.2 s the car's centre is at z = 12 and its rear at 10, still inside. About half a second
  // of overlap gives some 25 fixed steps, far more than the 5 required.
  EXPECT_GT(c.zoneLog->stays, 5);
  c.w.seconds(1.0);  // fully through (6 m of overlap takes 0.6 s)
  EXPECT_EQ(c.zoneLog->events, (Lines{"enter Body", "exit Body"}));
  int staysAfter = c.zoneLog->stays;
  c.w.seconds(0.5);
  EXPECT_EQ(c.zoneLog->stays, staysAfter);
  // The car turns round at about z = 27 and ends near 2, so its whole length crosses the zone
  // again.
  c.drive(-10, 2.5);  // second pass, backwards
  EXPECT_EQ(c.zoneLog->events, (Lines{"enter Body", "exit Body", "enter Body", "exit Body"}));
}

TEST(Triggers, ExitWhenAColliderStopsExistingInside) {
  struct Case {
    const char* what;
    std::function<void(Course&)> end;
  };
  const Case cases[] = {
      {"collider disabled", [](Course& c) { c.carBody->setEnabled(false); }},
      {"car deactivated", [](Course& c) { c.car->gameObject().SetActive(false); }},
      {"car destroyed", [](Course& c) { c.w->destroy(c.car->gameObject()); }},
      {"trigger disabled", [](Course& c) { c.zone->GetComponent<BoxCollider>()->setEnabled(false); }},
  };
  for (const Case& k : cases) {
    Course c;
    c.car->transform().setPosition({0, 0, 10});
    c.w.frames(3);
    // The exit checked below means something only if the car was inside first, so a failure here
    // stops the test.
    ASSERT_EQ(c.zoneLog->events, (Lines{"enter Body"})) << k.what;
    k.end(c);
    c.w.frames(1);
    // The exit arrives within one frame whichever side went away. The log reads the name through
    // the collider it is given, so the object must still be readable during the callback, even in
    // the destroyed case.
    EXPECT_EQ(c.zoneLog->events, (Lines{"enter Body", "exit Body"})) << k.what;
  }
  // What is destroyed hears nothing more; the survivor hears the exit. A
  // scene unload (both sides destroyed) sends none.
  {
    Course c;
    c.car->transform().setPosition({0, 0, 10});
    c.w.frames(3);
    std::vector<std::string>* carEvents = &c.carLog->events;
    int calls = 0;
    class Counter : public Component {
     public:
      int* n = nullptr;
      void OnTriggerExit(Collider&) override { ++*n; }
    };
    // The count lives outside the world, so it can be read after both counters are gone.
    c.car->gameObject().AddComponent<Counter>().n = &calls;
    c.zone->AddComponent<Counter>().n = &calls;
    EXPECT_EQ(*carEvents, (Lines{"enter Zone"}));
    c.w->destroy(c.car->gameObject());
    // Both objects are destroyed before the next frame, so neither is left to hear the other's
    // exit.
    c.w->destroy(*c.zone);
    c.w.frames(1);
    EXPECT_EQ(calls, 0);
  }
  // Enabled again inside: entered again.
  Course c;
  c.car->transform().setPosition({0, 0, 10});
  c.w.frames(3);
  c.carBody->setEnabled(false);
  // No frame runs between the two calls, yet the pair must still show up as an exit and a new
  // enter.
  c.carBody->setEnabled(true);
  c.w.frames(2);
  EXPECT_EQ(c.zoneLog->events, (Lines{"enter Body", "exit Body", "enter Body"}));
}

TEST(Triggers, EachColliderOfABodyEntersOnItsOwnAndTheCallbackNamesIt) {
  Course c;
  auto& cabin = c.w->createObject("Cabin", &c.car->gameObject());
  cabin.transform().setLocalPosition({0, 1, 0});
  cabin.tag = "PlayerCollider";
  cabin.AddComponent<BoxCollider>().size = {1.5f, 0.8f, 2};
  std::vector<std::string> tags;
  class TagLog : public Component {
   public:
    std::vector<std::string>* out = nullptr;
    // The tag comes from the collider's own object and not from the body's root, which is how the
    // cabin can be told apart from the car's body.
    void OnTriggerEnter(Collider& other) override { out->push_back(other.tag()); }
  };
  c.zone->AddComponent<TagLog>().out = &tags;
  c.car->transform().setPosition({0, 0, 10});
  c.w.frames(2);
  // Both colliders enter together, so the order of their callbacks is left out of the comparison.
  std::sort(tags.begin(), tags.end());
  EXPECT_EQ(tags, (Lines{"PlayerCollider", "Untagged"}));
}

TEST(Triggers, DisablingTheOtherColliderFromInsideAnEnterCallbackIsSafe) {
  Course c;
  class Gate : public Component {
   public:
    void OnTriggerEnter(Collider&) override { gameObject().SetActive(false); }  // a checkpoint passed once
  };
  c.zone->AddComponent<Gate>();
  c.car->transform().setPosition({0, 0, 10});
  c.w.frames(3);
  // The car hears both events although the zone switches itself off while the enter is being
  // delivered.
  EXPECT_EQ(c.carLog->events, (Lines{"enter Zone", "exit Zone"}));
  EXPECT_FALSE(c.zone->activeSelf());
}
