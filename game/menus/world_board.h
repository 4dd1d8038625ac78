#pragma once
// The world board as the game reads it: the addresses of its top list and of
// its ghosts, and the top list's answer checked and made safe to show. The
// service's answer is outside input: rows that do not hold together are
// dropped, and names keep only what the menus' font draws.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/state/mconstants.h"

namespace world_board {

constexpr int kTopRows = 10;
constexpr double kTopTimeoutSeconds = 10;
constexpr double kGhostTimeoutSeconds = 30;
constexpr std::size_t kShownNameChars = 16;

struct Entry {
  int rank = 0;
  std::string name;  // as shown (see shownName)
  float time = 0;    // seconds driven
  float health = 0;  // left at the end (ranks a survival mission)
  std::string date;  // "2027-01-02"
  std::string id;    // the ghost's id: SHA-256 of its file, 64 lowercase hex
  bool mine = false; // this installation's row
};

// "http://host:port/board/top?mode=career&level=3&n=10[&installation=ID]"; an
// installation id that is not 32 lowercase hex digits is left out.
std::string topUrl(std::string_view base, GAME_MODES mode, int level, std::string_view installation);
// "http://host:port/board/ghosts/<id>".
std::string ghostUrl(std::string_view base, std::string_view id);

// The rows of a top list answer for the level asked for, at most kTopRows, by
// rank; none when the answer is no such list (not JSON, another level, no
// entries array). Rows without a ghost id, a rank or a time are dropped.
std::optional<std::vector<Entry>> parseTop(std::string_view body, GAME_MODES mode, int level);

// A player's name as the menus show it: printable ASCII kept, every other
// character (or stray byte) a '?', at most kShownNameChars characters (a
// longer one cut with "…"); "(no name)" for none.
std::string shownName(std::string_view name);

}  // namespace world_board
