// Analytics delivery through its on-disk queue: events stored per second
// (handed in until flushed to disk, the collector down), events drained per
// second (a full queue sent to a collector on 127.0.0.1 that acknowledges
// every batch), what one enqueue() costs the thread that calls it and what
// the start with a full queue costs the thread that starts the delivery.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/services/analytics_delivery.h"

namespace {

using Clock = std::chrono::steady_clock;

// A queue folder of its own under the system's temporary folder.
class QueueDir {
 public:
  QueueDir() {
    std::random_device rd;
    path_ = (std::filesystem::temp_directory_path() / ("korvath-bench-queue-" + std::to_string(rd()))).string();
    std::filesystem::remove_all(path_);
  }
  ~QueueDir() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Connections to it are refused: bound, never listening.
class DownPort {
 public:
  DownPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    url_ = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/events";
  }
  ~DownPort() { ::close(fd_); }
  const std::string& url() const { return url_; }

 private:
  int fd_ = -1;
  std::string url_;
};

class Collector {
 public:
  Collector() {
    server_.Post("/events", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Collector() {
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/events"; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

kv::AnalyticsDeliveryConfig configFor(const std::string& url, const std::string& dir) {
  kv::AnalyticsDeliveryConfig c;
  c.collectorUrl = url;
  c.queueDir = dir;
  c.retryInitialSeconds = c.retryMaxSeconds = 600;  // down: one failed try, then quiet
  c.flushDelaySeconds = 0;
  return c;
}

kv::AnalyticsEvent sample(int i) {
  return {12.5 + i, "level_complete", {{"level_index", std::to_string(i % 40)}, {"mode", "career"}, {"stars", "3"}}};
}

void waitQueued(const kv::AnalyticsDelivery& d, std::size_t n) {
  while (d.queued() < n) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void BM_DeliveryStore(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  kv::Log log;
  log.setStderr(false);
  DownPort down;
  for (auto _ : state) {
    QueueDir dir;
    kv::AnalyticsDelivery delivery(log, configFor(down.url(), dir.path()));
    const auto start = Clock::now();
    for (std::size_t i = 0; i < n; ++i) delivery.enqueue(sample(static_cast<int>(i)));
    waitQueued(delivery, n);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_DeliveryStore)->Arg(1)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_DeliveryDrain(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  kv::Log log;
  log.setStderr(false);
  DownPort down;
  Collector collector;
  for (auto _ : state) {
    QueueDir dir;
    {
      kv::AnalyticsDelivery fill(log, configFor(down.url(), dir.path()));
      for (std::size_t i = 0; i < n; ++i) fill.enqueue(sample(static_cast<int>(i)));
      waitQueued(fill, n);
    }
    const auto start = Clock::now();
    kv::AnalyticsDelivery delivery(log, configFor(collector.url(), dir.path()));
    if (!delivery.waitUntilDelivered(600)) state.SkipWithError("not delivered");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_DeliveryDrain)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

// What the start of a run costs the thread that makes the delivery (the
// game's, before its first frame) with a full queue left by the last run.
void BM_DeliveryStart(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  kv::Log log;
  log.setStderr(false);
  DownPort down;
  for (auto _ : state) {
    QueueDir dir;
    {
      kv::AnalyticsDelivery fill(log, configFor(down.url(), dir.path()));
      for (std::size_t i = 0; i < n; ++i) fill.enqueue(sample(static_cast<int>(i)));
      waitQueued(fill, n);
    }
    const auto start = Clock::now();
    kv::AnalyticsDelivery delivery(log, configFor(down.url(), dir.path()));
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}
BENCHMARK(BM_DeliveryStart)->Arg(0)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The cost to the game's thread (a frame's share) of one event.
void BM_EnqueueCall(benchmark::State& state) {
  kv::Log log;
  log.setStderr(false);
  DownPort down;
  QueueDir dir;
  kv::AnalyticsDelivery delivery(log, configFor(down.url(), dir.path()));
  int i = 0;
  for (auto _ : state) delivery.enqueue(sample(i++));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EnqueueCall)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
