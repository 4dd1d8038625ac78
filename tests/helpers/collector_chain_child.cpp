// One simulated installation for the collector's end-to-end test: the
// game's own delivery on a queue folder, making numbered events until it is
// killed or done, then waiting until all are delivered.
//   collector_chain_child QUEUE_DIR URL CHILD FIRST COUNT PROGRESS_FILE
// Makes events FIRST .. FIRST+COUNT-1 (params "child" and "n"), each name
// from the game's catalogue by its number. Before making event n it writes n
// to PROGRESS_FILE, so the test knows which event a kill may have cut. Exits
// 0 once the queue is empty, 3 if it is not within 10 minutes. COUNT 0 only
// delivers what the folder holds (a real game's queue, say).
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/services/analytics_delivery.h"
#include "game/analytics/event_catalogue.h"

int main(int argc, char** argv) {
  if (argc != 7) return 2;
  kv::Log log;
  log.setLevel(kv::LogLevel::Warning);
  kv::AnalyticsDeliveryConfig config;
  config.queueDir = argv[1];
  config.collectorUrl = argv[2];
  const std::string child = argv[3];
  const long first = std::atol(argv[4]), count = std::atol(argv[5]);
  // The game's delivery, only quicker to retry so the test stays short.
  config.flushDelaySeconds = 0.2;
  config.retryInitialSeconds = 0.2;
  config.retryMaxSeconds = 2;
  config.requestTimeoutSeconds = 5;
  kv::AnalyticsDelivery delivery(log, config);
  const int progress = open(argv[6], O_WRONLY | O_CREAT, 0644);
  if (progress < 0) return 2;
  std::mt19937 rng(static_cast<unsigned>(std::atol(argv[4]) * 7919 + std::atol(argv[3])));
  for (long n = first; n < first + count; ++n) {
    char text[24];
    const int len = std::snprintf(text, sizeof text, "%020ld", n);
    if (pwrite(progress, text, static_cast<std::size_t>(len), 0) != len) return 2;
    const auto& name = analytics::kEventNames[static_cast<std::size_t>(n) % analytics::kEventNames.size()];
    delivery.enqueue({static_cast<double>(n) * 0.01, std::string(name), {{"child", child}, {"n", std::to_string(n)}}});
    if (rng() % 2 == 0) std::this_thread::sleep_for(std::chrono::microseconds(rng() % 8000));
  }
  return delivery.waitUntilDelivered(600) ? 0 : 3;
}
