/*
 * Ranks verified attempts by SQL over two tables, one of attempts and one of replay files. Each
 * query opens a connection of its own in select and shares no mutable state, while insert passes
 * rows to two batchers that own the writer threads. A hex name is searched by its 64-bit number,
 * then compared in full here, since two names can share that number. One integer, rank_key,
 * carries a level's order; upload time breaks ties.
 */
#include "collector/board_store.h"

#include <bit>
#include <charconv>
#include <cstdlib>
#include <sstream>

#include <nlohmann/json.hpp>

#include "collector/clickhouse.h"
#include "collector/digest.h"
#include "engine/services/sha256.h"

namespace collector {
namespace {

using nlohmann::json;

// Floats ascend as these numbers do.
std::uint32_t ascending(float f) {
  if (f == 0) f = 0;  // -0 and +0 are one time
  const auto b = std::bit_cast<std::uint32_t>(f);
  // The bits of a float grow with its magnitude, so negatives are inverted and the rest lifted
  // above them: -1 gives 0x407FFFFF, 0 gives 0x80000000, 1 gives 0xBF800000.
  return (b & 0x80000000u) ? ~b : (b | 0x80000000u);
}

// The shortest decimal that reads back as this float, as a JSON number: the
// store reads it into its Float32 column as the same float.
double shortest(float f) {
  char text[32];
  // Widening 0.1f directly would be written as 0.10000000149011612; through the text 0.1 it is
  // written as 0.1.
  const auto r = std::to_chars(text, text + sizeof text, f);
  *r.ptr = '\0';
  return std::strtod(text, nullptr);
}

std::string dumpRow(const json& row) {
  // Broken UTF-8 gets replacement characters instead of making dump throw. The newline ends the
  // row, because the batcher joins rows without a separator.
  return row.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

std::string where(int mode, int level) {
  return "mode = " + std::to_string(mode) + " AND level = " + std::to_string(level);
}

}  // namespace

std::optional<int> boardModeOf(std::string_view name) {
  if (name == "career") return kBoardCareer;
  if (name == "mega") return kBoardMega;
  return std::nullopt;
}

const char* boardModeName(int mode) { return mode == kBoardMega ? "mega" : "career"; }

std::uint64_t rankKey(bool survival, float health, float driven) {
  // Health fills the high half, inverted so that more is smaller: health 1 gives 0x407FFFFF and
  // health 2 gives 0x3FFFFFFF, which wins whatever the times are. Off survival missions the high
  // half is 0 and time alone decides.
  const std::uint64_t first = survival ? ~ascending(health) : 0u;
  return (first << 32) | ascending(driven);
}

BoardStore::BoardStore(BoardStoreConfig config, InsertBatcher::SchemaCheck schema) : config_(std::move(config)) {
  BatcherConfig b;
  b.storeUrl = config_.storeUrl;
  b.database = config_.database;
  b.distributed = config_.distributed;
  b.writers = config_.writers;
  b.insertIntervalSeconds = config_.insertIntervalSeconds;
  b.timeoutSeconds = config_.timeoutSeconds;
  // A ghost is up to a replay file's 8 MiB (more as base64): an insert
  // gathers a bounded number of them.
  b.table = "board_ghosts";
  b.maxRowsPerInsert = 64;
  // A row that would take the queue past this is refused with Busy at once.
  b.maxPendingRows = 1024;
  ghosts_ = std::make_unique<InsertBatcher>(b, schema);
  b.table = "board_attempts";
  b.maxRowsPerInsert = 10000;
  b.maxPendingRows = 100000;
  attempts_ = std::make_unique<InsertBatcher>(b, schema);
}

BoardStore::~BoardStore() = default;

bool BoardStore::select(const std::string& sql, std::vector<std::string>& lines) {
  // A Store serves one thread at a time, so each call makes its own; this is what lets queries run
  // in parallel.
  Store store(config_.storeUrl, config_.database, config_.timeoutSeconds);
  // Unquoted 64-bit integers arrive as JSON numbers; as strings, the get<std::uint64_t> calls on
  // the rows would throw.
  const StoreAnswer a = store.query(sql + " FORMAT JSONEachRow", {{"output_format_json_quote_64bit_integers", "0"}});
  if (!a.ok()) return false;
  lines.clear();
  std::istringstream in(a.body);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(std::move(line));
  return true;
}

bool BoardStore::best(int mode, int level, const std::string& installation, std::optional<BoardBest>& out) {
  std::vector<std::string> lines;
  // No LIMIT here: the first row may belong to another installation with the same first 64 bits.
  // The rows come best first, so the first full match is the answer.
  if (!select("SELECT installation, id, rank_key, uploaded, driven, health FROM board_attempts WHERE " +
                  where(mode, level) + " AND inst = " + std::to_string(hexPrefix64(installation)) +
                  " ORDER BY rank_key, uploaded, id",
              lines))
    return false;
  out.reset();
  for (const std::string& line : lines) {
    const json row = json::parse(line, nullptr, false);
    if (!row.is_object() || row.value("installation", "") != installation) continue;
    out = BoardBest{row.at("id").get<std::string>(), row.at("rank_key").get<std::uint64_t>(),
                    row.at("uploaded").get<std::uint64_t>(), row.at("driven").get<float>(),
                    row.at("health").get<float>()};
    break;
  }
  return true;
}

bool BoardStore::top(int mode, int level, int n, std::vector<BoardEntry>& out) {
  std::vector<std::string> lines;
  // LIMIT 1 BY keeps an installation's first row in the sorted order before LIMIT counts: from A,
  // A, B with n = 2 it yields A, B.
  if (!select("SELECT installation, name, id, driven, health, uploaded FROM board_attempts WHERE " +
                  where(mode, level) + " ORDER BY rank_key, uploaded, id LIMIT 1 BY installation LIMIT " +
                  std::to_string(n),
              lines))
    return false;
  out.clear();
  for (const std::string& line : lines) {
    const json row = json::parse(line, nullptr, false);
    // Skipping an unreadable row would move up the ranks after it, so the whole answer fails.
    if (!row.is_object()) return false;
    BoardEntry e;
    e.rank = static_cast<int>(out.size()) + 1;
    e.installation = row.at("installation").get<std::string>();
    e.name = row.at("name").get<std::string>();
    e.id = row.at("id").get<std::string>();
    e.driven = row.at("driven").get<float>();
    e.health = row.at("health").get<float>();
    e.uploaded = row.at("uploaded").get<std::uint64_t>();
    out.push_back(std::move(e));
  }
  return true;
}

bool BoardStore::rankOf(int mode, int level, std::uint64_t key, std::uint64_t uploaded, int& out) {
  std::vector<std::string> lines;
  const std::string k = std::to_string(key), u = std::to_string(uploaded);
  // Counts installations, not attempts: better rows from A, A and B make place 3. Both comparisons
  // are strict, so the attempt's own row does not count, whether or not it is stored yet.
  if (!select("SELECT uniqExact(installation) AS better FROM board_attempts WHERE " + where(mode, level) +
                  " AND (rank_key < " + k + " OR (rank_key = " + k + " AND uploaded < " + u + "))",
              lines) ||
      lines.size() != 1)
    return false;
  const json row = json::parse(lines.front(), nullptr, false);
  if (!row.is_object() || !row.contains("better")) return false;
  out = row.at("better").get<int>() + 1;
  return true;
}

bool BoardStore::owner(const std::string& id, std::optional<std::string>& out) {
  std::vector<std::string> lines;
  // Reads the files' table without its ghost column, so the answer stays small. It names an owner
  // even when the file was stored but its attempt was not.
  if (!select("SELECT id, installation FROM board_ghosts WHERE key = " + std::to_string(hexPrefix64(id)), lines))
    return false;
  out.reset();
  for (const std::string& line : lines) {
    const json row = json::parse(line, nullptr, false);
    if (row.is_object() && row.value("id", "") == id) out = row.at("installation").get<std::string>();
  }
  return true;
}

bool BoardStore::otherDriver(int mode, int level, const std::string& drive, const std::string& installation,
                             std::optional<std::string>& out) {
  std::vector<std::string> lines;
  if (!select("SELECT installation, drive FROM board_attempts WHERE " + where(mode, level) +
                  " AND dkey = " + std::to_string(hexPrefix64(drive)),
              lines))
    return false;
  out.reset();
  for (const std::string& line : lines) {
    const json row = json::parse(line, nullptr, false);
    if (!row.is_object() || row.value("drive", "") != drive) continue;
    const std::string who = row.value("installation", "");
    // The installation's own attempts of this drive are passed over, so repeating a drive leaves
    // out empty.
    if (who != installation) out = who;
  }
  return true;
}

bool BoardStore::ghost(const std::string& id, std::optional<std::string>& out) {
  std::vector<std::string> lines;
  // One copy per id is enough if a file was stored twice; other ids under the same number still
  // come.
  if (!select("SELECT id, ghost FROM board_ghosts WHERE key = " + std::to_string(hexPrefix64(id)) + " LIMIT 1 BY id",
              lines))
    return false;
  out.reset();
  for (const std::string& line : lines) {
    const json row = json::parse(line, nullptr, false);
    if (!row.is_object() || row.value("id", "") != id) continue;
    // A stored file that does not decode, or is not the file its id names,
    // is not served.
    std::optional<std::string> bytes = base64Decode(row.at("ghost").get<std::string>());
    if (bytes && kv::sha256Hex(*bytes) == id) {
      out = std::move(bytes);
      break;
    }
  }
  return true;
}

InsertBatcher::Outcome BoardStore::insert(const BoardAttempt& a, std::string_view file) {
  const json ghost = {{"key", hexPrefix64(a.id)},   {"id", a.id},
                      {"mode", a.mode},             {"level", a.level},
                      {"installation", a.installation}, {"bytes", file.size()},
                      {"ghost", base64Encode(file)}};
  const auto stored = ghosts_->store(dumpRow(ghost), 1);
  // If the file is stored and the attempt then fails, the file's row stays; calling again sends
  // that row again, so readers of board_ghosts must accept repeated ids.
  if (stored != InsertBatcher::Outcome::Stored) return stored;
  json splits = json::array();
  for (float s : a.splits) splits.push_back(shortest(s));
  // inst and dkey must come from the same hexPrefix64 as the numbers in best and otherDriver, or
  // those queries would miss the row.
  const json row = {{"mode", a.mode},
                    {"level", a.level},
                    {"inst", hexPrefix64(a.installation)},
                    {"installation", a.installation},
                    {"name", a.name},
                    {"rank_key", a.rankKey()},
                    {"uploaded", a.uploaded},
                    {"id", a.id},
                    {"survival", a.survival ? 1 : 0},
                    {"driven", shortest(a.driven)},
                    {"health", shortest(a.health)},
                    {"clock", shortest(a.clock)},
                    {"stars", a.stars},
                    {"vehicle", a.vehicle},
                    {"upgrade", a.upgrade},
                    {"steps", a.steps},
                    {"splits", splits},
                    {"version", a.version},
                    {"build", a.build},
                    {"recorded", a.recordedAt},
                    {"dkey", hexPrefix64(a.drive)},
                    {"drive", a.drive}};
  return attempts_->store(dumpRow(row), 1);
}

}  // namespace collector
