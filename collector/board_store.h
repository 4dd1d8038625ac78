#pragma once
// The world board's tables (schema/002_board.sql): each verified attempt
// that improved its installation's best on a level, and its replay file.
// Values reach the store only as JSONEachRow data or as numbers this code
// made; installations and files are selected by the number of their first
// 64 bits and matched in full here.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "collector/insert_batcher.h"

namespace collector {

// The board's modes as the store keeps them.
constexpr int kBoardCareer = 0, kBoardMega = 1;
std::optional<int> boardModeOf(std::string_view name);  // "career" / "mega"
const char* boardModeName(int mode);

// Orders a level's attempts as the game orders its own bests (smaller is
// better): on a survival mission the most health, then the fastest time
// driven; else the fastest.
std::uint64_t rankKey(bool survival, float health, float driven);

// A verified attempt, with what the rerun computed.
struct BoardAttempt {
  std::string id;            // SHA-256 of the file, 64 lowercase hex
  std::string installation;  // 32 lowercase hex
  std::string name;          // "" when the player set none
  int mode = kBoardCareer, level = 0, vehicle = 0, upgrade = 0, stars = 0;
  bool survival = false;
  float driven = 0, clock = 0, health = 0;
  std::uint32_t steps = 0;
  std::int64_t recordedAt = 0;
  std::uint64_t uploaded = 0;  // microseconds since 1970
  std::string version, build;
  std::vector<float> splits;
  std::string drive;  // the rerun's print of the drive, 64 lowercase hex
  std::uint64_t rankKey() const { return collector::rankKey(survival, health, driven); }
};

// An installation's best on a level.
struct BoardBest {
  std::string id;
  std::uint64_t rankKey = 0, uploaded = 0;
  float driven = 0, health = 0;
};

// A row of a level's board.
struct BoardEntry {
  int rank = 0;
  std::string installation, name, id;
  float driven = 0, health = 0;
  std::uint64_t uploaded = 0;  // microseconds since 1970: when the board verified it
};

struct BoardStoreConfig {
  std::string storeUrl;
  std::string database = "korvath";
  bool distributed = false;
  int writers = 2;
  double insertIntervalSeconds = 0.05;
  double timeoutSeconds = 10;
};

class BoardStore {
 public:
  BoardStore(BoardStoreConfig config, InsertBatcher::SchemaCheck schema);
  ~BoardStore();
  BoardStore(const BoardStore&) = delete;
  BoardStore& operator=(const BoardStore&) = delete;

  // Each query: false when the store cannot answer now. Thread-safe.
  // The installation's best on the level; none when it has no attempt there.
  bool best(int mode, int level, const std::string& installation, std::optional<BoardBest>& out);
  // The first n of the level, each installation's best once.
  bool top(int mode, int level, int n, std::vector<BoardEntry>& out);
  // The place of an attempt with this rank key and upload time on the level:
  // 1 + the installations with a better attempt.
  bool rankOf(int mode, int level, std::uint64_t rankKey, std::uint64_t uploaded, int& out);
  // The installation that sent the file with this id; none when the board
  // does not have it.
  bool owner(const std::string& id, std::optional<std::string>& out);
  // An installation other than `installation` with an attempt of this drive
  // on the level; none when there is none.
  bool otherDriver(int mode, int level, const std::string& drive, const std::string& installation,
                   std::optional<std::string>& out);
  // The file's bytes; none when the board does not have it.
  bool ghost(const std::string& id, std::optional<std::string>& out);

  // Stores the attempt and its file (the file first, so an attempt on the
  // board always has its ghost). Blocks until both are stored.
  InsertBatcher::Outcome insert(const BoardAttempt& attempt, std::string_view file);

 private:
  bool select(const std::string& sql, std::vector<std::string>& lines);

  const BoardStoreConfig config_;
  std::unique_ptr<InsertBatcher> ghosts_, attempts_;
};

}  // namespace collector
