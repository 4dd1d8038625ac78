// Frame overhead of the engine: per-component update cost with many objects,
// and the fixed cost of an empty frame.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/services/services.h"

namespace {

class Spinner : public kv::Component {
 public:
  float angle = 0;
  void Update() override { angle += engine().time().deltaTime * 90.0f; }
};

std::unique_ptr<kv::Engine> makeEngine(kv::Log& log) {
  log.setStderr(false);
  kv::ServicesConfig cfg;
  cfg.dataDir = "/tmp/korvath-bench";
  cfg.seed = 1;
  cfg.log = &log;
  return std::make_unique<kv::Engine>(kv::makeServices(cfg));
}

void BM_FrameWithUpdatingComponents(benchmark::State& state) {
  kv::Log log;
  auto engine = makeEngine(log);
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) engine->createObject(std::to_string(i)).AddComponent<Spinner>();
  engine->frame(1.0 / 60.0);
  for (auto _ : state) engine->frame(1.0 / 60.0);
  // Seconds per component update (shown in ns with kInvert of a rate).
  state.counters["per_component"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithUpdatingComponents)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_EmptyFrame(benchmark::State& state) {
  kv::Log log;
  auto engine = makeEngine(log);
  for (auto _ : state) engine->frame(1.0 / 60.0);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
