#pragma once
// The outcome of one attempt as the runners report it: one JSON line
//   {"mode": "LEVEL", "level": 3, "result": "Won", "stars": 2, "time": 41.25,
//    "gold": 120, "cash": 640, "xp": 230,
//    "ads": {"interstitial": 1, "rewarded": 0, "appOpen": 1}}
// with the rewards the attempt paid (the balances' growth since it began)
// and the full-screen ads shown in the run so far.
#include <string>

#include "engine/core/engine.h"

#include "game/state/mconstants.h"

class PlayerDataController;

struct Balances {
  int gold = 0, cash = 0, xp = 0;
  static Balances of(const PlayerDataController* store);
};

struct AdsShown {
  int interstitial = 0, rewarded = 0, appOpen = 0;
  // What the ads SDK has put on screen in this engine's run.
  static AdsShown of(kv::Engine& engine);
};

struct AttemptResult {
  GAME_MODES mode = GAME_MODES::LEVEL;
  int level = 0;
  bool won = false;
  bool finished = true;  // false: left before its result (reported as "Unfinished")
  int stars = 0;
  double seconds = 0;
  Balances paid;
  AdsShown ads;
};

// Reads the ended attempt off the level clock and the game-wide flags. Free
// drive keeps no stars, and a loss has none.
AttemptResult readAttempt(GAME_MODES mode, int level, const Balances& before, const PlayerDataController* store);

std::string toJsonLine(const AttemptResult& result);
