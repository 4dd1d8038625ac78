/*
 * Serves the collector's HTTP interface: it takes event batches, hands them to the store's batcher
 * and renders the report. The constructor loads the SQL, builds the batcher and the board, and
 * registers the routes; start() then binds the port and serves on a thread of its own until
 * stop(). A batch passes size check, parsing, rate limit and row building before the batcher's
 * outcome decides the answer. Batcher and board share ensureSchema as their way to prepare the
 * store.
 */
#include "collector/service.h"

#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <httplib.h>

#include "collector/rows.h"
#include "engine/core/log.h"

namespace collector {
namespace {

using nlohmann::json;

void answer(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(body.dump() + "\n", "application/json");
}

void error(httplib::Response& res, int status, const std::string& reason) { answer(res, status, {{"error", reason}}); }

// The sequence number is given only when the rejected event has one; the index is there in either
// case.
json rejectedJson(const std::vector<RejectedEvent>& rejected) {
  json out = json::array();
  for (const RejectedEvent& r : rejected) {
    json item = {{"index", r.index}, {"reason", r.reason}};
    if (r.seq) item["seq"] = *r.seq;
    out.push_back(std::move(item));
  }
  return out;
}

}  // namespace

// schema_, report_ and limiter_ are built from config_, so the class must declare config_ before
// them. A bad schema folder throws here, before a port is bound.
Service::Service(kv::Log& log, ServiceConfig config, EventNames names, RerunPool* reruns)
    : log_(log),
      config_(std::move(config)),
      names_(std::move(names)),
      schema_(loadSchema(config_.sqlDir + "/schema", config_.layout)),
      report_(loadReportQueries(config_.sqlDir + "/report")),
      limiter_(config_.requestsPerSecondPerQueue, config_.requestBurstPerQueue) {
  BatcherConfig b;
  b.storeUrl = config_.storeUrl;
  b.database = config_.layout.database;
  b.table = StoreLayout::kEventsTable;
  b.distributed = config_.layout.clustered();
  b.writers = config_.writers;
  b.insertIntervalSeconds = config_.insertIntervalSeconds;
  b.timeoutSeconds = config_.storeTimeoutSeconds;
  batcher_ = std::make_unique<InsertBatcher>(b, [this] { return ensureSchema(); });
  BoardStoreConfig board;
  board.storeUrl = config_.storeUrl;
  board.database = config_.layout.database;
  board.distributed = config_.layout.clustered();
  board.writers = config_.writers;
  board.insertIntervalSeconds = config_.insertIntervalSeconds;
  board.timeoutSeconds = config_.storeTimeoutSeconds;
  board_ = std::make_unique<BoardService>(log_, config_.board, board, [this] { return ensureSchema(); }, reruns);
  server_ = std::make_unique<httplib::Server>();
  routes();
}

// The serving thread must be joined before the members go: its handlers use them through `this`,
// and destroying a joinable std::thread ends the program.
Service::~Service() { stop(); }

// With a configured port of 0 the real port is known only after start() has bound it.
std::string Service::url() const { return "http://" + config_.host + ":" + std::to_string(port_); }

// Applies the schema to each shard, or to the one store when no shards are set, and gives up at
// the first that fails. Shards already done stay done, and a repeated call skips what they have
// recorded. The lock keeps two callers from applying the same file at once and guards
// schemaFailing_.
bool Service::ensureSchema() {
  std::lock_guard lock(schemaMutex_);
  const std::vector<std::string> servers = config_.shardUrls.empty() ? std::vector{config_.storeUrl} : config_.shardUrls;
  for (const std::string& url : servers) {
    // Connects to "default" because the collector's own database may not exist until applySchema
    // creates it.
    Store store(url, "default", config_.storeTimeoutSeconds);
    const SchemaResult r = applySchema(store, schema_, config_.layout);
    if (!r.ok) {
      // Only the change to failing is logged, not each retry while the store is down; the flag
      // also triggers the one message on recovery.
      if (!schemaFailing_)
        log_.error("The store at " + url + " has no usable schema: " +
                   (r.storeReached ? r.error : "it cannot be reached (" + r.error + ")"));
      schemaFailing_ = true;
      return false;
    }
  }
  if (schemaFailing_) log_.info("The store has its schema again");
  schemaFailing_ = false;
  return true;
}

void Service::routes() {
  httplib::Server& s = *server_;
  // The library takes ownership of the pool and deletes it when serving ends.
  s.new_task_queue = [n = config_.threads] { return new httplib::ThreadPool(static_cast<std::size_t>(n)); };
  // Each body is held to its own limit before it is read: a batch to
  // maxBodyBytes, an attempt to a replay file's size. The library's limit is
  // the larger, for a body sent without its length.
  s.set_payload_max_length(std::max(config_.maxBodyBytes, config_.board.maxFileBytes));
  // A body too large is refused on its length alone, before any of it is
  // read: at once to a client that waits for "100 Continue", else before
  // the body is taken (the connection then closes).
  auto refuseTooLarge = [this](const httplib::Request& req, httplib::Response& res) {
    const bool upload = req.path == BoardService::kUploadPath;
    const std::string length = req.get_header_value("Content-Length");
    // Without a Content-Length this stays 0 and the request passes here; the library's limit and
    // the check in postBatch then hold the body.
    std::uint64_t bytes = 0;
    std::from_chars(length.data(), length.data() + length.size(), bytes);
    if (bytes <= (upload ? config_.board.maxFileBytes : config_.maxBodyBytes)) return false;
    res.set_header("Connection", "close");
    error(res, 413, upload ? "the file is larger than a replay file can be" : "the batch is larger than the collector takes");
    return true;
  };
  s.set_expect_100_continue_handler([refuseTooLarge](const httplib::Request& req, httplib::Response& res) {
    return refuseTooLarge(req, res) ? 413 : 100;
  });
  // Handled stops the library from routing the request, so the answer already filled in by
  // refuseTooLarge is what gets sent.
  s.set_pre_routing_handler([refuseTooLarge](const httplib::Request& req, httplib::Response& res) {
    return refuseTooLarge(req, res) ? httplib::Server::HandlerResponse::Handled
                                    : httplib::Server::HandlerResponse::Unhandled;
  });
  s.set_read_timeout(10, 0);
  s.set_write_timeout(10, 0);
  s.set_keep_alive_max_count(1000);

  // The rate limit comes after parsing because it is kept by queue, and the queue's name is known
  // only from the parsed batch. Batches refused before it therefore never reach the limiter.
  auto postBatch = [this](const httplib::Request& req, httplib::Response& res) {
    if (req.body.size() > config_.maxBodyBytes) {
      ++counters_.batchesRefused;
      return error(res, 413, "the batch is larger than the collector takes");
    }
    BatchResult parsed = parseBatch(req.body, names_, config_.limits);
    if (!parsed.ok()) {
      ++counters_.batchesRefused;
      log_.debug("Batch refused (" + std::to_string(parsed.status) + "): " + parsed.reason);
      return error(res, parsed.status, parsed.reason);
    }
    Batch& batch = parsed.batch;
    // Counted before the batch's fate is known, so a batch sent again after a 503 adds its
    // rejected events again.
    counters_.eventsRejected += batch.rejected.size();
    if (batch.events.empty()) {
      ++counters_.batchesRefused;
      // front() relies on parseBatch leaving at least one rejected event whenever it reports ok
      // without any event to store.
      const RejectedEvent& first = batch.rejected.front();
      return answer(res, 400,
                    {{"error", "no event could be stored: event " + std::to_string(first.index) + ": " + first.reason},
                     {"rejected", rejectedJson(batch.rejected)}});
    }
    if (!limiter_.allow(batch.queue)) {
      ++counters_.batchesRateLimited;
      res.set_header("Retry-After", "2");
      return error(res, 503, "this queue sends too often: send it again later");
    }
    std::string rows;
    // A rough guess of 200 bytes a row to save reallocations; longer rows just make the string
    // grow.
    rows.reserve(batch.events.size() * 200);
    appendRows(batch, static_cast<std::int64_t>(std::time(nullptr)), rows);
    // Only the rows are moved away; the batch stays whole for the counts and the answer. A batch
    // with 8 good and 2 rejected events answers 200 with stored 8 and the 2 listed, so the sender
    // need not repeat it. StoreDown and Busy share a counter but differ in the wait they ask for,
    // 5 or 2 seconds.
    switch (batcher_->store(std::move(rows), batch.events.size())) {
      case InsertBatcher::Outcome::Stored:
        ++counters_.batchesStored;
        counters_.eventsStored += batch.events.size();
        return answer(res, 200, {{"stored", batch.events.size()}, {"rejected", rejectedJson(batch.rejected)}});
      case InsertBatcher::Outcome::StoreDown:
        ++counters_.batchesStoreDown;
        res.set_header("Retry-After", "5");
        return error(res, 503, "the store is unavailable: send it again later");
      case InsertBatcher::Outcome::Busy:
        ++counters_.batchesStoreDown;
        res.set_header("Retry-After", "2");
        return error(res, 503, "the collector is busy: send it again later");
    }
  };
  s.Post("/", postBatch);
  s.Post("/events", postBatch);

  // Makes one handler for each format; both run the same queries and differ only in how the
  // figures are written.
  auto report = [this](bool html) {
    return [this, html](const httplib::Request& req, httplib::Response& res) {
      const bool local = req.remote_addr == "127.0.0.1" || req.remote_addr == "::1";
      if (!local && !config_.reportFromAnywhere)
        return error(res, 403, "the report is served to this machine only");
      Store store(config_.storeUrl, config_.layout.database, config_.storeTimeoutSeconds * 3);
      const ReportResult r = runReport(store, report_);
      if (!r.ok) {
        // The store's own message goes to the log only; the client gets a general reason.
        log_.warning("Report failed: " + r.error);
        return error(res, 503, "the report cannot be made now: the store is unavailable");
      }
      if (!html) return answer(res, 200, reportJson(r.figures));
      const std::time_t now = std::time(nullptr);
      res.status = 200;
      // The browser may use inline styles and data: images and nothing else, so a script or an
      // outside file added to the page would not load.
      res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; img-src data:");
      res.set_content(reportHtml(r.figures, utcDateTime(now) + " UTC"), "text/html; charset=utf-8");
    };
  };
  s.Get("/report", report(true));
  s.Get("/report.json", report(false));
  board_->routes(s);
  // Runs for error answers of the handlers too, so one that already has a body keeps its own
  // reason. The rest, such as an unknown path, get a JSON body here.
  s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    const char* reason = res.status == 413   ? "the batch is larger than the collector takes"
                         : res.status == 404 ? "no such address"
                         : res.status == 405 ? "method not allowed here"
                                             : "bad request";
    error(res, res.status, reason);
  });
}

