// A process that queues analytics events and delivers them until it is
// killed: the delivery tests kill it in the middle of a batch.
//   analytics_delivery_child QUEUE_DIR COLLECTOR_URL COUNT
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/services/analytics_delivery.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  kv::Log log;
  kv::AnalyticsDeliveryConfig config;
  config.queueDir = argv[1];
  config.collectorUrl = argv[2];
  const int count = std::atoi(argv[3]);
  // One batch of exactly `count` events, sent once all of them are queued.
  config.batchSize = static_cast<std::size_t>(count);
  config.flushDelaySeconds = 600;
  kv::AnalyticsDelivery delivery(log, config);
  for (int i = 1; i <= count; ++i) delivery.enqueue({static_cast<double>(i), "child_event", {{"i", std::to_string(i)}}});
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}
