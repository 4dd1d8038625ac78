#pragma once
// Process-wide state that crosses scene changes: the mode and level to play
// and the flags the level's parts use to talk to each other. Never saved.
#include <cstdint>
#include <string>

enum class GAME_MODES : std::int32_t { FREE = 0, LEVEL = 1, MEGA = 2 };

const char* toString(GAME_MODES mode);

struct MConstants {
  static inline std::int32_t CurrentLevelNumber = 8;
  static inline bool isPlayerWin = false;
  static inline std::string Env_1 = "MegaRamp_City";
  static inline std::string Env_2 = "MegaRamp_City";
  static inline std::string Env_3 = "MegaRamp_City";
  // The store's details page of this game; a build setting (content/data/links.json
  // may override it at start-up).
  static inline std::string RATE_US = "https://store.korvath.example/apps/details?id=com.korvath.megaramp";
  static inline bool isTimeOver = false;
  static inline bool isGameOver = false;
  static inline bool isGameStarted = false;
  static inline bool ISNATIVE_AD_LOADED = false;
  static inline GAME_MODES CurrentGameMode = GAME_MODES::LEVEL;

  // Back to the values of a fresh application run (tests start from here).
  static void ResetForNewRun();
};