// Returns false when the port cannot be bound; no thread is started then, and stop() has nothing
// to do.
bool Service::start() {
  // Many installations connect at once: the library listens with a queue of
  // 5 pending connections, and a connection dropped from it waits a second
  // for its retry. The socket is kept to listen again with a longer queue.
  int listening = -1;
  // Replaces the library's default socket options, so address reuse is set here. The callback
  // writes to a local variable and must therefore run only during the bind below.
  server_->set_socket_options([&listening](int sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listening = sock;
  });
  port_ = config_.port == 0 ? server_->bind_to_any_port(config_.host)
                            : (server_->bind_to_port(config_.host, config_.port) ? config_.port : -1);
  if (port_ <= 0) return false;
  if (listening >= 0) ::listen(listening, 1024);
  // listen_after_bind blocks until the server is stopped, hence the separate thread.
  serving_ = std::thread([this] { server_->listen_after_bind(); });
  // Bounded: the serving thread only has to enter its loop.
  for (int i = 0; i < 2000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // True means the port is bound and listening: a client that connects before the loop runs waits
  // in the queue.
  return true;
}

// Does nothing before start() or on a second call, as the thread is not joinable then. The server
// must be stopped first, or join() would wait forever.
void Service::stop() {
  if (serving_.joinable()) {
    server_->stop();
    serving_.join();
  }
}

}  // namespace collector
