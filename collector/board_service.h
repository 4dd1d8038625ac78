#pragma once
// The world board's HTTP service, on the collector's server:
//   POST /board/attempts?installation=ID[&name=NAME]  a replay file (at most
//       a replay's 8 MiB): rerun by the pool, and when the rerun verifies
//       it, 200 {"accepted", "id", "mode", "level", "time", "rank", "best"}
//       (a slower attempt is accepted but keeps the best as it was); 422
//       {"error": <the rerun's reason>} when refused; 400 a bad installation
//       or name, 413 too large: all final. 503 with Retry-After: above the
//       rate of its installation or address, the pool busy, the store down.
//   GET /board/top?mode=career|mega&level=N[&n=K][&installation=ID]
//       the level's first K (1-100, default 10), each installation's best
//       once; "mine" marks the row of the installation given.
//   GET /board/ghosts/<id>  the replay file of a board entry (its SHA-256)
// Answers are JSON ({"error": "<what is wrong>"} on a failure) but for the
// ghost's bytes; 503 with Retry-After when the store cannot answer now.
#include <array>
#include <functional>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "collector/board_store.h"
#include "collector/rate_limiter.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}
namespace kv {
class Log;
}

namespace collector {

class RerunPool;

struct BoardLimits {
  std::size_t maxFileBytes = 8u << 20;  // a replay file's own limit
  double uploadsPerSecondPerInstallation = 0.2;
  double uploadBurstPerInstallation = 10;
  double uploadsPerSecondPerAddress = 2;
  double uploadBurstPerAddress = 60;
};

struct BoardCounters {
  std::atomic<std::uint64_t> accepted{0}, newBests{0}, refused{0}, badRequests{0}, rateLimited{0}, busy{0},
      topsServed{0}, ghostsServed{0}, storeDown{0};
};

class BoardService {
 public:
  static constexpr int kMaxTop = 100;
  static constexpr const char* kUploadPath = "/board/attempts";

  // Without a pool, uploads are answered 503 (nothing can verify them).
  BoardService(kv::Log& log, BoardLimits limits, BoardStoreConfig store, InsertBatcher::SchemaCheck schema,
               RerunPool* reruns);
  // Adds the board's routes to the collector's server.
  void routes(httplib::Server& server);
  BoardStore& store() { return store_; }
  const BoardCounters& counters() const { return counters_; }
  const BoardLimits& limits() const { return limits_; }

 private:
  struct Upload;
  void upload(const httplib::Request& req, httplib::Response& res, const std::function<bool(std::string*)>& read);
  // Reruns the file; stores it when verified and better than the best, and answers its place.
  void verifyAndRank(const Upload& up, httplib::Response& res);

  kv::Log& log_;
  const BoardLimits limits_;
  BoardStore store_;
  RerunPool* reruns_;
  RateLimiter byInstallation_, byAddress_;
  // One upload of an installation at a time is checked against its best.
  std::array<std::mutex, 64> installationLocks_;
  BoardCounters counters_;
};

}  // namespace collector
