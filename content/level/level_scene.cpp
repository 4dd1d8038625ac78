/*
 * Assembles the whole level scene in one call and wires its parts together. The order of
 * buildMegaRampCity matters: the recorder comes first, the courses precede the level controller,
 * and the camera rig, buttons and HUD exist before the code that binds them to each other. Every
 * course is built, whichever level is played; the current mode and level number from MConstants
 * pick only the mission text and the lap count here. Built courses and their data are matched by
 * index throughout, so both lists must keep the same order.
 */
#include "content/level/level_scene.h"

#include <cmath>

#include "content/content_dir.h"
#include "content/content_cache.h"
#include "content/level/city_builder.h"
#include "content/level/course_builder.h"
#include "content/level/desktop_hud.h"
#include "content/level/ghost_builder.h"
#include "content/level/level_look.h"
#include "content/level/level_ui.h"
#include "content/level/scene_effects.h"
#include "content/level/scene_parts.h"
#include "content/level/vehicle_effects.h"
#include "content/level/vehicle_templates.h"
#include "content/scene_audio.h"
#include "content/ui/ui_builder.h"
#include "engine/audio/audio.h"
#include "engine/physics/collider.h"
#include "game/menus/back_keys.h"
#include "game/play/check_point.h"
#include "game/play/follow_target.h"
#include "game/play/hud_menu_manager.h"
#include "game/play/levels_manager.h"
#include "game/play/quick_restart.h"
#include "game/play/ready_to_go.h"
#include "game/play/vehicle_spawner.h"
#include "game/replay/replay_recorder.h"
#include "game/state/mconstants.h"
#include "vehicle/car_camera.h"
#include "vehicle/mobile_buttons.h"

