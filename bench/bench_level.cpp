// Cost of level play: one simulated frame of a career level while the
// autopilot drives it (HUD, course triggers, vehicle physics), and a whole
// headless attempt from entering the scene to the result screen, reported as
// its real-time factor (game seconds per wall-clock second).
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/headless_attempt.h"
#include "content/drivers/play_driver.h"
#include "content/level/level_scene.h"
#include "engine/services/services.h"
#include "game/play/hud_menu_manager.h"

namespace {

using bench::kFrame;

// Saves on the writer thread as the game does, unless asked otherwise.
struct Attempt : bench::Attempt {
  explicit Attempt(int level, bool backgroundSaves = true)
      : bench::Attempt(level, "korvath-bench-level", backgroundSaves) {}
};

// Per frame, while driving: each iteration is one 1/60 s frame. The attempt
// restarts (untimed) when it ends.
void BM_CareerLevelFrame(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  auto attempt = std::make_unique<Attempt>(level);
  for (int i = 0; i < 60; ++i) attempt->frame();  // past the first frame's set-up
  for (auto _ : state) {
    attempt->frame();
    if (attempt->driver->finished()) {
      state.PauseTiming();
      attempt = std::make_unique<Attempt>(level);
      for (int i = 0; i < 60; ++i) attempt->frame();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_CareerLevelFrame)->Arg(7)->Arg(10)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Loading the level scene again, as a retry or the next level does: the
// course files are not read again.
void BM_LoadLevelScene(benchmark::State& state) {
  Attempt attempt(static_cast<int>(state.range(0)));
  attempt.frame();
  for (auto _ : state) attempt.engine->loadSceneNow(content::kLevelSceneName);
  state.counters["objects"] = static_cast<double>(attempt.engine->objectCount());
}
BENCHMARK(BM_LoadLevelScene)->Arg(1)->Unit(benchmark::kMillisecond);

// Reading and checking the course files: what each level load paid before
// they were kept for the run.
void BM_ReadLevelContent(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(content::loadLevelContent());
}
BENCHMARK(BM_ReadLevelContent)->Unit(benchmark::kMillisecond);

// A whole attempt, scene load included, on the virtual clock. The second
// argument writes the saves on the writer thread (1, as the game does) or on
// the main thread (0). Counters: the slowest frame after the scene's first
// second, and the frame on which the result screen came up (it saves). A
// frame is timed as the game's loop runs it: the engine's frame and the
// --play runner's work after it.
void BM_WholeAttempt(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const int level = static_cast<int>(state.range(0));
  const bool background = state.range(1) != 0;
  double gameSeconds = 0, wallSeconds = 0, worstFrame = 0, resultFrame = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    Attempt attempt(level, background);
    for (int frame = 0; !attempt.driver->finished(); ++frame) {
      const bool shown = attempt.driver->reported();
      const auto f0 = Clock::now();
      attempt.engine->frame(kFrame);
      attempt.driver->frame(*attempt.engine);
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - f0).count();
      if (frame >= 60) worstFrame = std::max(worstFrame, ms);
      if (!shown && attempt.driver->reported()) resultFrame = std::max(resultFrame, ms);
    }
    wallSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
    gameSeconds += attempt.engine->time().time;
  }
  state.counters["realtime_factor"] = gameSeconds / wallSeconds;
  state.counters["worst_frame_ms"] = worstFrame;
  state.counters["result_frame_ms"] = resultFrame;
}
BENCHMARK(BM_WholeAttempt)->Args({7, 1})->Args({10, 1})->Args({7, 0})->Args({10, 0})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
