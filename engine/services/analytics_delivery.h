#pragma once
// Delivery of analytics events to a collector: every event is appended to an
// on-disk journal in queueDir (event_journal.h) by the call that hands it in,
// and a worker thread flushes the journal to the device and sends the oldest
// flushed events in batches by HTTP POST as JSON:
//   {"queue": "<id of this queue>", "events": [{"seq": 17, "t": 12.5,
//     "wall": 1766630400.25, "event": "level_complete",
//     "params": {"level_index": "3"}}, ...]}
// ("t" is the service's time stamp, "wall" the Unix time it was handed in).
// An event has reached the kernel before enqueue() returns, so a killed game
// loses none; it is on the device after the worker's next flush, one for all
// the events that arrived since the last (a power cut may lose those), at
// once when the worker is idle and about once a second while a request
// waits for its answer. An event is sent only once it is flushed.
// A 2xx answer acknowledges the batch: its sequence number is recorded in
// the queue's "acked" file, flushed before any file holding the batch is
// removed, so a crash never sends an acknowledged event again (a power cut
// may send the last few again; a collector removes repeats). A 4xx answer is the collector's final word on a batch it cannot
// take: its reason is logged, the events counted as refused and done with
// the same way. An unanswered batch, a 5xx, 408 or 429 stays queued and is
// retried with exponential back-off; the queue survives restarts and offline
// play. A 413 (the batch too large) is retried at once in halves, so the one
// event the collector cannot take does not take the others with it. The
// queue is bounded: when full, the oldest events are dropped (recorded as
// done with) and the count is logged.
// A sequence number names one event for good, so that the collector's
// removal of repeats by (queue, seq) never removes a new event: a file is
// removed only once the acknowledgement covering it is on disk, and a
// counter that cannot go on (at the top of its range, or an "acked" file
// that cannot be read) starts a new queue id.
// The constructor reads what earlier runs left (and the one-file-per-event
// queues of older versions) and writes it to a segment of its own.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/analytics_service.h"
#include "engine/services/event_journal.h"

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
  // Flushes the journal, cancels a request in flight (its batch stays
  // queued) and joins the worker.
  ~AnalyticsDelivery();
  AnalyticsDelivery(const AnalyticsDelivery&) = delete;
  AnalyticsDelivery& operator=(const AnalyticsDelivery&) = delete;

  // Appends the event to the journal (one write, no flush) and wakes the worker.
  void enqueue(const AnalyticsEvent& event);

  // Waits until every event handed in has been done with, at most `seconds`
  // of real time; returns whether the queue is empty.
  bool waitUntilDelivered(double seconds);
  // Events flushed to disk waiting to be sent, and the running totals of this run.
  std::size_t queued() const;
  std::uint64_t delivered() const;
  std::uint64_t dropped() const;
  std::uint64_t refused() const;
  std::string queueId() const;

  // True for the collector addresses the delivery accepts (http, https).
  static bool isCollectorUrl(const std::string& url);

 private:
  using Clock = std::chrono::steady_clock;
  struct Closed {
    std::string path;
    std::uint64_t lastSeq = 0;
  };

  void recover();
  std::uint64_t readAcked(bool& readable);
  void startNewQueue(const std::string& why);
  void run();
  void flushJournal();
  void rotateSegment();
  void enforceBound();
  bool sendBatch();
  enum class Answer { Acknowledged, Refused, TooLarge, Failed };
  Answer post(const std::string& body, std::string& error);
  void markDone(std::uint64_t lastSeq);
  void removeDoneFiles();

  Log& log_;
  const AnalyticsDeliveryConfig config_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::string queueId_;                     // set before the worker starts
  std::deque<JournalEntry> entries_;        // in the journal, not yet done with; oldest first
  std::size_t flushed_ = 0;                 // the first this many of entries_ are on the device
  std::unique_ptr<JournalSegment> segment_;  // replaced by the worker only
  std::uint64_t segmentLastSeq_ = 0;        // the highest sequence number in segment_
  std::uint64_t nextSeq_ = 1;
  std::size_t appendFailures_ = 0;          // events not queued since the last that was
  bool pendingWork_ = false;                // an event came (or failed to) since the worker looked
  bool stopping_ = false;
  std::atomic<bool> stopFlag_{false};  // read by a request in flight
  std::uint64_t delivered_ = 0;
  std::uint64_t dropped_ = 0;
  std::uint64_t refused_ = 0;
  Clock::time_point oldestSince_{};  // when the oldest event not yet sent came

  // Worker only (and the constructor before it starts).
  std::uint64_t acked_ = 0;
  std::uint64_t nextSegment_ = 1;
  std::unique_ptr<AckRecord> ack_;
  std::vector<Closed> closed_;  // files no longer written, removed once done with
  bool segmentFailed_ = false;  // a new segment could not be made (said once)
  std::size_t batchLimit_ = 1;  // below batchSize after a 413
  double backoff_ = 0;
  Clock::time_point nextAttempt_{};

  std::thread worker_;
};

}  // namespace kv
