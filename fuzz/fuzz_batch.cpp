// Fuzzes the collector's batch reader and the rows it makes of a batch.
// Besides crashes and sanitizer reports it checks that:
//  - a refused batch says why, with a 400 or 413, and keeps nothing;
//  - a read batch has a valid queue, at most the limit of events, each with
//    a known name, a sequence number above 0 and parameters in bounds, and
//    each rejected event a reason;
//  - every row written for the store is one JSON line that reads back to
//    the event it was made of.
#include <cstdint>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "collector/batch.h"
#include "collector/rows.h"
#include "fuzz/fuzz_target.h"
#include "game/analytics/event_catalogue.h"

namespace {

using fuzz::require;
using nlohmann::json;

const collector::EventNames& names() {
  static const collector::EventNames n(analytics::kEventNames.begin(), analytics::kEventNames.end());
  return n;
}

collector::BatchLimits limits() {
  collector::BatchLimits l;
  l.maxEvents = 20;
  return l;
}

}  // namespace

std::vector<fuzz::Seed> fuzz::seeds() {
  const std::string one =
      R"({"seq": 17, "t": 12.5, "wall": 1766630400.25, "event": "level_complete", "params": {"level_index": "3"}})";
  const std::string two =
      R"({"seq": 18, "t": 13, "wall": 1766630401, "event": "LevelEnd", "params": {"Level": "3", "WinOrLoose": "Won"}})";
  const std::string odd = R"({"seq": 19, "t": 0, "wall": 0, "event": "Ads_Analysis", "params": {"1.0.0": "say \"hi\" \\ \u00e9"}})";
  return {{"batch-one", R"({"queue": "0123456789abcdef", "events": [)" + one + "]}"},
          {"batch-three", R"({"queue": "0123456789abcdef", "events": [)" + one + "," + two + "," + odd + "]}"},
          {"batch-bad-event", R"({"queue": "q", "events": [)" + one + R"(, {"seq": 2, "event": "nope"}, 7]})"}};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  const collector::BatchLimits l = limits();
  const collector::BatchResult r = collector::parseBatch(body, names(), l);
  if (!r.ok()) {
    require(r.status == 400 || r.status == 413);
    require(!r.reason.empty());
    require(r.batch.events.empty() && r.batch.rejected.empty());
    return 0;
  }
  const collector::Batch& b = r.batch;
  require(collector::isQueueId(b.queue, l.maxQueueBytes));
  require(!b.events.empty() || !b.rejected.empty());
  require(b.events.size() + b.rejected.size() <= l.maxEvents);
  for (const auto& e : b.events) {
    require(e.seq > 0 && names().count(e.name) == 1);
    require(e.t >= 0 && e.wall >= 0 && e.wall <= collector::kMaxWall);
    require(e.params.size() <= l.maxParams);
    for (const auto& [k, v] : e.params) require(!k.empty() && k.size() <= l.maxKeyBytes && v.size() <= l.maxValueBytes);
  }
  for (const auto& x : b.rejected) require(!x.reason.empty() && x.index < l.maxEvents);

  std::string rows;
  collector::appendRows(b, 1766630400, rows);
  std::istringstream lines(rows);
  std::size_t i = 0;
  for (std::string line; std::getline(lines, line); ++i) {
    require(i < b.events.size());
    const json row = json::parse(line, nullptr, false);
    require(row.is_object());
    const auto& e = b.events[i];
    require(row["queue"] == b.queue && row["seq"] == e.seq && row["event"] == e.name);
    require(row["t"] == e.t && row["wall"] == e.wall);
    require(row["param_keys"].size() == e.params.size() && row["param_values"].size() == e.params.size());
    for (std::size_t p = 0; p < e.params.size(); ++p)
      require(row["param_keys"][p] == e.params[p].first && row["param_values"][p] == e.params[p].second);
  }
  require(i == b.events.size());
  return 0;
}
