// Skidmarks: rebuilding the mesh from a full ring (1024 sections of one
// streak, 1023 quads) and adding one section. The rebuild reports the heap
// allocations it makes per call (counted by replacing operator new).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <new>

#include "engine/core/engine.h"
#include "engine/services/services.h"
#include "game/effects/skidmarks.h"

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

// Counting replacements of the global allocation functions; GCC cannot see
// that these news and deletes belong together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

kv::ServicesConfig quietServices(kv::Log& log) {
  log.setStderr(false);
  kv::ServicesConfig cfg;
  cfg.dataDir = (std::filesystem::temp_directory_path() / "korvath-bench-effects").string();
  cfg.seed = 1;
  cfg.log = &log;
  return cfg;
}

struct Manager {
  kv::Log log;
  kv::Engine engine{kv::makeServices(quietServices(log))};
  SAICSkidmarks* marks = nullptr;
  Manager() {
    kv::Engine::ConstructionScope scope(engine);
    marks = &engine.createObject("Skidmarks").AddComponent<SAICSkidmarks>();
  }
  // One streak winding over the ground, long enough to wrap the ring: every
  // slot then continues the streak, and all but the oldest section (whose
  // predecessor is always the one overwritten) are drawn.
  void fill(int sections) {
    std::int32_t last = -1;
    for (int i = 0; i < sections; ++i) {
      const float a = static_cast<float>(i) * 0.05f;
      last = marks->AddSkidMark({std::sin(a) * 20, 0, static_cast<float>(i) * 0.3f}, kv::Vec3::up(), 0.8f, last);
    }
  }
};

void BM_SkidmarkRebuild(benchmark::State& state) {
  Manager m;
  m.fill(m.marks->maxMarks + 1);
  m.marks->UpdateSkidmarksMesh();  // first build sizes the arrays
  if (m.marks->mesh()->triangles.size() != 6u * static_cast<std::size_t>(m.marks->maxMarks - 1)) {
    state.SkipWithError("the ring is not full of drawable sections");
    return;
  }
  const long before = gAllocations.load();
  for (auto _ : state) {
    m.marks->UpdateSkidmarksMesh();
    benchmark::DoNotOptimize(m.marks->mesh()->vertices.data());
  }
  state.counters["allocs_per_rebuild"] =
      static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations());
  state.counters["quads"] = static_cast<double>(m.marks->mesh()->triangles.size() / 6);
}
BENCHMARK(BM_SkidmarkRebuild)->Unit(benchmark::kMicrosecond);

void BM_SkidmarkAdd(benchmark::State& state) {
  Manager m;
  std::int32_t last = -1;
  float x = 0;
  for (auto _ : state) {
    x += 0.3f;
    last = m.marks->AddSkidMark({x, 0, 0}, kv::Vec3::up(), 0.7f, last);
    benchmark::DoNotOptimize(last);
  }
}
BENCHMARK(BM_SkidmarkAdd);

}  // namespace

BENCHMARK_MAIN();
