// Serializing and deserializing the profile, for a typical player (15 levels,
// 5 vehicles, 3 environments), a large one (400 levels, 40 vehicles) and one
// with 10,000 levels; the Graph variants time the generic object-graph codec.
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
  // Each value comes from the index alone, so every run encodes the same profile. Vehicle 5, for
  // example, gets 5000, 1000, 5 and 102.5 after its number and has both flags true; vehicle 1 is
  // the only one whose first flag is false.
  for (int i = 1; i <= vehicles; ++i)
    p.CarsList.push_back({i, i * 1000, 500 + i * 100, i % 6, 100 + i * 0.5f, 20 + i * 0.25f, 50 + i * 0.125f,
                          30 + i * 0.75f, i > 1, i % 6 == 5});
  // The values cycle 0, 1, 2, 3, so a 15-level profile ends on 14 % 4 = 2.
  for (int i = 0; i < levels; ++i) p.StarsList.push_back(i % 4);
  for (int i = 1; i <= 3; ++i) p.envioronmentList.push_back({i, (i - 1) * 1500, i > 1});
  return p;
}

// Maps the benchmark argument to profile sizes. labelFor repeats the same cases, so a new size has
// to go into both switches or its results carry the wrong label.
PlayerDataSerializeable profileFor(const benchmark::State& state) {
  switch (state.range(0)) {
    case 0: return benchProfile(15, 5);
    case 1: return benchProfile(400, 40);
    default: return benchProfile(10000, 5);
  }
}

const char* labelFor(const benchmark::State& state) {
  switch (state.range(0)) {
    case 0: return "typical";
    case 1: return "large";
    default: return "levels10k";
  }
}

// The codec is a template argument, so both encoders run through an identical loop. The profile is
// built before the loop and stays out of the timing, while creating and freeing the output string
// counts.
template <std::string (*Encode)(const PlayerDataSerializeable&)>
void serialize(benchmark::State& state) {
  const PlayerDataSerializeable p = profileFor(state);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = Encode(p);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetLabel(labelFor(state));
}

template <PlayerDataSerializeable (*Decode)(std::string_view)>
void deserialize(benchmark::State& state) {
  // Both decoders read bytes written by encodeProfile, so their times compare on identical input.
  const std::string bytes = encodeProfile(profileFor(state));
  for (auto _ : state) {
    PlayerDataSerializeable p = Decode(bytes);
    benchmark::DoNotOptimize(p);
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.SetLabel(labelFor(state));
}

void BM_SerializeProfile(benchmark::State& state) { serialize<encodeProfile>(state); }
void BM_DeserializeProfile(benchmark::State& state) { deserialize<decodeProfile>(state); }
void BM_SerializeProfileGraph(benchmark::State& state) { serialize<encodeProfileGraph>(state); }
void BM_DeserializeProfileGraph(benchmark::State& state) { deserialize<decodeProfileGraph>(state); }

// The arguments 0, 1 and 2 select the cases in profileFor.
BENCHMARK(BM_SerializeProfile)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeserializeProfile)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SerializeProfileGraph)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeserializeProfileGraph)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
