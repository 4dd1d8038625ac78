// Cost of recording an attempt: the recorder's work in one fixed step of a
// live career level while the autopilot drives (noting resets, camera and
// checkpoints, quantizing the input, appending it and the pose), the tape
// alone with an input that changes every step, and the size of the file per
// minute of driving for the autopilot's attempts.
#include <benchmark/benchmark.h>

#include "bench/headless_attempt.h"
#include "content/drivers/play_driver.h"
#include "content/level/level_scene.h"
#include "engine/services/services.h"
#include "game/replay/replay_recorder.h"

namespace {

struct Attempt : bench::Attempt {
  explicit Attempt(int level) : bench::Attempt(level, "korvath-bench-replay", false) {}
};

// The recorder's two calls of one fixed step, on a level 20 s in (the car
// driving). At 60 frames and 50 steps a second this is the cost per frame or less.
void BM_RecorderStep(benchmark::State& state) {
  Attempt attempt(7);
  for (int i = 0; i < 60 * 20 && !attempt.driver->finished(); ++i) attempt.frame();
  ReplayRecorder* recorder = ReplayRecorder::instance.getIfAlive();
  if (!recorder || recorder->finished()) return state.SkipWithError("the attempt ended early");
  for (auto _ : state) {
    recorder->FixedUpdate();
    recorder->prePhysicsStep(0.01f);
  }
}
BENCHMARK(BM_RecorderStep);

// The tape with a steering input that changes every step (the worst case for
// run-length coding) and a pose every fifth step.
void BM_TapeStep(benchmark::State& state) {
  replay::Tape tape;
  tape.reserve(50 * 600);
  vehicle::DriveInput in{1, 0, 0, 0, false};
  replay::Pose pose;
  int i = 0;
  for (auto _ : state) {
    in.steer = static_cast<float>((i++ % 200) - 100) / 100.0f;
    pose.position.z += 0.3f;
    tape.step(replay::quantize(in), pose);
    if (tape.steps() >= 50 * 600) {
      state.PauseTiming();
      tape = {};
      tape.reserve(50 * 600);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_TapeStep);

// Bytes per minute of the autopilot's recorded attempts (story camera included).
void BM_FileSizePerMinute(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  double bytes = 0, seconds = 0;
  for (auto _ : state) {
    Attempt attempt(level);
    while (!attempt.driver->finished()) attempt.frame();
    const ReplayRecorder* recorder = ReplayRecorder::instance.getIfAlive();
    if (!recorder) return state.SkipWithError("no recorder");
    bytes = static_cast<double>(replay::encode(recorder->attempt()).size());
    seconds = recorder->attempt().duration();
  }
  state.counters["bytes"] = bytes;
  state.counters["seconds"] = seconds;
  state.counters["bytes_per_minute"] = bytes * 60 / seconds;
}
BENCHMARK(BM_FileSizePerMinute)->Arg(4)->Arg(10)->Arg(15)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
