// Reruns of uploaded attempts: the autopilot's recorded attempts on career
// levels 1-3, verified by the collector's pool of worker processes
// (`korvath --headless --verify`) with one worker and with several, beside
// the same rerun in this process (the simulation alone) and a worker's
// start-up alone (a file refused before any level is built: the process,
// the game's services; and refused once the level content is read).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "collector/limited_process.h"
#include "collector/rerun_pool.h"
#include "content/session.h"
#include "engine/core/log.h"
#include "game/replay/replay_file.h"
#include "game/replay/replay_recorder.h"
#include "game/state/mconstants.h"

namespace {

std::string game() { return std::string(KORVATH_BIN_DIR) + "/korvath"; }

struct Recorded {
  std::string bytes;
  double seconds = 0;  // of driving
};

// The autopilot's attempts, recorded once by the built game.
const std::vector<Recorded>& attempts() {
  static const std::vector<Recorded> all = [] {
    std::vector<Recorded> out;
    const std::string dir = std::filesystem::temp_directory_path() / "korvath-bench-rerun";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (int level = 1; level <= 3; ++level) {
      const std::string file = dir + "/career-" + std::to_string(level) + ".kvr";
      const auto run = collector::runLimited({game(), "--headless", "--log-level", "error", "--play",
                                              "career:" + std::to_string(level), "--unlock", "--record", file},
                                             {"PATH=/usr/bin:/bin", "TMPDIR=" + dir, "HOME=" + dir}, dir, {});
      if (run.end != collector::ProcessRun::End::Exited || run.exitCode != 0)
        throw std::runtime_error("career " + std::to_string(level) + " did not play: " + run.errorTail);
      std::ifstream in(file, std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      replay::Replay r;
      std::string error;
      if (!replay::decode(s.str(), r, error)) throw std::runtime_error(error);
      out.push_back({s.str(), r.duration()});
    }
    std::filesystem::remove_all(dir);
    return out;
  }();
  return all;
}

struct Pool {
  kv::Log log;
  std::unique_ptr<collector::RerunPool> pool;
  explicit Pool(int workers) {
    log.setStderr(false);
    collector::RerunConfig config;
    config.game = game();
    config.workers = workers;
    config.queueLimit = 4096;
    pool = std::make_unique<collector::RerunPool>(log, config);
  }
};

void count(benchmark::State& state, double reruns, double driven) {
  state.counters["reruns_per_s"] = benchmark::Counter(reruns, benchmark::Counter::kIsRate);
  state.counters["driven_s_per_s"] = benchmark::Counter(driven, benchmark::Counter::kIsRate);
}

// One worker: the attempts one after the other, as one core reruns them.
void BM_RerunOneWorker(benchmark::State& state) {
  const auto& all = attempts();
  Pool p(1);
  double reruns = 0, driven = 0;
  for (auto _ : state)
    for (const Recorded& a : all) {
      if (p.pool->verify(a.bytes).status != collector::Verdict::Status::Verified)
        return state.SkipWithError("an attempt was not verified");
      ++reruns, driven += a.seconds;
    }
  count(state, reruns, driven);
}
BENCHMARK(BM_RerunOneWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

// N workers, kept busy by as many callers as workers (uploads arriving at once).
void BM_RerunWorkers(benchmark::State& state) {
  const int workers = static_cast<int>(state.range(0));
  const auto& all = attempts();
  Pool p(workers);
  double reruns = 0, driven = 0;
  for (auto _ : state) {
    std::vector<std::future<bool>> calls;
    for (int w = 0; w < workers; ++w)
      calls.push_back(std::async(std::launch::async, [&] {
        for (const Recorded& a : all)
          if (p.pool->verify(a.bytes).status != collector::Verdict::Status::Verified) return false;
        return true;
      }));
    for (auto& c : calls)
      if (!c.get()) return state.SkipWithError("an attempt was not verified");
    for (const Recorded& a : all) reruns += workers, driven += workers * a.seconds;
  }
  count(state, reruns, driven);
}
BENCHMARK(BM_RerunWorkers)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same reruns in this process: the simulation's share of a worker's time.
void BM_RerunInProcess(benchmark::State& state) {
  const auto& all = attempts();
  const std::string dir = std::filesystem::temp_directory_path() / "korvath-bench-rerun-in-process";
  std::filesystem::create_directories(dir);
  std::vector<std::string> files;
  for (std::size_t i = 0; i < all.size(); ++i) {
    files.push_back(dir + "/" + std::to_string(i) + ".kvr");
    std::ofstream(files.back(), std::ios::binary) << all[i].bytes;
  }
  double reruns = 0, driven = 0;
  for (auto _ : state)
    for (std::size_t i = 0; i < files.size(); ++i) {
      MConstants::ResetForNewRun();
      ReplayRecorder::next = {};
      content::SessionOptions o;
      o.logToStderr = false;
      o.logLevel = kv::LogLevel::Error;
      o.replay = files[i];
      o.verify = true;
      content::GameSession session(o);
      if (!session.start()) return state.SkipWithError("the session did not start");
      for (long f = 0; f < 60 * 600 && !session.finished(); ++f) session.frame(1.0 / 60);
      if (session.exitCode() != 0) return state.SkipWithError(("not verified: " + session.resultLine()).c_str());
      ++reruns, driven += all[i].seconds;
    }
  std::filesystem::remove_all(dir);
  count(state, reruns, driven);
}
BENCHMARK(BM_RerunInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// A worker that refuses at once: arg 0 a file that is no replay (the process
// and the game's services), 1 a level the game lacks (and the level content read).
void BM_WorkerStart(benchmark::State& state) {
  std::string bytes = "not a replay";
  if (state.range(0) == 1) {
    replay::Replay r;
    std::string error;
    replay::decode(attempts().front().bytes, r, error);
    r.header.level = 999;
    bytes = replay::encode(r);
  }
  Pool p(1);
  for (auto _ : state)
    if (p.pool->verify(bytes).status != collector::Verdict::Status::Refused)
      return state.SkipWithError("the file was not refused");
}
BENCHMARK(BM_WorkerStart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
