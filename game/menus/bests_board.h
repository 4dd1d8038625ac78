#pragma once
// The board of the player's own bests, opened with the leaderboard control:
// per level that has a ghost its best time (on a survival mission the health
// left), stars and date, and "Watch", which plays that ghost back in the
// window as a replay file given on the command line is. Nothing leaves the
// machine: the board reads the replays folder.
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "game/replay/replay_file.h"

class BestsBoard : public kv::Component {
 public:
  struct Row {
    kv::Ref<kv::GameObject> root;
    kv::Ref<kv::Text> level, best, stars, date;
  };
  std::vector<Row> rows;          // in order; those beyond the bests are hidden
  kv::Ref<kv::GameObject> empty;  // shown while there is no best yet

  // The recording the player chose to watch; the game session plays it back
  // and then returns to the menus. Empty: none.
  static inline std::string watchRequest;

  BestsBoard();
  void OnEnable() override;
  void Open();
  void Close();
  // Plays back the ghost of the row (0-based).
  void Watch(int row);

  const std::vector<replay::ReplayHeader>& shown() const { return bests_; }

 private:
  std::vector<replay::ReplayHeader> bests_;
};

// A row's texts: "Career 3" / "Mega 2", the best, the stars as ★ marks and
// the day it was driven (UTC, "2026-12-25").
std::string bestLevelName(const replay::ReplayHeader& h);
std::string bestResult(const replay::ReplayHeader& h);
std::string bestStars(const replay::ReplayHeader& h);
std::string bestDate(const replay::ReplayHeader& h);
