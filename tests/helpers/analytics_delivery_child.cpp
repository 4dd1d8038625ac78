// A process that queues analytics events and delivers them until it is
// killed: the delivery tests kill it in the middle of a batch.
//   analytics_delivery_child QUEUE_DIR COLLECTOR_URL COUNT
//     one batch of exactly COUNT events, sent once all of them are queued
//   analytics_delivery_child QUEUE_DIR COLLECTOR_URL COUNT stream
//     COUNT events a millisecond apart in batches of 5, each one's number
//     written to standard output once the call that queued it has returned
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/services/analytics_delivery.h"

int main(int argc, char** argv) {
  if (argc != 4 && !(argc == 5 && std::strcmp(argv[4], "stream") == 0)) return 2;
  const bool stream = argc == 5;
  kv::Log log;
  log.setStderr(std::getenv("KORVATH_TEST_LOG") != nullptr);
  kv::AnalyticsDeliveryConfig config;
  config.queueDir = argv[1];
  config.collectorUrl = argv[2];
  const int count = std::atoi(argv[3]);
  config.batchSize = stream ? 5 : static_cast<std::size_t>(count);
  config.flushDelaySeconds = stream ? 0 : 600;
  kv::AnalyticsDelivery delivery(log, config);
  for (int i = 1; i <= count; ++i) {
    delivery.enqueue({static_cast<double>(i), "child_event", {{"i", std::to_string(i)}}});
    if (!stream) continue;
    const std::string line = std::to_string(i) + "\n";
    if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 3;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}
