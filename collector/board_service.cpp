#include "collector/board_service.h"

#include <charconv>
#include <cstdlib>
#include <ctime>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "collector/digest.h"
#include "engine/core/log.h"

namespace collector {
namespace {

using nlohmann::json;

void answer(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace) + "\n", "application/json");
}

void error(httplib::Response& res, int status, const std::string& reason) { answer(res, status, {{"error", reason}}); }

void retryLater(httplib::Response& res, int seconds, const std::string& reason) {
  res.set_header("Retry-After", std::to_string(seconds));
  error(res, 503, reason);
}

// The shortest decimal that reads back as the float (12.345f answers 12.345).
double shortest(float f) {
  char text[32];
  const auto r = std::to_chars(text, text + sizeof text, f);
  *r.ptr = '\0';
  return std::strtod(text, nullptr);
}

std::string utcDate(std::int64_t unixTime) {
  const std::time_t t = static_cast<std::time_t>(unixTime);
  std::tm tm{};
  if (!gmtime_r(&t, &tm)) return "";
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
  return text;
}

// A whole number of at most 5 digits within [low, high].
std::optional<int> boundedNumber(const std::string& text, int low, int high) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < low || v > high) return std::nullopt;
  return v;
}

}  // namespace

bool isInstallationId(std::string_view id) { return isLowerHex(id, 32); }

bool isDisplayName(std::string_view name) {
  if (name.empty()) return true;
  if (name.size() < 2 || name.size() > 16 || name.front() == ' ' || name.back() == ' ') return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
          c == '_' || c == '.'))
      return false;
  return true;
}

BoardService::BoardService(kv::Log& log, BoardStoreConfig store, InsertBatcher::SchemaCheck schema)
    : log_(log), store_(std::move(store), std::move(schema)) {}

void BoardService::routes(httplib::Server& s) {
  s.Get("/board/top", [this](const httplib::Request& req, httplib::Response& res) {
    const std::optional<int> mode = boardModeOf(req.get_param_value("mode"));
    if (!mode) return error(res, 400, "mode is career or mega");
    const std::optional<int> level = boundedNumber(req.get_param_value("level"), 1, 65535);
    if (!level) return error(res, 400, "level is a level's number, 1 or more");
    const std::optional<int> n = req.has_param("n") ? boundedNumber(req.get_param_value("n"), 1, kMaxTop) : 10;
    if (!n) return error(res, 400, "n is a number from 1 to " + std::to_string(kMaxTop));
    const std::string mine = req.get_param_value("installation");
    if (req.has_param("installation") && !isInstallationId(mine))
      return error(res, 400, "installation is 32 lowercase hex characters");
    std::vector<BoardEntry> top;
    if (!store_.top(*mode, *level, *n, top)) {
      ++counters_.storeDown;
      return retryLater(res, 5, "the store is unavailable: ask again later");
    }
    json entries = json::array();
    for (const BoardEntry& e : top)
      entries.push_back({{"rank", e.rank},
                         {"name", e.name},
                         {"time", shortest(e.driven)},
                         {"health", shortest(e.health)},
                         {"date", utcDate(e.recordedAt)},
                         {"id", e.id},
                         {"mine", !mine.empty() && e.installation == mine}});
    ++counters_.topsServed;
    answer(res, 200, {{"mode", boardModeName(*mode)}, {"level", *level}, {"entries", std::move(entries)}});
  });

  s.Get(R"(/board/ghosts/([0-9a-f]{64}))", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    std::optional<std::string> file;
    if (!store_.ghost(id, file)) {
      ++counters_.storeDown;
      return retryLater(res, 5, "the store is unavailable: ask again later");
    }
    if (!file) return error(res, 404, "no ghost with this id is on the board");
    ++counters_.ghostsServed;
    res.status = 200;
    // Named by its own bytes: it never changes.
    res.set_header("Cache-Control", "public, max-age=31536000, immutable");
    res.set_content(std::move(*file), "application/octet-stream");
  });
}

}  // namespace collector
