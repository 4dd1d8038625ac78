#pragma once
// The replays folder of the data directory: every attempt as
// attempt-NNNNNN.kvr (the last 20 kept, older ones removed; one left without
// a result before 5 s of driving is not kept) and, per level, the best attempt
// as ghost-career-N.kvr or ghost-mega-N.kvr: the fastest win without a
// revive, or on a survival mission the one with the most health left.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/services/save_queue.h"
#include "game/replay/replay_file.h"

namespace replay {

constexpr std::size_t kAttemptsKept = 20;
// An attempt left without a result after less driving than this is not kept.
constexpr float kShortestKeptSeconds = 5;

// Whether `a` beats `b` as a level's best attempt: a win without a revive,
// the faster on the time driven (on a survival mission the healthier).
bool better(const ReplayHeader& a, const ReplayHeader& b);
// Whether the attempt goes to the replays folder at all.
bool worthKeeping(const ReplayHeader& h);

class ReplayLibrary {
 public:
  // With a save queue the files are written by it (off the main thread in the
  // game); without one, at once.
  ReplayLibrary(std::string dir, kv::Log& log, kv::SaveQueue* saves = nullptr)
      : dir_(std::move(dir)), log_(log), saves_(saves) {}
  const std::string& dir() const { return dir_; }

  struct Saved {
    std::string attemptPath;  // where it is written (a failed write is logged)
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
  // Waits for the writes handed to the queue, so the folder reads as it will be.
  void settle() const;
  // Writes bytes to path; what went wrong is logged with the failure's text.
  void write(const std::string& path, std::string bytes, const std::string& failure);

  std::string dir_;
  kv::Log& log_;
  kv::SaveQueue* saves_;
};

}  // namespace replay
