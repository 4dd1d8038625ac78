#pragma once
// The collector's HTTP service:
//   POST /        a batch of events (also POST /events): 200 once stored,
//                 4xx when refused (never stored), 503 when it cannot be
//                 stored now (the store is down, the collector is busy, or
//                 this queue sends too often): send it again later.
//   GET /report       the designers' report (HTML)
//   GET /report.json  the report's figures as JSON
//                     (both to requests from 127.0.0.1 or ::1 only, unless
//                     reportFromAnywhere: 403 otherwise)
//   /board/...        the world board (collector/board_service.h)
// Answers are JSON: {"stored": n, "rejected": [{"index", "seq", "reason"}]}
// or {"error": "<what is wrong>"}. A batch is checked as a whole and event by
// event: the events that pass are stored and acknowledged even when others
// of the batch are rejected (each named in "rejected", never stored); a batch
// with no event that passes is refused with 400.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "collector/batch.h"
#include "collector/board_service.h"
#include "collector/insert_batcher.h"
#include "collector/rate_limiter.h"
#include "collector/report.h"
#include "collector/schema.h"

namespace httplib {
class Server;
}
namespace kv {
class Log;
}

namespace collector {

struct ServiceConfig {
  std::string host = "127.0.0.1";
  int port = 0;  // 0: any free port
  // The server the collector writes to and reads from, and on a cluster
  // every shard's server (the schema is made on each); empty: storeUrl.
  std::string storeUrl = "http://127.0.0.1:8123";
  std::vector<std::string> shardUrls;
  StoreLayout layout;
  std::string sqlDir;  // holds schema/ and report/
  BatchLimits limits;
  std::size_t maxBodyBytes = 1u << 20;
  double requestsPerSecondPerQueue = 10;
  double requestBurstPerQueue = 120;
  int threads = 64;
  int writers = 2;
  double insertIntervalSeconds = 0.05;
  double storeTimeoutSeconds = 10;
  BoardLimits board;
  // The report shows every installation's play: by default it is served to
  // this machine's own address only, whatever address the batches come to.
  bool reportFromAnywhere = false;
};

struct ServiceCounters {
  std::atomic<std::uint64_t> batchesStored{0}, eventsStored{0}, eventsRejected{0}, batchesRefused{0},
      batchesRateLimited{0}, batchesStoreDown{0};
};

class Service {
 public:
  // Reads the schema and report files; throws std::runtime_error when one
  // is missing or malformed. Uploads to the board are rerun by `reruns`
  // (none: the board takes none); it must outlive the service.
  Service(kv::Log& log, ServiceConfig config, EventNames names, RerunPool* reruns = nullptr);
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // Binds the address and serves on a thread of its own; false when the
  // address cannot be bound.
  bool start();
  int port() const { return port_; }
  std::string url() const;
  // Makes the schema on every server of the store that lacks it; true when
  // all have it. Logs a failure once until it succeeds again.
  bool ensureSchema();
  // Stops taking requests, answers those being handled, and returns.
  void stop();

  const ServiceCounters& counters() const { return counters_; }
  const BoardCounters& boardCounters() const { return board_->counters(); }
  BatcherStats batcherStats() const { return batcher_->stats(); }

 private:
  void routes();

  kv::Log& log_;
  const ServiceConfig config_;
  const EventNames names_;
  std::vector<SchemaFile> schema_;
  std::vector<ReportQuery> report_;
  RateLimiter limiter_;
  std::unique_ptr<InsertBatcher> batcher_;
  std::unique_ptr<BoardService> board_;
  std::unique_ptr<httplib::Server> server_;
  std::thread serving_;
  int port_ = 0;
  ServiceCounters counters_;
  std::mutex schemaMutex_;
  bool schemaFailing_ = false;
};

}  // namespace collector
