/*
 * Gathers rows from many calling threads into fewer inserts. store queues a pointer to a Request
 * on its caller's stack and blocks on its future; a writer thread in run takes waiting requests,
 * sends their rows as one body and gives those callers the same outcome. mutex_ guards the queue,
 * its row count, stopping_ and the statistics, but is not held while sending.
 */
#include "collector/insert_batcher.h"

#include <map>

#include "collector/clickhouse.h"

namespace collector {

InsertBatcher::InsertBatcher(BatcherConfig config, SchemaCheck schema)
    : config_(std::move(config)), schema_(std::move(schema)) {
  for (int i = 0; i < std::max(1, config_.writers); ++i) writers_.emplace_back([this] { run(); });
}

InsertBatcher::~InsertBatcher() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so a writer between testing its condition and going to sleep cannot miss
    // the wake. Writers leave only once the queue is empty.
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& w : writers_) w.join();
}

InsertBatcher::Outcome InsertBatcher::store(std::string rows, std::size_t count) {
  Request request;
  request.rows = std::move(rows);
  request.count = count;
  std::future<Outcome> outcome = request.done.get_future();
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || pendingRows_ + count > config_.maxPendingRows) return Outcome::Busy;
    // The pointer stays good because this call does not return until a writer sets the outcome; a
    // request taken and never answered would block its caller for good.
    pending_.push_back(&request);
    pendingRows_ += count;
  }
  wake_.notify_one();
  return outcome.get();
}

BatcherStats InsertBatcher::stats() const {
  std::lock_guard lock(mutex_);
  return stats_;
}

std::string InsertBatcher::lastError() const {
  std::lock_guard lock(mutex_);
  return lastError_;
}

void InsertBatcher::run() {
  using Clock = std::chrono::steady_clock;
  Store store(config_.storeUrl, config_.database, config_.timeoutSeconds);
  std::map<std::string, std::string> settings;
  if (config_.distributed) {
    settings["insert_distributed_sync"] = "1";
    settings["insert_distributed_timeout"] = std::to_string(static_cast<int>(config_.timeoutSeconds));
  }
  const auto interval = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(config_.insertIntervalSeconds));
  bool schemaReady = false;
  Clock::time_point nextInsert = Clock::now();
  std::string body;
  for (;;) {
    std::vector<Request*> taken;
    bool more = false;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
      if (pending_.empty()) return;  // stopping, nothing left
      // Let the batches of the next moments join this insert.
      if (!stopping_) wake_.wait_until(lock, nextInsert, [&] { return stopping_; });
      std::size_t rows = 0;
      // The first request is taken whatever its size; one larger than maxRowsPerInsert would
      // otherwise never leave the queue.
      while (!pending_.empty() && (taken.empty() || rows + pending_.front()->count <= config_.maxRowsPerInsert)) {
        rows += pending_.front()->count;
        taken.push_back(pending_.front());
        pending_.pop_front();
      }
      pendingRows_ -= rows;
      more = !pending_.empty();
    }
    // This writer is about to be busy sending, so another is woken for what the row limit left
    // behind.
    if (more) wake_.notify_one();
    nextInsert = Clock::now() + interval;

    body.clear();
    std::size_t rows = 0;
    for (Request* r : taken) {
      body += r->rows;
      rows += r->count;
    }
    // Checked before a writer's first insert and again after a failed one; until it passes,
    // nothing is sent and the callers get StoreDown.
    if (!schemaReady) schemaReady = schema_();
    StoreAnswer answer;
    if (schemaReady) answer = store.insertRows(config_.table, body, settings);
    const bool stored = schemaReady && answer.ok();
    {
      std::lock_guard lock(mutex_);
      if (stored) {
        ++stats_.inserts;
        stats_.rowsStored += rows;
        stats_.largestInsert = std::max(stats_.largestInsert, rows);
        lastError_.clear();
      } else {
        ++stats_.failedInserts;
        lastError_ = !schemaReady ? "the store's schema could not be checked"
                     : answer.reached ? "the store answered " + std::to_string(answer.status)
                                      : "the store cannot be reached (" + answer.body + ")";
      }
    }
    if (!stored) schemaReady = false;  // checked again with the next insert
    // Setting the value lets the caller return and destroy its Request, so r must not be touched
    // afterwards.
    for (Request* r : taken) r->done.set_value(stored ? Outcome::Stored : Outcome::StoreDown);
  }
}

}  // namespace collector
