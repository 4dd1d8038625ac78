// The mixer's cost per audio block: 32 voices (the whole budget) looping at
// different pitches and pans, mixed in blocks of 1024 stereo frames at
// 44.1 kHz, as the sound device asks for them. "core_%" is the share of one
// core the mixing takes: the time per block over the block's playing time.
#include <benchmark/benchmark.h>

#ifdef KORVATH_HAS_FRONTEND
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "frontend/audio_mixer.h"
#include "frontend/sound_synth.h"

namespace {

constexpr int kRate = 44100;

void BM_MixBlock(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  const int voices = static_cast<int>(state.range(1));
  frontend::Mixer mixer(kRate);
  const char* names[] = {"engine", "skid", "nitro", "wind"};
  std::vector<std::shared_ptr<const frontend::PcmClip>> clips;
  for (const char* n : names) clips.push_back(std::make_shared<const frontend::PcmClip>(frontend::synthesizeClip(n)));
  for (int i = 0; i < voices; ++i) {
    frontend::Mixer::Params p;
    p.volume = 0.05f;
    p.pitch = 0.6f + 0.05f * static_cast<float>(i);
    p.pan = std::sin(static_cast<float>(i));
    p.loop = true;
    mixer.play(clips[static_cast<std::size_t>(i) % clips.size()], p);
  }
  std::vector<float> out(static_cast<std::size_t>(frames) * 2);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    mixer.mix(out.data(), frames);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  const double perBlock = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                          static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["voices"] = static_cast<double>(mixer.voiceCount());
  const double blockSeconds = static_cast<double>(frames) / kRate;
  state.counters["core_%"] = 100.0 * perBlock / blockSeconds;
}
BENCHMARK(BM_MixBlock)->Args({1024, 32})->Args({512, 32})->Args({1024, 8});

}  // namespace
#endif

BENCHMARK_MAIN();
