// Serializing and deserializing the profile, for a typical player (15 levels,
// 5 vehicles, 3 environments) and a large one (400 levels, 40 vehicles).
// bench/nrbf_vs_mono.sh times Mono's formatter on the same two profiles.
#include <benchmark/benchmark.h>

#include "game/state/profile_codec.h"

namespace {

// The same construction as the Mono helper's (tests/game/interop/NrbfInterop.cs).
PlayerDataSerializeable benchProfile(int levels, int vehicles) {
  PlayerDataSerializeable p;
  p.PlayerGold = 12345;
  p.PlayerCash = 67890;
  p.Rank = 7;
  p.xpoints = 4200;
  for (int i = 1; i <= vehicles; ++i)
    p.CarsList.push_back({i, i * 1000, 500 + i * 100, i % 6, 100 + i * 0.5f, 20 + i * 0.25f, 50 + i * 0.125f,
                          30 + i * 0.75f, i > 1, i % 6 == 5});
  for (int i = 0; i < levels; ++i) p.StarsList.push_back(i % 4);
  for (int i = 1; i <= 3; ++i) p.envioronmentList.push_back({i, (i - 1) * 1500, i > 1});
  return p;
}

PlayerDataSerializeable profileFor(const benchmark::State& state) {
  return state.range(0) == 0 ? benchProfile(15, 5) : benchProfile(400, 40);
}

void BM_SerializeProfile(benchmark::State& state) {
  const PlayerDataSerializeable p = profileFor(state);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = encodeProfile(p);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetLabel(state.range(0) == 0 ? "typical" : "large");
}

void BM_DeserializeProfile(benchmark::State& state) {
  const std::string bytes = encodeProfile(profileFor(state));
  for (auto _ : state) {
    PlayerDataSerializeable p = decodeProfile(bytes);
    benchmark::DoNotOptimize(p);
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.SetLabel(state.range(0) == 0 ? "typical" : "large");
}

BENCHMARK(BM_SerializeProfile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeserializeProfile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
