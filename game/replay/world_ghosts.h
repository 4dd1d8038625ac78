#pragma once
// Ghosts of other players, downloaded from the world board: kept in the data
// directory's world-ghosts folder as <id>.kvr, where the id is the SHA-256 of
// the file's bytes. Bytes are kept only when they hash to the id they were
// asked for and the replay reader takes them; a cached file is checked the
// same way each time it is read, and removed when it no longer passes.
//
// Per level the player may race one of them instead of their own best: the
// choice (the ghost's id and its driver's name) is kept in the preferences.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "game/replay/replay_file.h"

namespace kv {
class PreferenceStore;
}

namespace replay {

class WorldGhosts {
 public:
  WorldGhosts(std::string dir, kv::Log& log) : dir_(std::move(dir)), log_(log) {}
  const std::string& dir() const { return dir_; }

  // The cache file of a ghost id (64 lowercase hex digits); "" for anything else.
  std::string path(std::string_view id) const;
  // The cached ghost; none when it is not there, or its file no longer
  // hashes to its id or cannot be read (then the file is removed).
  std::optional<Replay> cached(std::string_view id) const;
  // Checks downloaded bytes against the id they were asked for and with the
  // replay reader, then writes them to the cache. False with the reason when
  // they are refused: then nothing is written.
  bool keep(std::string_view id, std::string_view bytes, Replay& out, std::string& error) const;

 private:
  std::string dir_;
  kv::Log& log_;
};

// A world ghost chosen to race on a level.
struct RaceGhost {
  std::string id;
  std::string name;  // the driver's name as the board showed it ("" for none)
};

std::optional<RaceGhost> chosenRaceGhost(const kv::PreferenceStore& prefs, GAME_MODES mode, int level);
void chooseRaceGhost(kv::PreferenceStore& prefs, GAME_MODES mode, int level, const RaceGhost& ghost);
// Back to racing the player's own best on the level.
void raceOwnGhost(kv::PreferenceStore& prefs, GAME_MODES mode, int level);

// Whether a ghost can be raced on a level: a win without a revive on that
// very level.
bool racesOn(const ReplayHeader& h, GAME_MODES mode, int level);

}  // namespace replay
