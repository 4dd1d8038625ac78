// The world board under load: installations on 127.0.0.1 upload verified
// attempts (the autopilot's recorded drives of every career and mega level
// with every vehicle, each drive one installation's: the board refuses a
// drive it has from another) to korvath-collector in front of ClickHouse,
// which reruns every one in its pool of worker processes and stores it.
// Reports uploads verified and stored per second, the time from an upload
// to its rank (the upload answered and the entry seen on GET /board/top;
// p50, p99), and the CPU of the collector and its workers per upload. Args:
// workers (reruns at once) and senders (uploads in flight).
// KORVATH_BENCH_BOARD_UPLOADS sets the uploads (default and at most one a
// drive recorded, 125).
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "collector/limited_process.h"
#include "engine/services/sha256.h"
#include "tests/collector/store_process.h"

namespace {

using namespace testing_collector;
using Clock = std::chrono::steady_clock;

// CPU seconds of a process and of its children it has waited for.
double cpuOf(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), {});
  std::istringstream fields(all.substr(all.rfind(')') + 2));
  std::string f;
  double sum = 0;
  for (int i = 3; fields >> f && i <= 17; ++i)
    if (i >= 14) sum += std::stod(f);
  return sum / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Drive {
  std::string mode;
  int level, vehicle;
  std::string file;
};

// The autopilot's drive of each level with each vehicle, recorded by the
// built game, eight at a time. Vehicles drive differently, so each is a
// drive of its own.
std::vector<Drive> recordDrives(const std::string& dir) {
  std::vector<Drive> out;
  for (int vehicle = 1; vehicle <= 5; ++vehicle) {
    for (int level = 1; level <= 15; ++level) out.push_back({"career", level, vehicle, ""});
    for (int level = 1; level <= 10; ++level) out.push_back({"mega", level, vehicle, ""});
  }
  std::atomic<std::size_t> next{0};
  std::string failed;
  std::mutex failure;
  std::vector<std::thread> recorders;
  for (int t = 0; t < 8; ++t)
    recorders.emplace_back([&] {
      for (std::size_t i; (i = next++) < out.size();) {
        Drive& d = out[i];
        const std::string name = d.mode + ":" + std::to_string(d.level);
        const std::string file = (std::filesystem::path(dir) / (d.mode + std::to_string(d.level) + "-" +
                                                                std::to_string(d.vehicle) + ".kvr"))
                                     .string();
        collector::ProcessLimits limits;
        limits.wallSeconds = 120;
        const auto run = collector::runLimited({builtProgram("korvath"), "--headless", "--log-level", "error",
                                                "--play", name, "--vehicle", std::to_string(d.vehicle), "--unlock",
                                                "--record", file, "--data-dir", file + ".data"},
                                               {"PATH=/usr/bin:/bin", "TMPDIR=" + dir, "HOME=" + dir}, dir, limits);
        std::ifstream in(file, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        d.file = bytes.str();
        if (run.end != collector::ProcessRun::End::Exited || run.exitCode != 0 || d.file.empty()) {
          std::lock_guard lock(failure);
          failed = "the game did not record " + name + " with vehicle " + std::to_string(d.vehicle) + ": " +
                   run.errorTail;
        }
      }
    });
  for (auto& t : recorders) t.join();
  if (!failed.empty()) throw std::runtime_error(failed);
  return out;
}

std::size_t uploadsToSend(std::size_t drives) {
  const char* v = std::getenv("KORVATH_BENCH_BOARD_UPLOADS");
  return std::min<std::size_t>(v ? static_cast<std::size_t>(std::atoll(v)) : drives, drives);
}

void BM_BoardUploads(benchmark::State& state) {
  if (!haveClickHouse()) {
    state.SkipWithError("clickhouse-server is not installed");
    return;
  }
  const int workers = static_cast<int>(state.range(0));
  const int senders = static_cast<int>(state.range(1));
  ScratchDir scratch("bench-board");
  const std::string base = scratch.path();
  const std::vector<Drive> drives = recordDrives(base);

  // Each upload a different installation's own drive.
  struct Upload {
    std::string installation, file, id, query;
  };
  std::vector<Upload> uploads;
  for (std::size_t i = 0; i < uploadsToSend(drives.size()); ++i) {
    const Drive& d = drives[i];
    char id[40];
    std::snprintf(id, sizeof id, "%016zx%016x", i + 1, 0xb0a4du);
    Upload u{id, d.file, kv::sha256Hex(d.file), ""};
    u.query = "/board/top?mode=" + d.mode + "&level=" + std::to_string(d.level) + "&n=100&installation=" + id;
    uploads.push_back(std::move(u));
  }

  ClickHouseServer store(base + "/ch");
  store.start();
  CollectorProcess collector({"--port", "0", "--threads", "256", "--clickhouse", store.url(), "--rerun-workers",
                              std::to_string(workers), "--board-rate", "1000000", "--board-burst", "1000000",
                              "--board-address-rate", "1000000", "--board-address-burst", "1000000"},
                             base + "/collector.log");
  collector.start();

  std::vector<std::vector<double>> latencies(static_cast<std::size_t>(senders));
  std::atomic<std::size_t> next{0};
  std::atomic<int> failures{0};
  const double cpuBefore = cpuOf(collector.pid());
  double seconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < senders; ++t)
      threads.emplace_back([&, t] {
        httplib::Client client("127.0.0.1", collector.port());
        client.set_read_timeout(std::chrono::seconds(120));
        for (std::size_t i; (i = next++) < uploads.size();) {
          const Upload& u = uploads[i];
          const auto sent = Clock::now();
          bool ranked = false;
          for (int attempt = 0; attempt < 50 && !ranked; ++attempt) {
            auto r = client.Post("/board/attempts?installation=" + u.installation + "&name=Bench", u.file,
                                 "application/octet-stream");
            if (!r || r->status == 503) {
              std::this_thread::sleep_for(std::chrono::milliseconds(50));
              continue;
            }
            if (r->status != 200) break;
            auto top = client.Get(u.query);
            const auto board = top && top->status == 200 ? nlohmann::json::parse(top->body, nullptr, false)
                                                         : nlohmann::json();
            if (board.is_object())
              for (const auto& e : board["entries"])
                if (e["mine"] == true && e["id"] == u.id) ranked = true;
            break;
          }
          if (ranked)
            latencies[static_cast<std::size_t>(t)].push_back(
                std::chrono::duration<double>(Clock::now() - sent).count());
          else
            ++failures;
        }
      });
    for (auto& th : threads) th.join();
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
  }
  // The workers ended are waited for by the collector: their CPU is its children's.
  const double cpu = cpuOf(collector.pid()) - cpuBefore;
  collector.stop();
  const std::string stored = store.query("SELECT uniqExact(installation) FROM korvath.board_attempts");
  if (std::stoull(stored) != uploads.size() || failures.load() != 0)
    state.SkipWithError(("ranked " + stored + " of " + std::to_string(uploads.size()) + " uploads").c_str());

  std::vector<double> all;
  for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  auto pct = [&](double p) {
    return all.empty() ? 0 : all[std::min(all.size() - 1, static_cast<std::size_t>(p * all.size()))] * 1000;
  };
  state.counters["uploads_per_s"] = static_cast<double>(uploads.size()) / seconds;
  state.counters["p50_rank_ms"] = pct(0.50);
  state.counters["p99_rank_ms"] = pct(0.99);
  state.counters["cpu_ms_per_upload"] = 1000 * cpu / static_cast<double>(uploads.size());
  state.counters["uploads"] = static_cast<double>(uploads.size());
}

