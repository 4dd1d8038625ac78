#pragma once
// The board of bests, opened with the leaderboard control, in two views:
//   MINE: per level that has a ghost the player's best time (on a survival
//     mission the health left), stars and date, and "Watch", which plays that
//     ghost back in the window as a replay file given on the command line is.
//     It reads the replays folder only.
//   WORLD: one level at a time (previous and next by the arrow controls or
//     the Left and Right keys), the world board's top ten: rank, name, time,
//     date, WATCH and RACE. WATCH downloads the ghost and plays it back as
//     Watch does; RACE makes it the ghost raced on that level instead of the
//     player's own and starts the level. RACE MY OWN undoes the choice. The
//     list is fetched off the main thread and says when it is loading, when
//     the level has no times yet and when the board cannot be reached.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "game/menus/world_board.h"
#include "game/replay/replay_file.h"

namespace kv {
class WebRequest;
}
class LevelSelectionMenuManager;

class BestsBoard : public kv::Component {
 public:
  struct Row {
    kv::Ref<kv::GameObject> root;
    kv::Ref<kv::Text> level, best, stars, date;
  };
  std::vector<Row> rows;          // in order; those beyond the bests are hidden
  kv::Ref<kv::GameObject> empty;  // shown while there is no best yet

  // The WORLD view.
  struct WorldRow {
    kv::Ref<kv::GameObject> root;
    kv::Ref<kv::Text> rank, name, time, date;
    kv::Ref<kv::Text> race;  // the RACE control's caption ("RACING" for the chosen ghost)
  };
  kv::Ref<kv::Text> title;
  kv::Ref<kv::Image> mineTab, worldTab;  // the current view's control is lit
  kv::Ref<kv::GameObject> worldView;     // everything of the WORLD view
  kv::Ref<kv::Text> levelName;           // "Career 3"
  kv::Ref<kv::Text> status;              // "Loading…", "No times yet", offline
  kv::Ref<kv::Text> note;                // what the ghost chosen to race and the last WATCH or RACE came to
  kv::Ref<kv::GameObject> raceOwn;       // RACE MY OWN, while a world ghost is chosen
  std::vector<WorldRow> worldRows;
  kv::Color tabLit{0.52f, 0.30f, 0.85f, 1}, tabDim{0.28f, 0.32f, 0.42f, 1};
  kv::Color rowText{0.93f, 0.95f, 0.98f, 1}, mineText{1.0f, 0.78f, 0.25f, 1};  // the player's own row
  // The levels chosen between, and the grid that knows which are survival missions.
  int careerLevels = 15, megaLevels = 10;
  kv::Ref<LevelSelectionMenuManager> grid;

  // The recording the player chose to watch; the game session plays it back
  // and then returns to the menus. Empty: none.
  static inline std::string watchRequest;

  enum class View { Mine, World };
  enum class WorldState { Offline, Loading, Shown, NoTimes, Unavailable };
  static constexpr const char* kLoading = "Loading\u2026";
  static constexpr const char* kNoTimes = "No times yet";
  static constexpr const char* kOffline = "World board offline";

  BestsBoard();
  void OnEnable() override;
  void Update() override;
  void Open();
  void Close();
  // Plays back the ghost of the row (0-based).
  void Watch(int row);

  void ShowMine();
  void ShowWorld();
  void PreviousLevel();
  void NextLevel();
  // The world row's ghost (0-based): downloaded when it is not kept yet, then
  // played back, or chosen to race and the level started.
  void WatchWorld(int row);
  void RaceWorld(int row);
  // The level shown races the player's own best again.
  void RaceOwn();

  const std::vector<replay::ReplayHeader>& shown() const { return bests_; }
  View view() const { return view_; }
  WorldState worldState() const { return worldState_; }
  GAME_MODES worldMode() const { return worldMode_; }
  int worldLevel() const { return worldLevel_; }
  const std::vector<world_board::Entry>& worldShown() const { return top_; }
  // Shows a level's list as the board gave it (what a fetch ends with).
  void showTop(const std::vector<world_board::Entry>& entries);
  // Picks the level the WORLD view shows (and fetches its list when shown).
  void showLevel(GAME_MODES mode, int level);

 private:
  enum class GhostUse { Watch, Race };
  void showMineRows();
  void applyView();
  void fetchTop();
  void topArrived(const kv::WebRequest& r);
  void showWorldState(WorldState state, const std::string& text = "");
  void refreshWorldRows();
  void refreshRaceNote();
  void useGhost(int row, GhostUse use);
  void ghostArrived(const world_board::Entry& entry, GhostUse use, const kv::WebRequest& r);
  void useKeptGhost(const world_board::Entry& entry, GhostUse use, const replay::Replay& ghost);
  void startRace();
  bool survivalLevel() const;
  std::string worldGhostsDir() const;

  std::vector<replay::ReplayHeader> bests_;
  View view_ = View::Mine;
  WorldState worldState_ = WorldState::Offline;
  GAME_MODES worldMode_ = GAME_MODES::LEVEL;
  int worldLevel_ = 0;  // 0: not chosen yet (the level last played, when the view first shows)
  std::vector<world_board::Entry> top_;
  // A request's answer counts only while it is the last one asked.
  std::uint64_t topAsked_ = 0, ghostAsked_ = 0;
};

// A row's texts: "Career 3" / "Mega 2", the best, the stars as ★ marks and
// the day it was driven (UTC, "2026-12-25").
std::string bestLevelName(const replay::ReplayHeader& h);
std::string bestResult(const replay::ReplayHeader& h);
std::string bestStars(const replay::ReplayHeader& h);
std::string bestDate(const replay::ReplayHeader& h);
std::string modeLevelName(GAME_MODES mode, int level);
// A world row's time to the hundredth ("12.34s", "1:03.70"), and its result:
// the time, or on a survival mission the health left.
std::string worldTime(float seconds);
std::string worldResult(const world_board::Entry& e, bool survival);
