/*
 * Gives each game mode its name and puts the shared play state back to its starting values.
 */
#include "game/state/mconstants.h"

const char* toString(GAME_MODES mode) {
  switch (mode) {
    case GAME_MODES::FREE: return "FREE";
    case GAME_MODES::LEVEL: return "LEVEL";
    case GAME_MODES::MEGA: return "MEGA";
  }
  // Reached for a number outside the three modes.
  return "?";
}

void MConstants::ResetForNewRun() {
  CurrentLevelNumber = 8;
  isPlayerWin = false;
  Env_1 = Env_2 = Env_3 = "MegaRamp_City";
  isTimeOver = false;
  isGameOver = false;
  isGameStarted = false;
  ISNATIVE_AD_LOADED = false;
  CurrentGameMode = GAME_MODES::LEVEL;
}
