#pragma once
// The real level scene on the virtual clock, entered as the --play runner
// does, with a test's hands on it: the scene's controllers, the player's
// vehicle and an optional fake ad policy.
#include <functional>
#include <optional>

#include "content/drivers/play_driver.h"
#include "content/session.h"
#include "content/level/level_scene.h"
#include "game/menus/hub_flags.h"
#include "game/play/check_point.h"
#include "game/play/game_over_menu_manager.h"
#include "game/play/hud_menu_manager.h"
#include "game/play/levels_manager.h"
#include "game/play/pause_menu_manager.h"
#include "game/play/timer.h"
#include "game/play/vehicle_spawner.h"
#include "tests/game/play/play_fakes.h"
#include "tests/support/game_fixtures.h"
#include "tests/support/test_world.h"
#include "vehicle/autopilot.h"

namespace level_test {

inline void resetStatics() {
  MConstants::ResetForNewRun();
  AdsManager::isRevive = false;
  AdsManager::isUnLockLevel = false;
  HudMenuManager::Damage = 20;
  VehicleController::isResetting = false;
  VehicleController::SetBehavior(vehicle::kRacingPreset);
  MainMenuManagerFlags::isGoToGrage = MainMenuManagerFlags::isGoToCampaign = MainMenuManagerFlags::isGoToMega = false;
}

class LevelRun {
 public:
  explicit LevelRun(bool withAds = false, std::uint64_t seed = 7) : world(seed) {
    resetStatics();
    kv::Engine& e = world.engine();
    e.registerScene("UIScene", [](kv::Engine&) {});
    e.registerScene(content::kLevelSceneName, content::buildMegaRampCity);
    kv::Engine::ConstructionScope scope(e);
    auto& services = e.createObject("Services");
    e.dontDestroyOnLoad(services);
    analytics = &services.AddComponent<play_test::RecordingAnalytics>();
    if (withAds) ads = &services.AddComponent<play_test::FakeAds>();
  }

  kv::test::TestWorld world;
  play_test::RecordingAnalytics* analytics = nullptr;
  play_test::FakeAds* ads = nullptr;
  std::unique_ptr<content::PlayDriver> driver;

  kv::Engine& engine() { return world.engine(); }

  // Enters the level as the runner does (opening it if the profile has it
  // locked); with `autopilot` the runner drives.
  void enter(GAME_MODES mode, int level, bool autopilot = true, std::optional<int> vehicle = std::nullopt,
             const std::string& record = "") {
    content::PlayRequest r;
    r.mode = mode;
    r.level = level;
    r.vehicle = vehicle;
    r.unlock = true;
    r.record = record;
    driver = std::make_unique<content::PlayDriver>(r);
    driver->begin(engine());
    drive_ = autopilot;
  }
  void frame() {
    world.frames(1);
    if (drive_ && driver) driver->frame(engine());
  }
  void seconds(double s) {
    const long frames = static_cast<long>(s * 60 + 0.5);
    for (long i = 0; i < frames; ++i) frame();
  }
  // Runs until pred() or maxSeconds of game time; returns pred().
  bool until(const std::function<bool()>& pred, double maxSeconds) {
    const double end = engine().time().time + maxSeconds;
    while (!pred()) {
      if (engine().time().time > end) return false;
      frame();
    }
    return true;
  }
  bool resultShown() const { return hud() && hud()->gameOverMenu && hud()->gameOverMenu->activeInHierarchy(); }
  bool reviveShown() const { return hud() && hud()->reviveMenu && hud()->reviveMenu->activeInHierarchy(); }

  HudMenuManager* hud() const { return HudMenuManager::instance.getIfAlive(); }
  Timer* timer() const { return Timer::Instance.getIfAlive(); }
  VehicleSpawner* spawner() const { return VehicleSpawner::instance.getIfAlive(); }
  LevelsManager* levels() const { return LevelsManager::instance.getIfAlive(); }
  kv::GameObject* player() const { return spawner() ? spawner()->player.getIfAlive() : nullptr; }
  PlayerDataSerializeable& profile() const { return PlayerDataController::Instance->playerData; }

  // Drives the player's vehicle with its own autopilot through the given points.
  vehicle::Autopilot& steer(std::vector<vehicle::AutopilotTarget> targets) {
    kv::GameObject* car = player();
    auto* pilot = car->GetComponent<vehicle::Autopilot>();
    if (!pilot) pilot = &car->AddComponent<vehicle::Autopilot>();
    pilot->SetTargets(std::move(targets));
    return *pilot;
  }

 private:
  bool drive_ = true;
};

// Steps a whole game session on 1/60 s frames until `done` holds (true) or
// the session ends or `frames` run out (false).
inline bool runSessionUntil(content::GameSession& s, const std::function<bool()>& done, int frames = 60 * 120) {
  for (int i = 0; i < frames && !s.finished(); ++i) {
    s.frame(1.0 / 60);
    if (done()) return true;
  }
  return false;
}

}  // namespace level_test
