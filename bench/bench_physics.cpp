// Physics cost on a course like the game's: the player's car on the
// autopilot and three opponents on a loop, among 200 static colliders
// (barriers, ramps, checkpoint triggers) on a large ground.
//   BM_PhysicsStep   one physics step (vehicle aids, wheels, Bullet, triggers)
//   BM_FixedFrame    one frame of 20 ms: a fixed step with every component
//   BM_Drive60s      a 60-second headless drive at 60 frames per second;
//                    realtime_factor = simulated seconds per real second
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/services/services.h"
#include "vehicle/autopilot.h"
#include "vehicle/smart_ai_car.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_prefab.h"

namespace {

using namespace kv;

// Systems run in creation order: these two bracket the physics step.
struct StepStart : EngineSystem {
  explicit StepStart(Engine&) {}
  std::chrono::steady_clock::time_point at;
  void fixedStep(float) override { at = std::chrono::steady_clock::now(); }
};
struct StepEnd : EngineSystem {
  explicit StepEnd(Engine& e) : start(e.system<StepStart>()) {}
  StepStart& start;
  double seconds = 0;
  void fixedStep(float) override {
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start.at).count();
  }
};

struct Course {
  Log log;
  std::unique_ptr<Engine> engine;
  StepEnd* timer = nullptr;

  Course() {
    log.setStderr(false);
    ServicesConfig cfg;
    cfg.dataDir = "/tmp/korvath-bench";
    cfg.seed = 1;
    cfg.log = &log;
    engine = std::make_unique<Engine>(makeServices(cfg));
    Engine& e = *engine;
    e.system<StepStart>();
    Physics::of(e);
    timer = &e.system<StepEnd>();
    Engine::ConstructionScope scope(e);

    auto& ground = e.createObject("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().size = {2000, 1, 2000};

    // The loop: a 160 × 320 m rectangle with rounded corners.
    std::vector<Vec3> loop;
    for (int i = 0; i < 24; ++i) {
      float a = 2 * kPi * i / 24;
      loop.push_back({80 * std::sin(a) * 1.0f, 0, 160 * std::cos(a)});
    }
    std::vector<Ref<GameObject>> marks;
    for (Vec3 p : loop) {
      auto& m = e.createObject("Waypoint");
      m.transform().setPosition(p);
      marks.emplace_back(m);
    }
    int statics = 1;
    // Barriers on both sides of the loop, checkpoint triggers across it, ramps beside it.
    for (int i = 0; statics < 200; ++i) {
      Vec3 p = loop[static_cast<std::size_t>(i % 24)];
      Vec3 q = loop[static_cast<std::size_t>((i + 1) % 24)];
      Vec3 dir = (q - p).normalized();
      Vec3 side = cross(Vec3::up(), dir);
      float t = (i / 24) * 0.13f + 0.2f;
      Vec3 at = lerp(p, q, t);
      auto& go = e.createObject("Prop");
      go.transform().setRotation(Quat::lookRotation(dir));
      switch (i % 4) {
        case 0:
        case 1: {
          go.transform().setPosition(at + side * (i % 4 == 0 ? 14.0f : -14.0f) + Vec3{0, 1, 0});
          go.AddComponent<BoxCollider>().size = {1, 2, 12};
          break;
        }
        case 2: {
          go.transform().setPosition(at + Vec3{0, 2, 0});
          auto& c = go.AddComponent<BoxCollider>();
          c.isTrigger = true;
          c.size = {20, 4, 2};
          break;
        }
        default: {
          go.transform().setPosition(at + side * 30.0f + Vec3{0, 1, 0});
          go.transform().setLocalScale({8, 2, 10});
          go.AddComponent<MeshFilter>().primitive = PrimitiveType::Wedge;
          go.AddComponent<MeshCollider>();
        }
      }
      ++statics;
    }

    auto& player = vehicle::buildVehicle(e, vehicle::VehicleSpec{});
    player.transform().setPositionAndRotation(loop[0] + Vec3{0, 0.2f, 0}, Quat::angleAxis(90, Vec3::up()));
    player.GetComponent<vehicle::VehicleController>()->canControl = true;
    auto& ap = player.AddComponent<vehicle::Autopilot>();
    ap.loop = true;
    for (Vec3 p : loop) ap.targets.push_back({p});
    ap.cruiseSpeed = 24;

    for (int k = 1; k <= 3; ++k) {
      vehicle::VehicleSpec blueprint;
      blueprint.role = vehicle::VehicleRole::Opponent;
      blueprint.name = "Opponent" + std::to_string(k);
      auto& ai = vehicle::buildVehicle(e, blueprint);
      Vec3 start = loop[static_cast<std::size_t>(k * 6)];
      ai.transform().setPositionAndRotation(start + Vec3{0, 0.2f, 0}, Quat::identity());
      auto* smart = ai.GetComponent<vehicle::SAICSmartAICar>();
      smart->waypoints = marks;
      smart->currentWaypoint = (k * 6 + 1) % 24;
    }
  }
};

void BM_PhysicsStep(benchmark::State& state) {
  Course c;
  c.engine->runFor(3.0);  // everyone rolling
  for (auto _ : state) {
    c.engine->frame(0.02);  // one fixed step; only the physics part is timed
    state.SetIterationTime(c.timer->seconds);
  }
  auto s = Physics::of(*c.engine).stats();
  state.counters["bodies"] = s.bodies;
  state.counters["static"] = s.staticColliders;
  state.counters["triggers"] = s.triggers;
}
BENCHMARK(BM_PhysicsStep)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_FixedFrame(benchmark::State& state) {
  Course c;
  c.engine->runFor(3.0);
  for (auto _ : state) c.engine->frame(0.02);
}
BENCHMARK(BM_FixedFrame)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_Drive60s(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto c = std::make_unique<Course>();
    state.ResumeTiming();
    c->engine->runFor(60.0);
    state.PauseTiming();
    c.reset();
    state.ResumeTiming();
  }
  state.counters["realtime_factor"] = benchmark::Counter(60.0 * static_cast<double>(state.iterations()),
                                                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Drive60s)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