namespace content {

using namespace content::level;

LevelScene loadLevelContent(const std::string& contentFolder) { return loadLevelScene(contentFolder + "/levels"); }

LevelScene loadLevelContent() { return loadLevelContent(builtInContentDir()); }

namespace {

void buildWorld(kv::Engine& e, const LevelLook& look) {
  e.renderSettings().skybox = look.daySky;
  e.renderSettings().ambientLight = {0.5f, 0.52f, 0.56f, 1};
  // A light haze: the city fades into the sky's horizon.
  e.renderSettings().fog = true;
  e.renderSettings().fogColor = {0.74f, 0.82f, 0.92f, 1};
  e.renderSettings().fogDensity = 0.0021f;
  auto& sun = e.createObject("Sun");
  sun.transform().setRotation(kv::Quat::euler(50, -30, 0));
  auto& light = sun.AddComponent<kv::Light>();
  light.intensity = 1.1f;
  light.color = {1, 0.97f, 0.9f, 1};

  auto& ground = e.createObject("Ground");
  ground.layer = kv::layers::Ground;
  // The box is 2 high and centred at y -1, which puts the driving surface exactly at y 0.
  ground.transform().setPosition({0, -1, 0});
  ground.transform().setLocalScale({3000, 2, 3000});
  // The first argument must equal the object's x and z scale, or the grass would no longer repeat
  // every 4 m.
  ground.AddComponent<kv::MeshFilter>().mesh = groundMesh(3000, 4);
  ground.AddComponent<kv::MeshRenderer>().setMaterial(look.base);
  ground.AddComponent<kv::BoxCollider>();
}

// The city around the mega-ramp courses: rings of towers far out.
kv::GameObject& buildCity(kv::Engine& e, const LevelLook& look) {
  auto& city = e.createObject("Env");
  // The inner ring has 18 towers at radius 420, the outer one 28 at radius 580.
  for (int ring = 0; ring < 2; ++ring) {
    const int count = 18 + ring * 10;
    const float radius = 420.0f + ring * 160.0f;
    for (int i = 0; i < count; ++i) {
      // Spreads the towers evenly over a full turn; the outer ring is turned by a further 0.2
      // radians, so that the two do not start at the same angle.
      const float a = 2 * kv::kPi * static_cast<float>(i) / static_cast<float>(count) + ring * 0.2f;
      // Heights vary between 60 and 110 without a random generator, so the skyline is the same at
      // each build.
      const float h = 60.0f + 50.0f * std::fabs(std::sin(static_cast<float>(i * 7 + ring * 3)));
      auto& tower = e.createObject("Tower", &city);
      tower.layer = kv::layers::Props;
      // A cube is centred on its position, so h / 2 stands the tower's foot on y 0. The first
      // tower of the inner ring is 60 high and lands at (0, 30, 670).
      tower.transform().setPosition({radius * std::sin(a), h / 2, radius * std::cos(a) + 250});
      tower.transform().setRotation(kv::Quat::euler(0, a * kv::kRad2Deg, 0));
      tower.transform().setLocalScale({40, h, 40});
      tower.AddComponent<kv::MeshFilter>().primitive = kv::PrimitiveType::Cube;
      tower.AddComponent<kv::MeshRenderer>().setMaterial(look.building);
    }
  }
  // Built hidden; the level controller receives it as env.
  city.SetActive(false);
  return city;
}

// Level numbers count from 1, hence the n - 1 indices. When no course is found the text is empty,
// and the HUD still builds its briefing card from it.
MissionText missionFor(const LevelScene& data) {
  const int n = MConstants::CurrentLevelNumber;
  const Course* c = nullptr;
  if (MConstants::CurrentGameMode == GAME_MODES::FREE) c = &data.free;
  else if (MConstants::CurrentGameMode == GAME_MODES::MEGA && n >= 1 && n <= static_cast<int>(data.mega.size()))
    c = &data.mega[static_cast<std::size_t>(n - 1)];
  else if (n >= 1 && n <= static_cast<int>(data.career.size()))
    c = &data.career[static_cast<std::size_t>(n - 1)];
  return c ? MissionText{c->name, c->briefing} : MissionText{};
}

}  // namespace

void buildMegaRampCity(kv::Engine& e) {
  const LevelScene& data = contentCache(e).levels();
  // A local: the kits below hold plain pointers to it, so the builders must not keep those
  // pointers after this function returns. The materials themselves live on through their shared
  // pointers.
  const LevelLook look = makeLevelLook();

  // First of all, so that it wakes first and takes each step's input last.
  auto& recorder = e.createObject("ReplayRecorder").AddComponent<ReplayRecorder>();
  buildWorld(e, look);
  kv::GameObject& city = buildCity(e, look);

  auto& cp = e.createObject("CheckPointController");
  auto& checkpoints = cp.AddComponent<CheckPointController>();
  auto& pick = cp.AddComponent<kv::AudioSource>();
  pick.clip = namedClip("checkpoint");  // a chime over the whoosh of driving through
  checkpoints.pickAudioSource = &pick;
  addMusic(e, "music_level");  // the driving track, looped under the player's music level

  CourseKit kit;
  kit.look = &look;
  kit.vehicles = &data.vehicles;
  // Both template lists follow the order of data.vehicles, so one index means the same vehicle in
  // all three.
  for (const VehicleLook& v : data.vehicles) {
    kit.playerTemplates.push_back(vehicleTemplate(v, vehicle::VehicleRole::Player));
    kit.opponentTemplates.push_back(vehicleTemplate(v, vehicle::VehicleRole::Opponent));
  }

  auto& courses = e.createObject("Courses");
  BuiltCourse free = buildCourse(e, courses, data.free, false, false, kit);
  free.root->AddComponent<FreeModeVehicleCreater>();
  // Filled in data order, which the later loops rely on when they pair career[i] with
  // data.career[i], and likewise for mega.
  std::vector<BuiltCourse> career, mega;
  for (const Course& c : data.career) career.push_back(buildCourse(e, courses, c, false, true, kit));
  for (const Course& c : data.mega) mega.push_back(buildCourse(e, courses, c, true, true, kit));
  dressCourse(e, free, data.free, false, look);
  for (std::size_t i = 0; i < career.size(); ++i) dressCourse(e, career[i], data.career[i], false, look);
  for (std::size_t i = 0; i < mega.size(); ++i) dressCourse(e, mega[i], data.mega[i], true, look);
  // Each course its own city round it, shown with the course.
  auto cityLook = std::make_shared<const CityLook>(makeCityLook());
  // Seeds follow the order of the calls: free drive gets 1, the career levels go on from 2, then
  // the mega levels. With ten career levels the first mega level gets 12, so adding a career level
  // shifts every mega seed.
  std::uint32_t seed = 1;
  auto site = [&](const BuiltCourse& b, const Course& c) {
    auto& s = b.root->AddComponent<CitySite>();
    s.course = c;
    s.look = cityLook;
    s.seed = seed++;
  };
  site(free, data.free);
  for (std::size_t i = 0; i < career.size(); ++i) site(career[i], data.career[i]);
  for (std::size_t i = 0; i < mega.size(); ++i) site(mega[i], data.mega[i]);

  // The level controller, created after the courses so that its awake finds them.
  auto& lmGo = e.createObject("LevelsManager");
  auto& lm = lmGo.AddComponent<LevelsManager>();
  for (auto& b : career) lm.Levels.emplace_back(b.level);
  for (auto& b : mega) lm.MegaLevels.emplace_back(b.level);
  lm.freeModeLevel = free.root;
  lm.freeModeSpawnPoint = free.start;
  lm.greenCheckPointMaterial = look.green;
  lm.citySkyBox = look.citySky;
  // These are the shared material objects from the look the courses were built with, not copies,
  // so a texture set on them can change a whole course at once.
  lm.megaMaterial = look.megaRamp;
  lm.megaTextures = look.megaRampTextures;
  lm.megaBaseMaterial = look.base;
  lm.megaBaseTextures = look.megaBaseTextures;
  lm.levelBaseTextures = look.levelBase;
  lm.env = &city;
  const int n = MConstants::CurrentLevelNumber;
  const auto& played = MConstants::CurrentGameMode == GAME_MODES::MEGA ? data.mega : data.career;
  // A level without a lap race, or a number outside the list, leaves the controller's own lap
  // count untouched.
  if (n >= 1 && n <= static_cast<int>(played.size()) && played[static_cast<std::size_t>(n - 1)].lapRace)
    lm.currentLevelsNumbersOfLaps = played[static_cast<std::size_t>(n - 1)].lapRace->laps;

  // Driving camera and controls of the car-physics package.
  vehicle::CarCamera& rig = vehicle::buildCameraRig(e);
  rig.transform().setPosition({0, 5, -10});
  rig.gameObject().AddComponent<CameraShake>();
  if (auto* view = rig.gameObject().GetComponent<kv::Camera>()) view->layerCullDistances[kv::layers::Props] = 200;
  vehicle::MobileButtons& buttons = vehicle::buildMobileButtons(e);

  // HUD, result screen and dialogs.
  LevelUi ui = buildLevelUi(e, look, missionFor(data));
  ui.ready->rcMobileButton = &buttons;
  // Handlers are named by strings here and in the HUD code, so renaming a method such as
  // ChangeCamera means changing its string as well.
  ui.cameraButton->addListener(rig, "ChangeCamera");
  // WATCH at the top right of the result panels plays back the attempt just recorded.
  for (LevelUi::SummaryRow& row : ui.summary) {
    auto& watch = ui::button(e, *row.panel, "WatchButton", ui::at(1, 1, -80, -38, 130, 50), "WATCH",
                             kv::Color{0.52f, 0.30f, 0.85f, 1}, &recorder, "WatchAttempt", {}, 22);
    // Both result panels get their own button, hidden at first; the recorder is given the two so
    // that it can reach them later.
    watch.gameObject().SetActive(false);
    recorder.watchButtons.push_back(&watch.gameObject());
  }
  buildGhost(e, data, ui);
  e.createObject("QuickRestart").AddComponent<QuickRestart>();

  // Something that follows the player's vehicle: a soft light above it.
  auto& followerGo = e.createObject("PlayerFollower");
  auto& follower = followerGo.AddComponent<FollowTarget>();
  // From 8 m up, a range of 18 m lights a circle of about 16 m radius on level ground, as the root
  // of 18² - 8² is 16.1.
  follower.offset = {0, 8, 0};
  auto& glow = followerGo.AddComponent<kv::Light>();
  glow.type = kv::LightType::Point;
  glow.range = 18;
  glow.intensity = 0.4f;
  glow.shadows = false;

  auto& spawnerGo = e.createObject("VehicleSpawner");
  auto& spawner = spawnerGo.AddComponent<VehicleSpawner>();
  // The same templates the courses were built with, in the same order.
  spawner.selectableVehicles = kit.playerTemplates;
  spawner.PlayerFollower = &follower;
  // Needs both the finished HUD and the spawner; the pause and reset buttons have no handler until
  // this call.
  bindSpawner(ui, spawner);

  auto& back = e.createObject("BackKey").AddComponent<BackController>();
  bindBackKey(ui, back);
  buildDesktopKeys(e, ui, spawner, buildControlsOverlay(e), buttons).backKey = &back;
  buildHudGuides(e, ui, buttons);

  // Gathered last, since it points to the rig, the HUD and the dialogs made above.
  SceneEffectsKit effects;
  effects.look = &look;
  effects.rig = &rig;
  effects.hud = &ui.hud->gameObject();
  effects.loadingCover = ui.loading;
  effects.dialogs = {ui.pauseRoot, ui.reviveRoot};
  effects.weather = contentCache(e).weather();
  buildSceneEffects(e, effects);
}

}  // namespace content
