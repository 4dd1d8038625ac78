/*
 * Builds the world board's request addresses and turns its JSON answer into rows ready to show.
 * parseTop first checks that the answer as a whole belongs to the mode and level asked for, then
 * judges each row by itself, so one bad row costs only that row. Names and dates pass through
 * shownName and shownDate on the way. The functions keep no state and send nothing themselves.
 */
#include "game/menus/world_board.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/services/sha256.h"
#include "engine/services/world_board.h"

namespace world_board {

namespace {

const char* modeName(GAME_MODES mode) { return mode == GAME_MODES::MEGA ? "mega" : "career"; }

std::string trimmedBase(std::string_view base) {
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  return std::string(base);
}

// A date as the board gives it ("2027-01-02"); anything else shows as nothing.
std::string shownDate(const std::string& d) {
  // The length is tested first, so positions 4 and 7 exist when they are read.
  if (d.size() != 10 || d[4] != '-' || d[7] != '-') return {};
  for (std::size_t i = 0; i < d.size(); ++i)
    if (i != 4 && i != 7 && (d[i] < '0' || d[i] > '9')) return {};
  return d;
}

}  // namespace

std::string topUrl(std::string_view base, GAME_MODES mode, int level, std::string_view installation) {
  std::string url = trimmedBase(base) + "/board/top?mode=" + modeName(mode) + "&level=" + std::to_string(level) +
                    "&n=" + std::to_string(kTopRows);
  if (kv::isInstallationId(installation)) url += "&installation=" + std::string(installation);
  return url;
}

std::string ghostUrl(std::string_view base, std::string_view id) {
  return trimmedBase(base) + "/board/ghosts/" + std::string(id);
}

std::optional<std::vector<Entry>> parseTop(std::string_view body, GAME_MODES mode, int level) {
  // With exceptions switched off, malformed text yields a discarded value, which is no object and
  // ends at the next check.
  const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  const auto m = j.find("mode"), l = j.find("level"), entries = j.find("entries");
  if (m == j.end() || !m->is_string() || *m != modeName(mode)) return std::nullopt;
  if (l == j.end() || !l->is_number_integer() || *l != level) return std::nullopt;
  if (entries == j.end() || !entries->is_array()) return std::nullopt;
  std::vector<Entry> out;
  for (const nlohmann::json& row : *entries) {
    if (!row.is_object()) continue;
    const auto rank = row.find("rank"), time = row.find("time"), id = row.find("id");
    if (rank == row.end() || !rank->is_number_integer() || time == row.end() || !time->is_number() ||
        id == row.end() || !id->is_string())
      continue;
    Entry e;
    const auto r = rank->get<std::int64_t>();
    const double t = time->get<double>();
    e.id = id->get<std::string>();
    // Ranges are tested on the wide types, before the casts to int and float could spoil a value.
    // The id must be a plain hash because ghostUrl puts it into an address unescaped.
    if (r < 1 || r > 1000000 || !std::isfinite(t) || t < 0 || t > 1e6 || !kv::isSha256Hex(e.id)) continue;
    e.rank = static_cast<int>(r);
    e.time = static_cast<float>(t);
    if (const auto h = row.find("health"); h != row.end() && h->is_number() && std::isfinite(h->get<double>()))
      e.health = static_cast<float>(std::clamp(h->get<double>(), -1e6, 1e6));
    const auto name = row.find("name");
    e.name = shownName(name != row.end() && name->is_string() ? name->get<std::string>() : std::string());
    if (const auto d = row.find("date"); d != row.end() && d->is_string()) e.date = shownDate(d->get<std::string>());
    if (const auto mine = row.find("mine"); mine != row.end() && mine->is_boolean()) e.mine = mine->get<bool>();
    out.push_back(std::move(e));
  }
  // Sorting comes before the cut so that the best ranks survive it; being stable, it leaves rows
  // of equal rank in the order received.
  std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.rank < b.rank; });
  if (out.size() > static_cast<std::size_t>(kTopRows)) out.resize(kTopRows);
  return out;
}

std::string shownName(std::string_view name) {
  if (name.empty()) return "(no name)";
  std::string out;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    // The rest of a character written in several bytes was replaced with its first.
    if ((c & 0xC0) == 0x80 && i > 0 && static_cast<unsigned char>(name[i - 1]) >= 0x80) continue;
    // Tested before a character is added, so a name of exactly 16 is shown whole and only a 17th
    // brings the ellipsis. Continuation bytes are skipped above, so a two-byte "é" counts once and
    // shows as one '?'.
    if (chars == kShownNameChars) return out + "\u2026";
    out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    ++chars;
  }
  return out;
}

}  // namespace world_board
