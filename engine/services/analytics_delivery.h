#pragma once
// Delivery of analytics events to a collector: every event is first written
// to an on-disk queue (one file per event in queueDir), and a worker thread
// sends the oldest events in batches by HTTP POST as JSON:
//   {"queue": "<id of this queue>", "events": [{"seq": 17, "t": 12.5,
//     "wall": 1766630400.25, "event": "level_complete",
//     "params": {"level_index": "3"}}, ...]}
// ("t" is the service's time stamp, "wall" the Unix time it was handed in).
// A 2xx answer acknowledges the batch: its sequence number is recorded in
// the queue's "acked" file before the batch's files are removed, so a crash
// between the two never sends an acknowledged event again. A 4xx answer is
// the collector's final word on a batch it cannot take: its reason is logged,
// the events counted as refused and dropped the same way. An unanswered
// batch, a 5xx, 408 or 429 stays queued and is retried with exponential
// back-off; the queue survives restarts and offline play. A 413 (the batch
// too large) is retried at once in halves, so the one event the collector
// cannot take does not take the others with it. The queue is bounded: when
// full, the oldest events are dropped and the count is logged.
// A sequence number names one event for good, so that the collector's
// removal of repeats by (queue, seq) never removes a new event: a file is
// removed only once the acknowledgement covering it is on disk, and a
// counter that cannot go on (at the top of its range) starts a new queue id.
// enqueue() is thread-safe and cheap; all file and network work happens on
// the worker thread.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/analytics_service.h"

namespace kv {

class Log;

struct AnalyticsDeliveryConfig {
  std::string collectorUrl;  // http or https
  std::string queueDir;      // created when missing
  std::size_t maxQueuedEvents = 5000;
  std::size_t batchSize = 50;
  // A batch smaller than batchSize waits this long for company.
  double flushDelaySeconds = 2;
  double retryInitialSeconds = 2;
  double retryMaxSeconds = 300;
  double requestTimeoutSeconds = 15;
};

class AnalyticsDelivery {
 public:
  static constexpr const char* kAckFile = "acked";
  static constexpr const char* kIdFile = "queue-id";

  AnalyticsDelivery(Log& log, AnalyticsDeliveryConfig config);
  // Writes the events not yet on disk, cancels a request in flight (its batch
  // stays queued) and joins the worker.
  ~AnalyticsDelivery();
  AnalyticsDelivery(const AnalyticsDelivery&) = delete;
  AnalyticsDelivery& operator=(const AnalyticsDelivery&) = delete;

  void enqueue(const AnalyticsEvent& event);

  // Waits until every event handed in has been acknowledged, at most
  // `seconds` of real time; returns whether the queue is empty.
  bool waitUntilDelivered(double seconds);
  // Events on disk waiting to be sent, and the running totals of this run.
  std::size_t queued() const;
  std::uint64_t delivered() const;
  std::uint64_t dropped() const;
  std::uint64_t refused() const;
  std::string queueId() const;

  // True for the collector addresses the delivery accepts (http, https).
  static bool isCollectorUrl(const std::string& url);

 private:
  using Clock = std::chrono::steady_clock;

  void run();
  void recover();
  void startNewQueue(const std::string& why);
  struct Pending {
    AnalyticsEvent event;
    double wall = 0;
  };
  void persist(std::vector<Pending>& events);
  void enforceBound();
  bool sendBatch();
  enum class Answer { Acknowledged, Refused, TooLarge, Failed };
  Answer post(const std::string& body, std::string& error);
  void markDone(const std::vector<std::uint64_t>& seqs);
  std::string eventPath(std::uint64_t seq) const;

  Log& log_;
  const AnalyticsDeliveryConfig config_;
  std::string queueId_;  // changed by the worker only, under mutex_

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Pending> incoming_;  // handed in, not yet on disk
  std::deque<std::uint64_t> onDisk_;     // sequence numbers, oldest first
  bool stopping_ = false;
  std::atomic<bool> stopFlag_{false};  // read by a request in flight
  bool recovered_ = false;
  std::uint64_t delivered_ = 0;
  std::uint64_t dropped_ = 0;
  std::uint64_t refused_ = 0;

  // Worker only.
  std::uint64_t acked_ = 0;  // read by the constructor, then the worker's
  std::uint64_t nextSeq_ = 1;
  std::size_t batchLimit_ = 0;  // below batchSize after a 413
  double backoff_ = 0;
  Clock::time_point nextAttempt_{};
  Clock::time_point oldestSince_{};

  std::thread worker_;
};

}  // namespace kv
