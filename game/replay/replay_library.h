#pragma once
// The replays folder of the data directory: every attempt as
// attempt-NNNNNN.kvr (the last 20 kept, older ones removed) and, per level,
// the best attempt as ghost-career-N.kvr or ghost-mega-N.kvr: the fastest
// win, or on a survival mission the win with the most health left.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/replay/replay_file.h"

namespace replay {

constexpr std::size_t kAttemptsKept = 20;

// Whether `a` beats `b` as a level's best attempt.
bool better(const ReplayHeader& a, const ReplayHeader& b);

class ReplayLibrary {
 public:
  ReplayLibrary(std::string dir, kv::Log& log) : dir_(std::move(dir)), log_(log) {}
  const std::string& dir() const { return dir_; }

  struct Saved {
    std::string attemptPath;  // empty when it could not be written
    bool newBest = false;     // it is now the level's ghost
  };
  // Writes the attempt, keeps it as the level's ghost when it beats the one
  // there, and removes the oldest attempts beyond kAttemptsKept.
  Saved save(const Replay& attempt);

  std::string ghostPath(GAME_MODES mode, int level) const;
  // The level's ghost; none when there is none or it cannot be read (then the
  // file is kept aside as ghost-….kvr.unreadable-<time> and a new best replaces it).
  std::optional<Replay> ghost(GAME_MODES mode, int level) const;
  // The headers of every level's ghost that can be read, career first, by level.
  std::vector<ReplayHeader> bests() const;
  // Attempt files, oldest first.
  std::vector<std::string> attempts() const;

 private:
  std::string dir_;
  kv::Log& log_;
};

}  // namespace replay
