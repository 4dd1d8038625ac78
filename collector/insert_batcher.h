#pragma once
// Gathers the rows of the batches that arrive together into one insert: a
// request hands in its rows and waits; a writer thread sends everything
// waiting as one `INSERT ... FORMAT JSONEachRow` (at most one insert per
// writer every insertInterval) and wakes each request with the outcome. A
// request is told "stored" only once the store has answered that insert with
// success, so an acknowledgement always means the rows are in the store.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace collector {

struct BatcherConfig {
  std::string storeUrl;
  std::string database = "korvath";
  std::string table = "events";
  bool distributed = false;  // wait for every shard to take its rows
  int writers = 2;
  double insertIntervalSeconds = 0.05;
  std::size_t maxRowsPerInsert = 200000;
  std::size_t maxPendingRows = 1000000;
  double timeoutSeconds = 10;
};

struct BatcherStats {
  std::uint64_t inserts = 0;
  std::uint64_t rowsStored = 0;
  std::uint64_t failedInserts = 0;
  std::size_t largestInsert = 0;
};

class InsertBatcher {
 public:
  enum class Outcome { Stored, StoreDown, Busy };
  // Called by a writer before its first insert and after a failed one; true
  // when the store has the schema (applies it when needed).
  using SchemaCheck = std::function<bool()>;

  InsertBatcher(BatcherConfig config, SchemaCheck schema);
  // Finishes the inserts of requests already handed in, then stops.
  ~InsertBatcher();
  InsertBatcher(const InsertBatcher&) = delete;
  InsertBatcher& operator=(const InsertBatcher&) = delete;

  // Blocks until the rows are stored or the store failed them.
  Outcome store(std::string rows, std::size_t count);
  BatcherStats stats() const;
  // What the last failure was ("" after a success).
  std::string lastError() const;

 private:
  struct Request {
    std::string rows;
    std::size_t count = 0;
    std::promise<Outcome> done;
  };
  void run();

  const BatcherConfig config_;
  SchemaCheck schema_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Request*> pending_;
  std::size_t pendingRows_ = 0;
  bool stopping_ = false;
  BatcherStats stats_;
  std::string lastError_;
  std::vector<std::thread> writers_;
};

}  // namespace collector
