#pragma once
// The world board's HTTP service, on the collector's server:
//   GET /board/top?mode=career|mega&level=N[&n=K][&installation=ID]
//       the level's first K (1-100, default 10), each installation's best
//       once; "mine" marks the row of the installation given.
//   GET /board/ghosts/<id>  the replay file of a board entry (its SHA-256)
// Answers are JSON ({"error": "<what is wrong>"} on a failure) but for the
// ghost's bytes; 503 with Retry-After when the store cannot answer now.
#include <atomic>
#include <cstdint>
#include <string>

#include "collector/board_store.h"

namespace httplib {
class Server;
}
namespace kv {
class Log;
}

namespace collector {

struct BoardCounters {
  std::atomic<std::uint64_t> topsServed{0}, ghostsServed{0}, storeDown{0};
};

class BoardService {
 public:
  static constexpr int kMaxTop = 100;

  BoardService(kv::Log& log, BoardStoreConfig store, InsertBatcher::SchemaCheck schema);
  // Adds the board's routes to the collector's server.
  void routes(httplib::Server& server);
  BoardStore& store() { return store_; }
  const BoardCounters& counters() const { return counters_; }

 private:
  kv::Log& log_;
  BoardStore store_;
  BoardCounters counters_;
};

// An installation id: 32 lowercase hex characters.
bool isInstallationId(std::string_view id);
// A display name: 2-16 of A-Z a-z 0-9, space, '-', '_', '.', no space at
// either end ("" is no name, also valid).
bool isDisplayName(std::string_view name);

}  // namespace collector
