// Time, fixed steps, delayed calls by name and routines.
#include <gtest/gtest.h>

#include "tests/support/test_world.h"

using namespace kv;

namespace {

// Steps a small test world through chosen frame lengths and time scales, and checks when fixed
// steps, calls made by name and coroutines run. Caller records the game time of its pings and
// Runner adds a mark once a wait is over, so the tests read progress from public fields. After an
// object is destroyed they look at the world's object count and no longer touch the component.
class Caller : public Component {
 public:
  Caller() {
    // Calls by name find a method through what is exposed here; an unknown name is logged and runs
    // nothing.
    expose("Ping", &Caller::Ping);
    expose("Add", &Caller::Add);
  }
  void Ping() { pings.push_back(engine().time().time); }
  void Add(int v) { total += v; }
  std::vector<double> pings;
  int total = 0;
};

TEST(Time, FixedStepsComeFromScaledTime) {
  test::TestWorld w;
  struct Fixed : Component {
    int steps = 0;
    float seenDelta = 0;
    void FixedUpdate() override { ++steps; seenDelta = engine().time().deltaTime; }
  };
  auto& f = w->createObject("f").AddComponent<Fixed>();
  w.seconds(1.0);
  // 1.0 s at 0.02 s a step is 50 steps; one more or less allows for rounding in the summed frames.
  EXPECT_NEAR(f.steps, 50, 1);
  EXPECT_FLOAT_EQ(f.seenDelta, 0.02f);
  EXPECT_NEAR(w->time().time, 1.0, 1e-6);
  w->time().timeScale = 0.001f;
  int before = f.steps;
  w.seconds(1.0);
  EXPECT_EQ(f.steps, before);  // 1 ms of game time: no fixed step
  EXPECT_NEAR(w->time().time, 1.001, 1e-5);
  EXPECT_NEAR(w->time().unscaledTime, 2.0, 1e-6);
}

TEST(Invoke, RunsInGameTimeWhileInactiveAndStopsOnDestroy) {
  test::TestWorld w;
  auto& go = w->createObject("c");
  auto& c = go.AddComponent<Caller>();
  c.Invoke("Ping", 1.0f);
  EXPECT_TRUE(c.IsInvoking("Ping"));
  go.SetActive(false);  // keeps running while inactive
  w.seconds(0.9);
  EXPECT_TRUE(c.pings.empty());
  w.seconds(0.2);
  ASSERT_EQ(c.pings.size(), 1u);
  EXPECT_GE(c.pings[0], 1.0);
  EXPECT_FALSE(c.IsInvoking("Ping"));

  c.InvokeRepeating("Ping", 0.5f, 0.5f);
  // The calls fall at 0.5, 1.0, 1.5 and 2.0 s, which with the earlier ping makes five; the extra
  // 0.01 s keeps rounding from losing the last.
  w.seconds(2.01);
  EXPECT_EQ(c.pings.size(), 5u);
  c.CancelInvoke("Ping");
  w.seconds(1);
  EXPECT_EQ(c.pings.size(), 5u);

  c.Invoke("Ping", 0.5f);
  w->destroy(go);
  w.seconds(1);
  EXPECT_EQ(w->objectCount(), 0u);
}

TEST(Invoke, PausedTimeScaleStretchesTheWait) {
  test::TestWorld w;
  auto& c = w->createObject("c").AddComponent<Caller>();
  c.Invoke("Ping", 1.0f);
  // 5 s at this scale is 0.005 s of game time. The later second at full speed brings the total to
  // 1.005 s, just past the wait.
  w->time().timeScale = 0.001f;
  w.seconds(5);
  EXPECT_TRUE(c.pings.empty());
  w->time().timeScale = 1;
  w.seconds(1.0);
  EXPECT_EQ(c.pings.size(), 1u);
}

// A call on the fixed steps lands after the same step whatever the frames
// were: after its physics, before the next step's FixedUpdate.
TEST(Invoke, OnFixedStepLandsOnTheSameStepHoweverTheFramesFall) {
  struct Counter : Caller {
    long steps = 0, pingedAt = -1;
    Counter() { expose("Mark", &Counter::Mark); }
    void FixedUpdate() override { ++steps; }
    void Mark() { pingedAt = steps; }
  };
  const std::vector<double> frames[] = {{1.0 / 60}, {0.016, 0.034, 0.009, 0.05}, {0.5, 0.001}, {0.02}};
  for (const auto& pattern : frames) {
    test::TestWorld w;
    auto& c = w->createObject("c").AddComponent<Counter>();
    w->frame(0.03);  // some steps are taken before the call is made
    const long from = c.steps;
    c.InvokeOnFixedStep("Mark", 1.0f);
    EXPECT_TRUE(c.IsInvoking("Mark"));
    for (std::size_t i = 0; c.pingedAt < 0 && i < 1000; ++i) w->frame(pattern[i % pattern.size()]);
    // 1.0 s is 50 steps of 0.02 s. Mark has to run after the fiftieth FixedUpdate; ahead of it,
    // the difference would be 49.
    EXPECT_EQ(c.pingedAt - from, 50) << pattern.front();

    c.InvokeOnFixedStep("Mark", 0.1f);
    c.CancelInvoke("Mark");
    // 0.2 s is ten steps, twice the delay, so a call that outlived the cancel would have moved
    // pingedAt.
    w->frame(0.2);
    EXPECT_EQ(c.pingedAt - from, 50) << "cancelled";
  }
}

TEST(Operations, ByNameWithArgumentsAndUnknownNames) {
  test::TestWorld w;
  auto& c = w->createObject("c").AddComponent<Caller>();
  EXPECT_TRUE(c.callOperation("Add", 3));
  // The text is converted to the int that Add takes: 3 + 4 = 7.
  EXPECT_TRUE(c.callOperation("Add", std::string("4")));
  EXPECT_EQ(c.total, 7);
  EXPECT_FALSE(c.callOperation("Nope"));
  EXPECT_TRUE(w.logs().contains("No operation 'Nope' on"));
  c.Invoke("Missing", 0);
  w.frames(1);
  EXPECT_TRUE(w.logs().contains("Invoke: no operation 'Missing'"));
}

class Runner : public Component {
 public:
  std::vector<std::string> marks;
  Routine Sequence() {
    marks.push_back("start");
    co_await WaitForSeconds(1);
    marks.push_back("game1");
    co_await WaitForSecondsRealtime(1);
    marks.push_back("real1");
    co_await NextFrame();
    marks.push_back("frame");
    co_await WaitUntil([this] { return flag; });
    marks.push_back("until");
  }
  Routine SelfDeactivate() {
    co_await NextFrame();
    gameObject().SetActive(false);
    marks.push_back("after-deactivate");  // the frame finishes this resume
    co_await NextFrame();
    marks.push_back("never");
  }
  bool flag = false;
};

TEST(Routines, WaitKindsInOrder) {
  test::TestWorld w;
  auto& r = w->createObject("r").AddComponent<Runner>();
  r.StartCoroutine(r.Sequence());
  EXPECT_EQ(r.marks, (std::vector<std::string>{"start"}));
  w->time().timeScale = 0.5f;
  w.seconds(1.5);
  EXPECT_EQ(r.marks.size(), 1u);  // 0.75 s of game time
  w.seconds(0.6);
  EXPECT_EQ(r.marks.back(), "game1");
  // The real-time wait began about 2.0 s in, when game time reached 1 s, so some 0.1 s of it has
  // passed. Another 1.02 s ends it despite the half speed, with frames left for NextFrame.
  w.seconds(1.02);
  EXPECT_EQ(r.marks.back(), "frame");
  w.frames(3);
  EXPECT_EQ(r.marks.back(), "frame");
  r.flag = true;
  w.frames(1);
  EXPECT_EQ(r.marks.back(), "until");
}

TEST(Routines, StopOnDeactivateAndDestroy) {
  test::TestWorld w;
  auto& go = w->createObject("r");
  auto& r = go.AddComponent<Runner>();
  r.StartCoroutine(r.Sequence());
  go.SetActive(false);
  // Activating the object again does not resume the routine: 3 s would be ample for its first 1 s
  // wait.
  go.SetActive(true);
  w.seconds(3);
  EXPECT_EQ(r.marks, (std::vector<std::string>{"start"}));

  r.marks.clear();
  r.StartCoroutine(r.SelfDeactivate());
  w.frames(3);
  EXPECT_EQ(r.marks, (std::vector<std::string>{"after-deactivate"}));

  go.SetActive(true);
  r.marks.clear();
  r.StartCoroutine(r.Sequence());
  w->destroy(go);
  w.seconds(3);
  EXPECT_EQ(w->objectCount(), 0u);
}

}  // namespace