BENCHMARK(BM_BoardUploads)
    ->ArgNames({"workers", "senders"})
    ->Args({1, 2})
    ->Args({4, 8})
    ->Args({8, 16})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// GET /board/top on a level of many installations (Arg: installations with
// an attempt there, two attempts each): each request ranks the whole level.
void BM_BoardTop(benchmark::State& state) {
  if (!haveClickHouse()) {
    state.SkipWithError("clickhouse-server is not installed");
    return;
  }
  static std::unique_ptr<ScratchDir> scratch;
  static std::unique_ptr<ClickHouseServer> store;
  static std::unique_ptr<CollectorProcess> collector;
  if (!store) {
    scratch = std::make_unique<ScratchDir>("bench-board-top");
    store = std::make_unique<ClickHouseServer>(scratch->path() + "/ch");
    store->start();
    collector = std::make_unique<CollectorProcess>(
        std::vector<std::string>{"--port", "0", "--clickhouse", store->url()}, scratch->path() + "/collector.log");
    collector->start();
  }
  const std::int64_t installations = state.range(0);
  const int level = static_cast<int>(state.range(1));
  store->query("INSERT INTO korvath.board_attempts (mode, level, inst, installation, name, rank_key, uploaded, id, "
               "driven, health, recorded) SELECT 0, " + std::to_string(level) + ", intHash64(number % " +
               std::to_string(installations) + "), lower(hex(intHash64(number % " + std::to_string(installations) +
               "))), 'Bench', 2147483648 + intHash32(number) % 100000000, number, lower(hex(SHA256(toString(number)))), "
               "(intHash32(number) % 100000000) / 1000, 100, 1798761600 FROM numbers(" +
               std::to_string(2 * installations) + ")");
  httplib::Client client("127.0.0.1", collector->port());
  const std::string path = "/board/top?mode=career&level=" + std::to_string(level) + "&n=100";
  for (auto _ : state) {
    auto r = client.Get(path);
    if (!r || r->status != 200) {
      state.SkipWithError("the board did not answer");
      break;
    }
  }
}

BENCHMARK(BM_BoardTop)
    ->ArgNames({"installations", "level"})
    ->Args({1000, 1})
    ->Args({100000, 2})
    ->Args({1000000, 3})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
