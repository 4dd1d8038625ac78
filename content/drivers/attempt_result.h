#pragma once
// The outcome of one attempt as the runners report it: one JSON line
//   {"mode": "LEVEL", "level": 3, "result": "Won", "stars": 2, "time": 41.25,
//    "gold": 120, "cash": 640, "xp": 230}
// with the rewards the attempt paid (the balances' growth since it began).
#include <string>

#include "game/state/mconstants.h"

class PlayerDataController;

struct Balances {
  int gold = 0, cash = 0, xp = 0;
  static Balances of(const PlayerDataController* store);
};

struct AttemptResult {
  GAME_MODES mode = GAME_MODES::LEVEL;
  int level = 0;
  bool won = false;
  int stars = 0;
  double seconds = 0;
  Balances paid;
};

// Reads the ended attempt off the level clock and the game-wide flags. Free
// drive keeps no stars, and a loss has none.
AttemptResult readAttempt(GAME_MODES mode, int level, const Balances& before, const PlayerDataController* store);

std::string toJsonLine(const AttemptResult& result);
