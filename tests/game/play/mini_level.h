#pragma once
// A small level scene for the level-play tests: the level controller with a
// few career and mega-ramp levels, the checkpoint bookkeeping, the clock, the
// HUD hub with its result screen and revive dialog, the pause menu, the
// spawner with one vehicle template and the driving camera rig. Everything a
// test does not need stays out (no ad policy unless asked for).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "game/play/check_point.h"
#include "game/play/game_over_menu_manager.h"
#include "game/play/hud_menu_manager.h"
#include "game/play/levels_manager.h"
#include "game/play/pause_menu_manager.h"
#include "game/play/rate_ui_menu_manager.h"
#include "game/play/ready_to_go.h"
#include "game/play/timer.h"
#include "game/play/vehicle_spawner.h"
#include "game/state/mconstants.h"
#include "tests/game/play/play_fakes.h"
#include "tests/support/game_fixtures.h"
#include "tests/support/test_world.h"

namespace play_test {

struct MiniLevelScene;

struct MiniLevelOptions {
  GAME_MODES mode = GAME_MODES::LEVEL;
  int level = 1;
  int careerLevels = 3;
  int megaLevels = 2;
  float budget = 120;
  bool timed = false;
  bool survival = false;
  bool storyCamera = false;  // on the level being played
  bool ads = false;          // a fake ad policy in the scene
  bool profile = true;       // a profile store (made before the scene)
  bool vehicle = true;       // a vehicle template and the camera rig
  // Extra scene content, built inside the scene's construction.
  std::function<void(kv::Engine&, MiniLevelScene&)> extra;
};

// Read access to what the scene holds, refreshed after each load.
struct MiniLevelScene {
  LevelsManager* levels = nullptr;
  Timer* timer = nullptr;
  HudMenuManager* hud = nullptr;
  GameOverMenuManager* result = nullptr;
  RateUIMenuManager* rate = nullptr;
  ReviveMenuManager* revive = nullptr;
  PauseMenuManager* pause = nullptr;
  VehicleSpawner* spawner = nullptr;
  CheckPointController* checkpoints = nullptr;
  ReadyToGO* ready = nullptr;
  vehicle::CarCamera* rig = nullptr;
  kv::GameObject* resultRoot = nullptr;
  kv::GameObject* reviveRoot = nullptr;
  kv::GameObject* pauseRoot = nullptr;
  kv::GameObject* loading = nullptr;
  kv::GameObject* missionInfo = nullptr;
  std::vector<kv::GameObject*> careerMarkers, megaMarkers;
  kv::GameObject* freeCourse = nullptr;
  kv::GameObject* freeSpawn = nullptr;
  kv::GameObject* env = nullptr;
};

class MiniLevel {
 public:
  static constexpr const char* kScene = "MegaRamp_City";

  explicit MiniLevel(MiniLevelOptions options = {}, std::uint64_t seed = 1234);
  ~MiniLevel();

  kv::test::TestWorld world;
  MiniLevelOptions options;
  FakeAds* ads = nullptr;
  RecordingAnalytics* analytics = nullptr;
  PlayerDataController* store = nullptr;
  MiniLevelScene s;

  kv::Engine& engine() { return world.engine(); }
  PlayerDataSerializeable& profile() { return store->playerData; }
  // Loads the level scene (MConstants set from the options first).
  void load();
  void frames(int n) { world.frames(n); }
  void seconds(double t) { world.seconds(t); }
  // Runs until the result screen is shown (or the time passes).
  bool untilResult(double maxSeconds) {
    return world.until([&] { return s.resultRoot && s.resultRoot->activeInHierarchy(); }, maxSeconds);
  }
  bool resultShown() const { return s.resultRoot && s.resultRoot->activeInHierarchy(); }
  bool reviveShown() const { return s.reviveRoot && s.reviveRoot->activeInHierarchy(); }
  kv::GameObject* player() const { return s.spawner ? s.spawner->player.getIfAlive() : nullptr; }

 private:
  void build(kv::Engine& e);
};

// Resets every process-wide static the level scene uses.
void resetLevelStatics();

}  // namespace play_test
