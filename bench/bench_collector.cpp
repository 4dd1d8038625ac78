// The analytics collector under load: simulated installations on 127.0.0.1
// post the game's batches (50 events, made by the seeded population the
// tests use) to korvath-collector in front of ClickHouse, each batch on a
// connection of its own as the game sends it. Reports events stored per
// second, the time to acknowledge a batch (p50, p99), the collectors' CPU
// (share of one core) and peak memory, and the rows per insert the
// collectors made. Args: collectors, shards (2, 2: two collectors, each in
// front of one server of a two-shard cluster, the senders alternating) and
// senders (batches in flight at once).
// KORVATH_BENCH_COLLECTOR_EVENTS sets the events sent (default about 1.5
// million; the population's installations make about 40 each).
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
#include <regex>
#include <sstream>
#include <thread>

#include "tests/collector/population.h"
#include "tests/collector/store_process.h"

namespace {

using namespace testing_collector;
using Clock = std::chrono::steady_clock;

// CPU seconds and peak resident memory (MB) of a process, from /proc.
std::pair<double, double> usage(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), {});
  std::istringstream fields(all.substr(all.rfind(')') + 2));
  std::string f;
  double utime = 0, stime = 0;
  for (int i = 3; fields >> f; ++i) {
    if (i == 14) utime = std::stod(f);
    if (i == 15) {
      stime = std::stod(f);
      break;
    }
  }
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  double hwm = 0;
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) hwm = std::stod(line.substr(6)) / 1024;
  return {(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK)), hwm};
}

// The collectors' own count of their inserts, from their last log line.
std::pair<double, double> insertsOf(const std::string& logFile) {
  std::ifstream in(logFile);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  std::smatch m;
  const std::regex line(R"(stored (\d+) events in \d+ batches \((\d+) inserts)");
  std::pair<double, double> out{0, 0};
  for (auto it = std::sregex_iterator(all.begin(), all.end(), line); it != std::sregex_iterator(); ++it)
    out = {std::stod((*it)[1]), std::stod((*it)[2])};
  return out;
}

std::size_t eventsToSend() {
  const char* v = std::getenv("KORVATH_BENCH_COLLECTOR_EVENTS");
  return v ? static_cast<std::size_t>(std::atoll(v)) : 1500000;
}

void BM_CollectorLoad(benchmark::State& state) {
  if (!haveClickHouse()) {
    state.SkipWithError("clickhouse-server is not installed");
    return;
  }
  const int collectors = static_cast<int>(state.range(0));
  const int shards = static_cast<int>(state.range(1));
  ScratchDir scratch("bench-collector");
  const std::string base = scratch.path();

  std::vector<std::unique_ptr<ClickHouseServer>> servers;
  for (int s = 0; s < shards; ++s) servers.push_back(std::make_unique<ClickHouseServer>(base + "/ch" + std::to_string(s)));
  std::string cluster;
  if (shards > 1) {
    cluster = "<bench>";
    for (auto& s : servers) cluster += shardXml(s->tcpPort());
    cluster += "</bench>";
    for (auto& s : servers) s->setRemoteServers(cluster);
  }
  for (auto& s : servers) s->start();
  std::vector<std::unique_ptr<CollectorProcess>> fronts;
  for (int c = 0; c < collectors; ++c) {
    std::vector<std::string> args{"--port", "0", "--threads", "512", "--clickhouse",
                                  servers[static_cast<std::size_t>(c) % servers.size()]->url()};
    if (shards > 1) {
      args.insert(args.end(), {"--cluster", "bench"});
      for (auto& s : servers) args.insert(args.end(), {"--shard", s->url()});
    }
    fronts.push_back(std::make_unique<CollectorProcess>(args, base + "/collector" + std::to_string(c) + ".log"));
    fronts.back()->start();
  }

  // About 60 events an installation: many installations, a batch or two each.
  const std::size_t target = eventsToSend();
  const Population pop = makePopulation(static_cast<int>(target / 60) + 1, 4242);
  std::vector<std::string> batches;
  for (const auto& inst : pop.installations)
    for (auto& b : inst.batches()) batches.push_back(std::move(b));
  std::uint64_t events = pop.eventCount();

  const int senders = static_cast<int>(state.range(2));
  std::vector<std::vector<double>> latencies(senders);
  std::atomic<std::size_t> next{0};
  std::atomic<int> failures{0};
  std::vector<std::pair<double, double>> before;
  for (auto& f : fronts) before.push_back(usage(f->pid()));
  std::vector<double> storeBefore;
  for (auto& s : servers) storeBefore.push_back(usage(s->pid()).first);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < senders; ++t)
      threads.emplace_back([&, t] {
        for (std::size_t i; (i = next++) < batches.size();) {
          const auto& front = *fronts[i % fronts.size()];
          httplib::Client client("127.0.0.1", front.port());
          client.set_read_timeout(std::chrono::seconds(30));
          for (int attempt = 0;; ++attempt) {
            const auto sent = Clock::now();
            auto r = client.Post("/", batches[i], "application/json");
            if (r && r->status == 200) {
              latencies[static_cast<std::size_t>(t)].push_back(std::chrono::duration<double>(Clock::now() - sent).count());
              break;
            }
            if (attempt == 20) {
              ++failures;
              break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
          }
        }
      });
    for (auto& th : threads) th.join();
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
  }
  double cpu = 0, memory = 0;
  for (std::size_t c = 0; c < fronts.size(); ++c) {
    const auto after = usage(fronts[c]->pid());
    cpu += after.first - before[c].first;
    memory = std::max(memory, after.second);
  }
  double storeCpu = 0;
  for (std::size_t s = 0; s < servers.size(); ++s) storeCpu += usage(servers[s]->pid()).first - storeBefore[s];
  for (auto& f : fronts) f->stop();
  double rows = 0, inserts = 0;
  for (int c = 0; c < collectors; ++c) {
    const auto [r, i] = insertsOf(base + "/collector" + std::to_string(c) + ".log");
    rows += r;
    inserts += i;
  }
  const std::string stored = servers[0]->query("SELECT uniqExact(queue, seq) FROM korvath.events");
  if (std::stoull(stored) != events || failures.load() != 0)
    state.SkipWithError(("stored " + stored + " of " + std::to_string(events) + " events").c_str());

  std::vector<double> all;
  for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  auto pct = [&](double p) { return all.empty() ? 0 : all[std::min(all.size() - 1, static_cast<std::size_t>(p * all.size()))] * 1000; };
  state.counters["events_per_s"] = static_cast<double>(events) / seconds;
  state.counters["p50_ack_ms"] = pct(0.50);
  state.counters["p99_ack_ms"] = pct(0.99);
  state.counters["collector_cpu_pct"] = 100 * cpu / seconds;
  state.counters["collector_peak_mb"] = memory;
  state.counters["clickhouse_cpu_pct"] = 100 * storeCpu / seconds;
  state.counters["rows_per_insert"] = inserts > 0 ? rows / inserts : 0;
  state.counters["events"] = static_cast<double>(events);
}

BENCHMARK(BM_CollectorLoad)
    ->ArgNames({"collectors", "shards", "senders"})
    ->Args({1, 1, 48})
    ->Args({1, 1, 256})
    ->Args({2, 2, 256})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
