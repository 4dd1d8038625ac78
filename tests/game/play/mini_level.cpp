/*
 * Builds a small but complete level in code and gives tests a handle on it. The constructor resets
 * the process-wide statics, registers the scene builder and creates the services and profile
 * store. No level object exists until load() copies the mode and level number into MConstants and
 * loads the scene, which calls build(). Each build refills the pointers in s, so those kept from
 * an earlier load are stale, while the services live on across loads.
 */
#include "tests/game/play/mini_level.h"

#include "engine/physics/collider.h"
#include "game/menus/hub_flags.h"
#include "vehicle/vehicle_prefab.h"

namespace play_test {

// Statics outlive a test within the same process, so a flag left up by one test would otherwise
// leak into the next.
void resetLevelStatics() {
  MConstants::ResetForNewRun();
  AdsManager::isRevive = false;
  AdsManager::isUnLockLevel = false;
  // With full health at 100, five hits end an attempt.
  HudMenuManager::Damage = 20;
  VehicleController::isResetting = false;
  VehicleController::SetBehavior(vehicle::kRacingPreset);
  MainMenuManagerFlags::isGoToGrage = false;
  MainMenuManagerFlags::isGoToCampaign = false;
  MainMenuManagerFlags::isGoToMega = false;
  ReadyToGO::count = 0;
}

MiniLevel::MiniLevel(MiniLevelOptions o, std::uint64_t seed) : world(seed), options(std::move(o)) {
  resetLevelStatics();
  kv::Engine& e = engine();
  // An empty scene, there so that leaving the level has somewhere to land.
  e.registerScene("UIScene", [](kv::Engine&) {});
  // The builder captures this and reads the options on each run, also when the game reloads the
  // level itself, as the pause menu's Retry does. The MiniLevel must therefore stay at its address
  // while the engine can load scenes.
  e.registerScene(kScene, [this](kv::Engine& en) { build(en); });
  {
    kv::Engine::ConstructionScope scope(e);
    auto& services = e.createObject("Services");
    // Keeps the services through scene changes, so the call counts and recorded events carry on
    // after a reload.
    e.dontDestroyOnLoad(services);
    analytics = &services.AddComponent<RecordingAnalytics>();
    // Without this option ads stays null and tests must not use it unchecked.
    if (options.ads) ads = &services.AddComponent<FakeAds>();
  }
  // Without a profile the store stays null, and profile() would dereference it.
  if (options.profile) store = &kv::test::makeProfileStore(world);
}

MiniLevel::~MiniLevel() = default;

void MiniLevel::load() {
  // Has to come before the scene load, since the level's components choose their course from these
  // values as they start.
  MConstants::CurrentGameMode = options.mode;
  MConstants::CurrentLevelNumber = options.level;
  engine().loadSceneNow(kScene);
}

namespace {
// A null parent makes a root object.
kv::GameObject& child(kv::Engine& e, kv::GameObject* parent, const std::string& name, bool active = true) {
  auto& go = e.createObject(name, parent);
  go.SetActive(active);
  return go;
}
}  // namespace

void MiniLevel::build(kv::Engine& e) {
  // Without this, a reload would append to the old marker lists, which would keep dangling
  // pointers and shift the new markers, whose positions depend on the list size.
  s = {};
  // Checkpoint bookkeeping first: the spawner reads it when it starts.
  auto& cpGo = child(e, nullptr, "CheckPointController");
  s.checkpoints = &cpGo.AddComponent<CheckPointController>();
  s.checkpoints->pickAudioSource = &cpGo.AddComponent<kv::AudioSource>();

  // Courses, all inactive; the controller switches one on.
  auto& courses = child(e, nullptr, "Courses");
  // The "mine" flag marks the level being played, the only one that can get a story camera. The
  // marker list is passed in because career and mega levels each have their own.
  auto makeLevel = [&](const std::string& name, bool mine, std::vector<kv::GameObject*>& markers) {
    auto& go = child(e, &courses, name, false);
    auto& level = go.AddComponent<Level>();
    level.time = options.budget;
    level.isTimedMission = options.timed;
    level.isSurvivalMission = options.survival;
    auto& marker = child(e, &go, "Start");
    // Start markers stand 10 units apart by their index: the size is read before the push, so the
    // first is at x = 0, the second at 10 and the third at 20.
    marker.transform().setPosition({10.0f * static_cast<float>(markers.size()), 0, 0});
    marker.transform().setRotation(kv::Quat::euler(0, 90, 0));
    level.LastKnownPosition = &marker;
    markers.push_back(&marker);
    if (mine && options.storyCamera) {
      auto& cam = child(e, &go, "StoryCamera", false);
      cam.AddComponent<kv::Camera>();
      level.storyCamera = &cam;
    }
    return &level;
  };
  auto& lmGo = child(e, nullptr, "LevelsManager");
  auto& lm = lmGo.AddComponent<LevelsManager>();
  // Counts from 1 to match level numbers, so Career_2 ends up at index 1. In free drive the career
  // level of the current number still counts as the one being played.
  for (int i = 1; i <= options.careerLevels; ++i)
    lm.Levels.push_back(makeLevel("Career_" + std::to_string(i),
                                  options.mode != GAME_MODES::MEGA && i == options.level, s.careerMarkers));
  for (int i = 1; i <= options.megaLevels; ++i)
    lm.MegaLevels.push_back(
        makeLevel("Mega_" + std::to_string(i), options.mode == GAME_MODES::MEGA && i == options.level, s.megaMarkers));
  s.freeCourse = &child(e, &courses, "FreeMode", false);
  s.freeSpawn = &child(e, s.freeCourse, "FreeSpawn");
  // Away from all start markers, so a test can tell which spawn point was used.
  s.freeSpawn->transform().setPosition({-50, 0, 20});
  lm.freeModeLevel = s.freeCourse;
  lm.freeModeSpawnPoint = s.freeSpawn;
  s.env = &child(e, nullptr, "Env", false);
  lm.env = s.env;
  lm.greenCheckPointMaterial = std::make_shared<kv::Material>();
  lm.greenCheckPointMaterial->name = "green";
  s.levels = &lm;

  if (options.vehicle) {
    s.rig = &vehicle::buildCameraRig(e);
    auto& ground = child(e, nullptr, "Ground");
    // The box is 1 unit thick and centred at -0.5, which puts its top at y = 0, level with the
    // start markers.
    ground.transform().setPosition({0, -0.5f, 0});
    ground.AddComponent<kv::BoxCollider>().size = {400, 1, 400};
  }

  // HUD hub with its dialogs.
  auto& hudGo = child(e, nullptr, "HUD");
  s.loading = &child(e, &hudGo, "Loading", false);
  // The three dialogs are root objects and start inactive, so showing one depends only on its own
  // flag, not on the HUD's.
  s.resultRoot = &child(e, nullptr, "ResultScreen", false);
  s.reviveRoot = &child(e, nullptr, "ReviveMenu", false);
  s.pauseRoot = &child(e, nullptr, "PauseMenu", false);
  s.revive = &s.reviveRoot->AddComponent<ReviveMenuManager>();
  s.pause = &s.pauseRoot->AddComponent<PauseMenuManager>();
  auto& healthGo = child(e, &hudGo, "Health");
  auto& health = healthGo.AddComponent<kv::Image>();
  auto& timerGo = child(e, &hudGo, "Clock");
  s.timer = &timerGo.AddComponent<Timer>();
  s.timer->timerLabel = &timerGo.AddComponent<kv::Text>();
  auto& readyGo = child(e, &hudGo, "ReadyToGo");
  s.ready = &readyGo.AddComponent<ReadyToGO>();
  s.missionInfo = &child(e, &hudGo, "MissionInfo", false);
  s.ready->MissionInfo = s.missionInfo;
  s.ready->blackImage = &child(e, &hudGo, "Black", false);
  // Starts active, unlike the black image, so a test can see the start sequence switch it off.
  s.ready->TextArray.push_back(&child(e, &hudGo, "Caption"));
  s.hud = &hudGo.AddComponent<HudMenuManager>();
  s.hud->loading = s.loading;
  s.hud->gameOverMenu = s.resultRoot;
  s.hud->reviveMenu = s.reviveRoot;
  s.hud->PlayerHealth = &health;
  s.hud->buttonsToHide.push_back(&child(e, &hudGo, "CameraButton"));

  // The result screen's parts.
  auto& r = s.resultRoot->AddComponent<GameOverMenuManager>();
  s.result = &r;
  r.GameOverMenu = &child(e, s.resultRoot, "GameOverMenu");
  r.WinUI = &child(e, r.GameOverMenu.get(), "WinUI", false);
  r.FailUI = &child(e, r.GameOverMenu.get(), "FailUI", false);
  r.failedReason = &child(e, r.FailUI.get(), "FailedReason");
  r.skipButton = &child(e, r.FailUI.get(), "SkipButton", false);
  r.SkipUI = &child(e, s.resultRoot, "SkipUI", false);
  auto& rateGo = child(e, s.resultRoot, "RateUsUI", false);
  s.rate = &rateGo.AddComponent<RateUIMenuManager>();
  s.rate->UI1 = &child(e, &rateGo, "Step1", false);
  s.rate->UI2 = &child(e, &rateGo, "Step2", false);
  r.RateUsUI = &rateGo;
  r.ViewAdvertisment = &child(e, s.resultRoot, "ViewAdvertisment", false);
  r.goldReward = &child(e, r.WinUI.get(), "Gold").AddComponent<kv::Text>();
  r.freeMode = &child(e, r.FailUI.get(), "Gold").AddComponent<kv::Text>();
  for (int i = 0; i < 3; ++i)
    r.starsList.push_back(&child(e, r.WinUI.get(), "Star" + std::to_string(i)).AddComponent<kv::Image>());
  // The order matters: index 0 is the earned star and index 1 the empty one.
  for (const char* name : {"earned", "empty"}) {
    auto t = std::make_shared<kv::Texture>();
    t->name = name;
    r.starsSpriteList.push_back(t);
  }

  // The spawner.
  auto& spGo = child(e, nullptr, "VehicleSpawner");
  s.spawner = &spGo.AddComponent<VehicleSpawner>();
  s.spawner->PauseMenu = s.pauseRoot;
  auto& prompt = child(e, &hudGo, "ResetPrompt");
  s.spawner->resetAnim = &prompt.AddComponent<kv::Animator>();
  // The prompt's animation starts off, so a later enabled state comes from the spawner.
  s.spawner->resetAnim->setEnabled(false);
  s.spawner->reviveText = &child(e, &prompt, "Caption").AddComponent<kv::Text>();
  if (options.vehicle) {
    vehicle::VehicleSpec blueprint;
    blueprint.name = "TestCar";
    s.spawner->selectableVehicles.push_back(vehicle::vehiclePrefab(blueprint));
  }
  // Runs last, when s is fully filled, so a test can add to or change anything the builder made.
  if (options.extra) options.extra(e, s);
}

}  // namespace play_test
