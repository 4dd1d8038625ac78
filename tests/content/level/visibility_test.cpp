// The way on can be seen from the driving camera: along the autopilot's
// drive of every course, sampled every 0.1 s of play from the first gate on
// (a checkpoint passed, a lap race's start crossed), the gate the guide
// arrow points at is on the screen, not hidden and large enough to read
// (GateView), or else the arrow is drawn and seen. Prints the shares per course; where the gate is not seen it is out
// of the view (beside or behind the car on a bend), hardly ever behind
// anything.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/content/level/gate_view.h"
#include "tests/content/level/level_run.h"
#include "vehicle/car_camera.h"

namespace {

struct Shares {
  int samples = 0, gate = 0, either = 0;
  int hidden = 0;  // on the screen but behind something or too small
  double gateShare() const { return samples ? 100.0 * gate / samples : 100; }
  double eitherShare() const { return samples ? 100.0 * either / samples : 100; }
};

// The first gate is behind the car: a checkpoint passed, or a lap race's start crossed.
bool pastTheFirstGate(kv::Engine& e) {
  for (CheckPoint* c : e.findObjectsOfType<CheckPoint>(true))
    if (!c->gameObject().activeSelf()) return true;
  return LevelsManager::instance && LevelsManager::instance->PlayerLaps > 0;
}

Shares watch(GAME_MODES mode, int level, float aspect) {
  level_test::LevelRun run;
  run.enter(mode, level);
  level_test::GateView view(aspect);
  Shares s;
  double next = 0;
  run.until(
      [&] {
        kv::Engine& e = run.engine();
        if (!MConstants::isGameStarted || MConstants::isGameOver || !pastTheFirstGate(e)) return run.resultShown();
        if (e.time().time + 1e-9 < next) return false;
        next = e.time().time + 0.1;
        const level_test::GateSight sight = view.look(e);
        ++s.samples;
        s.gate += sight.readable;
        s.hidden += sight.onScreen && !sight.readable;
        s.either += sight.readable || sight.arrowDrawn;
        return false;
      },
      400);
  return s;
}

}  // namespace

// A camera at the origin looking along +z, a gate of two posts and an arch
// somewhere, maybe a wall: what the view makes of it.
TEST(Visibility, AGateCountsAsSeenOnlyInViewUnhiddenAndLargeEnough) {
  struct Case {
    const char* what;
    kv::Vec3 gate;
    bool wall;
    bool onScreen, readable;
  };
  const Case cases[] = {{"ahead", {0, -2, 60}, false, true, true},
                        {"behind a wall", {0, -2, 60}, true, true, false},
                        {"beside", {60, -2, 0}, false, false, false},
                        {"far off", {0, -2, 900}, false, true, false}};
  for (const Case& c : cases) {
    kv::test::TestWorld w;
    kv::Engine& e = w.engine();
    kv::GameObject* target = nullptr;
    {
      kv::Engine::ConstructionScope scope(e);
      vehicle::buildCameraRig(e);  // at the origin, following nothing
      auto& controller = e.createObject("CheckPointController").AddComponent<CheckPointController>();
      auto& gate = e.createObject("Gate");
      gate.transform().setPosition(c.gate);
      for (kv::Vec3 post : {kv::Vec3{-6, 3.7f, 0}, kv::Vec3{6, 3.7f, 0}, kv::Vec3{0, 7.6f, 0}}) {
        auto& part = e.createObject("Part", &gate);
        part.transform().setLocalPosition(post);
        part.transform().setLocalScale(post.x == 0 ? kv::Vec3{12.8f, 0.9f, 0.8f} : kv::Vec3{0.8f, 7.4f, 0.8f});
        part.AddComponent<kv::MeshFilter>().primitive = kv::PrimitiveType::Cube;
        part.AddComponent<kv::MeshRenderer>();
      }
      target = &e.createObject("Target", &gate);
      controller.targetCheckPoint = target;
      if (c.wall) {
        auto& wall = e.createObject("Wall");
        wall.transform().setPosition({0, 5, 30});
        wall.AddComponent<kv::BoxCollider>().size = {40, 20, 1};
      }
    }
    w.frames(2);
    const level_test::GateSight sight = level_test::GateView().look(e);
    EXPECT_EQ(sight.gate, target->parent()) << c.what;
    EXPECT_EQ(sight.onScreen, c.onScreen) << c.what;
    EXPECT_EQ(sight.readable, c.readable) << c.what << ", " << sight.pixels << " px";
    EXPECT_FALSE(sight.arrowDrawn) << c.what << ": there is no arrow here";
  }
}

TEST(Visibility, TheWayOnShowsFromTheDrivingCameraOnEveryCourse) {
  const auto content = content::loadLevelContent();
  struct Course {
    GAME_MODES mode;
    int level;
    const content::level::Course* data;
  };
  std::vector<Course> courses;
  for (std::size_t i = 0; i < content.career.size(); ++i)
    courses.push_back({GAME_MODES::LEVEL, static_cast<int>(i + 1), &content.career[i]});
  for (std::size_t i = 0; i < content.mega.size(); ++i)
    courses.push_back({GAME_MODES::MEGA, static_cast<int>(i + 1), &content.mega[i]});
  for (const Course& c : courses) {
    const char* kind = c.mode == GAME_MODES::MEGA ? "mega" : "career";
    if (c.data->checkpoints.empty() && !c.data->lapRace) {
      std::printf("%s %2d %-14s no checkpoints: nothing to point at\n", kind, c.level, c.data->name.c_str());
      continue;
    }
    const Shares wide = watch(c.mode, c.level, 16.0f / 9.0f), square = watch(c.mode, c.level, 4.0f / 3.0f);
    std::printf("%s %2d %-14s %4d samples  gate seen %5.1f %% (4:3 %5.1f %%)  in view but hidden %d (4:3 %d)  "
                "gate or arrow %5.1f %% (4:3 %5.1f %%)\n",
                kind, c.level, c.data->name.c_str(), wide.samples, wide.gateShare(), square.gateShare(), wide.hidden,
                square.hidden, wide.eitherShare(), square.eitherShare());
    EXPECT_GT(wide.samples, 20) << c.data->name;
    EXPECT_EQ(wide.either, wide.samples) << c.data->name;
    EXPECT_EQ(square.either, square.samples) << c.data->name;
    EXPECT_LE(wide.hidden, wide.samples / 50) << c.data->name << ": the gate ahead in view but hidden";
  }
}
