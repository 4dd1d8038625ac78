// Frames of a whole headless attempt on every course, and what one change to
// a course's physics (a collider or a body added) costs the next step.
//   BM_CourseAttempt/MODE/LEVEL  worst_ms: the longest frame of the attempt
//                                (scene load excluded), first_ms: its first
//                                frame, frames: how many it took
//   BM_ColliderAdded/LEVEL       a collider added to the loaded course and the
//                                physics brought up to date (a line cast)
//   BM_BodyAdded/LEVEL           the same for a small box body
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "bench/headless_attempt.h"
#include "content/level/level_scene.h"
#include "engine/physics/physics.h"

namespace {

using bench::kFrame;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// mode: 0 free drive, 1 career, 2 mega ramp.
void BM_CourseAttempt(benchmark::State& state) {
  const auto mode = static_cast<GAME_MODES>(state.range(0));
  const int level = static_cast<int>(state.range(1));
  double worst = 0, first = 0, frames = 0;
  for (auto _ : state) {
    bench::Attempt attempt(level, "korvath-bench-course", true, mode);
    int n = 0;
    // Free drive has no finish: a minute of it.
    for (; !attempt.driver->finished() && (mode != GAME_MODES::FREE || n < 3600); ++n) {
      const auto t0 = Clock::now();
      attempt.engine->frame(kFrame);
      const double ms = msSince(t0);
      attempt.driver->frame(*attempt.engine);
      if (n == 0) first = ms;
      worst = std::max(worst, ms);
    }
    frames = n;
  }
  state.counters["worst_ms"] = worst;
  state.counters["first_ms"] = first;
  state.counters["frames"] = frames;
}

void courses(benchmark::internal::Benchmark* b) {
  const auto content = content::loadLevelContent();
  b->Args({0, 1});
  for (int i = 1; i <= static_cast<int>(content.career.size()); ++i) b->Args({1, i});
  for (int i = 1; i <= static_cast<int>(content.mega.size()); ++i) b->Args({2, i});
}
BENCHMARK(BM_CourseAttempt)->Apply(courses)->Iterations(1)->Unit(benchmark::kMillisecond);

// A loaded course a second into the attempt, with a spot off its line.
struct LoadedCourse {
  bench::Attempt attempt;
  explicit LoadedCourse(int level) : attempt(level, "korvath-bench-course", true) {
    for (int i = 0; i < 60; ++i) attempt.frame();
  }
  kv::Engine& engine() { return *attempt.engine; }
  void sync() {
    kv::RaycastHit hit;
    kv::Physics::of(engine()).Linecast({0, 500, 0}, {0, 499, 0}, hit);
  }
};

void BM_ColliderAdded(benchmark::State& state) {
  LoadedCourse course(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto& go = course.engine().createObject("Extra");
    go.transform().setPosition({0, 400, 0});
    go.AddComponent<kv::BoxCollider>();
    course.sync();
    state.PauseTiming();
    course.engine().destroy(go);
    course.engine().frame(kFrame);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ColliderAdded)->Arg(1)->Arg(15)->Unit(benchmark::kMicrosecond);

void BM_BodyAdded(benchmark::State& state) {
  LoadedCourse course(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto& go = course.engine().createObject("Crate");
    go.transform().setPosition({0, 400, 0});
    go.AddComponent<kv::BoxCollider>();
    go.AddComponent<kv::Rigidbody>().setIsKinematic(true);
    course.sync();
    state.PauseTiming();
    course.engine().destroy(go);
    course.engine().frame(kFrame);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BodyAdded)->Arg(1)->Arg(15)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
