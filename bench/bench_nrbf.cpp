// Serializing and deserializing the profile, for a typical player (15 levels,
// 5 vehicles, 3 environments), a large one (400 levels, 40 vehicles) and one
// with 10,000 levels; the Graph variants time the generic object-graph codec.
// bench/nrbf_vs_mono.sh times Mono's formatter on the same profiles.
//
// With KORVATH_MONO_PROFILES=DIR it also reads each DIR/NAME.Gd, files Mono's
// formatter wrote (BM_DeserializeMonoFile/NAME, labelled "direct" when the
// file is read at known places, "generic" when the generic reader takes it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "game/state/profile_codec.h"

namespace {

// The same construction as the Mono helper's (tests/game/interop/NrbfInterop.cs).
PlayerDataSerializeable benchProfile(int levels, int vehicles) {
  PlayerDataSerializeable p;
  p.PlayerGold = 12345;
  p.PlayerCash = 67890;
  p.Rank = 7;
  p.xpoints = 4200;
  // Ids start at 1. The fractional steps are multiples of 1/8, which a float holds exactly.
  // Vehicle 5 becomes {5, 5000, 1000, 5, 102.5, 21.25, 50.625, 33.75, true, true}; vehicle 1 has
  // both flags false.
  for (int i = 1; i <= vehicles; ++i)
    p.CarsList.push_back({i, i * 1000, 500 + i * 100, i % 6, 100 + i * 0.5f, 20 + i * 0.25f, 50 + i * 0.125f,
                          30 + i * 0.75f, i > 1, i % 6 == 5});
  // Values cycle through 0 to 3, so 15 levels end on 14 % 4 = 2.
  for (int i = 0; i < levels; ++i) p.StarsList.push_back(i % 4);
  for (int i = 1; i <= 3; ++i) p.envioronmentList.push_back({i, (i - 1) * 1500, i > 1});
  return p;
}

PlayerDataSerializeable profileFor(const benchmark::State& state) {
  switch (state.range(0)) {
    case 0: return benchProfile(15, 5);
    case 1: return benchProfile(400, 40);
    // Differs from case 0 only in the number of levels, so the gap between their times comes from
    // the level list alone.
    default: return benchProfile(10000, 5);
  }
}

// Keep these cases in step with profileFor, or results appear under the wrong profile's name.
const char* labelFor(const benchmark::State& state) {
  switch (state.range(0)) {
    case 0: return "typical";
    case 1: return "large";
    default: return "levels10k";
  }
}

template <std::string (*Encode)(const PlayerDataSerializeable&)>
void serialize(benchmark::State& state) {
  // Built before the loop, so only encoding is timed.
  const PlayerDataSerializeable p = profileFor(state);
  std::size_t bytes = 0;
  for (auto _ : state) {
    // The string is created and freed inside the loop, so its allocation and release count towards
    // the time.
    std::string out = Encode(p);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetLabel(labelFor(state));
}

template <PlayerDataSerializeable (*Decode)(std::string_view)>
void deserialize(benchmark::State& state) {
  // Both decoders get the output of encodeProfile, so the direct and Graph timings compare the
  // same bytes.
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

BENCHMARK(BM_SerializeProfile)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeserializeProfile)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SerializeProfileGraph)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeserializeProfileGraph)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Has to run before the benchmarks do. With the variable unset it registers nothing; a directory
// that cannot be opened makes directory_iterator throw.
void registerMonoFiles() {
  const char* dir = std::getenv("KORVATH_MONO_PROFILES");
  if (!dir) return;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".Gd") files.push_back(e.path());
  // Directory order is unspecified; sorting keeps the report order the same between runs.
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    // The lambda runs after this function has returned, so it captures its own copy of the bytes;
    // a reference would dangle. A file a.Gd is listed as BM_DeserializeMonoFile/a.
    benchmark::RegisterBenchmark(("BM_DeserializeMonoFile/" + path.stem().string()).c_str(),
                                 [bytes](benchmark::State& state) {
                                   for (auto _ : state) {
                                     PlayerDataSerializeable p = decodeProfile(bytes);
                                     benchmark::DoNotOptimize(p);
                                   }
                                   state.counters["bytes"] = static_cast<double>(bytes.size());
                                   // Tried once more after the timed loop, purely to choose the
                                   // label.
                                   state.SetLabel(decodeProfileDirect(bytes) ? "direct" : "generic");
                                 })
        ->Unit(benchmark::kMicrosecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Removes the flags the library recognises from argv, so whatever is left counts as unrecognised
  // and ends the run with 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  registerMonoFiles();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
