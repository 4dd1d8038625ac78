/*
 * Plays one requested level without a person at the controls. The request text is parsed first;
 * begin() then checks it against the loaded courses and the profile, sets the game-wide mode and
 * level, and loads the level scene. From there each frame() does one thing: reports the result,
 * answers a revive offer or steers the car by giving an Autopilot the route's points. After the
 * report the run is held open for kResultSeconds, and the disk writes are checked when the exit
 * code or result line is asked for.
 */
#include "content/drivers/play_driver.h"

#include <algorithm>
#include <cstdio>

#include "content/ads_objects.h"
#include "content/content_cache.h"
#include "content/content_dir.h"
#include "content/drivers/attempt_result.h"
#include "engine/services/save_queue.h"
#include "engine/services/services.h"
#include "content/menus/ui_controls.h"
#include "game/ads/ads_manager.h"
#include "content/level/scene_parts.h"
#include "content/level/level_scene.h"
#include "content/menus/boot_scene.h"
#include "content/profile_store_builder.h"
#include "game/analytics/engine_analytics_script.h"
#include "game/play/game_over_menu_manager.h"
#include "game/play/hud_menu_manager.h"
#include "game/play/levels_manager.h"
#include "game/play/timer.h"
#include "game/play/vehicle_spawner.h"
#include "game/replay/replay_recorder.h"
#include "game/state/player_data_controller.h"
#include "vehicle/autopilot.h"

namespace content {

// Checks only the form of the text, since the courses are not loaded yet; begin() tests the level
// against how many there are. "career:3" splits at the colon into "career" and "3", while "free"
// leaves the level at its default.
bool parsePlayRequest(const std::string& text, std::optional<int> vehicle, PlayRequest& out, std::string& error) {
  out = {};
  out.vehicle = vehicle;
  if (text == "free") {
    out.mode = GAME_MODES::FREE;
    return true;
  }
  const auto colon = text.find(':');
  const std::string kind = text.substr(0, colon);
  if (colon == std::string::npos || (kind != "career" && kind != "mega")) {
    error = "--play: expected career:N, mega:N or free, not '" + text + "'";
    return false;
  }
  const std::string number = text.substr(colon + 1);
  // The order matters: the length and digit tests come before std::stoi, so it gets one to four
  // digits and can neither throw nor overflow. "0" is refused, and "0012" is taken as 12.
  if (number.empty() || number.size() > 4 || number.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(number) < 1) {
    error = "--play: the level in '" + text + "' must be a number from 1";
    return false;
  }
  out.mode = kind == "career" ? GAME_MODES::LEVEL : GAME_MODES::MEGA;
  out.level = std::stoi(number);
  return true;
}

std::unique_ptr<SessionDriver> makePlayDriver(const SessionOptions& options, std::string& error) {
  PlayRequest request;
  if (!parsePlayRequest(options.play, options.vehicle, request, error)) return nullptr;
  request.unlock = options.unlock;
  request.record = options.record;
  return std::make_unique<PlayDriver>(request, options.ads);
}

// Ends the run with exit code 1. After a failure in begin(), frame() returns at once, and because
// reported_ is still false checkWrites() has nothing to wait for.
void PlayDriver::fail(kv::Engine& engine, const std::string& why) {
  engine.log().error(why);
  finished_ = true;
  exitCode_ = 1;
}

void PlayDriver::begin(kv::Engine& engine) {
  engine_ = &engine;
  const level::LevelScene* loaded = nullptr;
  try {
    loaded = &contentCache(engine).levels();
  } catch (const std::exception& e) {
    return fail(engine, std::string("Cannot load the level content: ") + e.what());
  }
  const level::LevelScene& content = *loaded;
  const std::size_t levels = request_.mode == GAME_MODES::MEGA ? content.mega.size() : content.career.size();
  // Levels count from 1, so the highest valid number equals the size of the list: with 10 career
  // levels, 10 passes and 11 fails. Free drive has no level to check.
  if (request_.mode != GAME_MODES::FREE && static_cast<std::size_t>(request_.level) > levels)
    return fail(engine, "--play: there is no " + std::string(request_.mode == GAME_MODES::MEGA ? "mega" : "career") +
                            " level " + std::to_string(request_.level) + " (there are " + std::to_string(levels) + ")");

  PlayerDataController* store = PlayerDataController::Instance.getIfAlive();
  if (!store) store = &buildProfileStore(engine);
  if (!EngineAnalyticsScript::instance) content::buildAnalytics(engine);
  store_ = store;
  PlayerDataSerializeable& p = store->playerData;
  if (request_.vehicle) {
    if (*request_.vehicle < 1 || *request_.vehicle > static_cast<int>(content.vehicles.size()))
      return fail(engine, "--vehicle: there is no vehicle " + std::to_string(*request_.vehicle) + " (there are " +
                              std::to_string(content.vehicles.size()) + ")");
    p.CurrentSelectedVehicle = *request_.vehicle;
  }
  // Chosen as the level grid would: an open level, selected. A locked one is
  // opened only when asked for, since the result screen saves it for good.
  if (request_.mode != GAME_MODES::FREE) {
    const bool mega = request_.mode == GAME_MODES::MEGA;
    std::int32_t& lastUnlocked = mega ? p.LastUnlockedRaceModeLevel : p.LastUnlockedLevel;
    std::int32_t& selected = mega ? p.currentSelectRaceModeLevel : p.currentSelectLevel;
    if (request_.level > lastUnlocked && !request_.unlock)
      return fail(engine, "--play: " + std::string(mega ? "mega" : "career") + " level " +
                              std::to_string(request_.level) + " is locked in this profile (levels 1 to " +
                              std::to_string(lastUnlocked) + " are open); add --unlock to open it");
    lastUnlocked = std::max(lastUnlocked, request_.level);
    selected = request_.level;
  }
  // Taken once the profile is ready and before the level loads, so that report() counts only what
  // was gained from here on.
  before_ = Balances::of(store_.getIfAlive());
  // The boot scene's ad objects, as the game would have made them.
  if (ads_ && !AdsManager::instance) {
    try {
      buildAdObjects(engine, loadAdsSettings(engine, *ads_));
    } catch (const std::exception& e) {
      return fail(engine, std::string("Cannot load the ads configuration: ") + e.what());
    }
  }

  MConstants::CurrentGameMode = request_.mode;
  if (request_.mode != GAME_MODES::FREE) MConstants::CurrentLevelNumber = request_.level;
  bool registered = false;
  // The scene may already be registered on this engine, so its name is looked up first and
  // registered only when it is not found.
  for (const auto& s : engine.scenes()) registered = registered || s.name == kLevelSceneName;
  if (!registered) engine.registerScene(kLevelSceneName, buildMegaRampCity);
  engine.loadSceneNow(kLevelSceneName);
  if (engine.activeSceneName() != kLevelSceneName) return fail(engine, "The level scene could not be loaded");
}

vehicle::Autopilot* PlayDriver::autopilot() const { return pilot_.getIfAlive(); }

namespace {

// Null while there is no LevelsManager or the current level carries no CourseRoute; drive() then
// does nothing and asks again on the next frame.
level::CourseRoute* activeRoute() {
  LevelsManager* lm = LevelsManager::instance.getIfAlive();
  if (!lm) return nullptr;
  if (MConstants::CurrentGameMode == GAME_MODES::FREE)
    return lm->freeModeLevel ? lm->freeModeLevel->GetComponent<level::CourseRoute>() : nullptr;
  return lm->currentModeLevel().gameObject().GetComponent<level::CourseRoute>();
}

// The route point to head for from a position: the one after the closest.
int resumeIndex(const level::CourseRoute& route, kv::Vec3 at) {
  // Needs at least one point, which drive() checks before calling. Of 12 points, a car closest to
  // index 4 resumes at 5, and one closest to index 11 stays at 11 because the result is capped at
  // the last. On equal distances the earlier point wins.
  int best = 0;
  float bestD = 1e30f;
  for (std::size_t i = 0; i < route.points.size(); ++i) {
    const float d = distance(route.points[i].pos, at);
    if (d < bestD) bestD = d, best = static_cast<int>(i);
  }
  return std::min(best + 1, static_cast<int>(route.points.size()) - 1);
}

}  // namespace

// The revive dialog is up: watch the ad, as a player who wants to go on would.
bool PlayDriver::answerRevive(kv::Engine& engine) {
  HudMenuManager* hud = HudMenuManager::instance.getIfAlive();
  const bool offered = hud && hud->reviveMenu && hud->reviveMenu->activeInHierarchy();
  // reviveTaken_ keeps the offer from being accepted again while the dialog is still up; drive()
  // clears it once isGameOver is false. A press that does not go through leaves it unset, so the
  // next frame tries again.
  if (!ads_ || !offered || reviveTaken_) return false;
  if (ui::pressControlBoundTo(engine, "YesRevive") != ui::PressOutcome::Pressed) return false;
  engine.log().info("Play: the revive is offered; watching its ad");
  reviveTaken_ = true;
  ++revives_;
  return true;
}

// Runs every frame but hands out targets only when something has changed: a different car is being
// driven, or the car was put back by a reset or a revive. On other frames the Autopilot already on
// the car keeps the targets it has.
void PlayDriver::drive(kv::Engine& engine) {
  VehicleSpawner* spawner = VehicleSpawner::instance.getIfAlive();
  level::CourseRoute* route = activeRoute();
  if (!spawner || !route || route->points.empty()) return;

  // After a fall: tap the reset prompt, then drive on from where it put us.
  // After a revive the vehicle is back at its reset point too.
  bool resumed = reviveTaken_ && !MConstants::isGameOver;
  if (resumed) reviveTaken_ = false;
  if (spawner->reviveText && !spawner->reviveText->text.empty()) {
    // Presses the prompt's own button where there is one, as a tap would, and otherwise resets the
    // car directly. Either way the car has been moved, so its targets must be worked out again.
    if (auto* prompt = spawner->resetAnim ? spawner->resetAnim->gameObject().GetComponent<kv::Button>() : nullptr)
      prompt->press();
    else
      spawner->ResetCar();
    ++resets_;
    resumed = true;
  }

  kv::GameObject* car = spawner->player.getIfAlive();
  if (!car || !MConstants::isGameStarted || MConstants::isGameOver) return;
  const bool newCar = driven_.getIfAlive() != car;
  if (!newCar && !resumed) return;

  int from = 0;
  if (vehicle::Autopilot* old = pilot_.getIfAlive()) from = old->nextTarget();
  // A car that was moved, or that replaces an earlier one, may be anywhere on the course, so its
  // place is found from its position. The first car starts at point 0.
  if (resumed || (newCar && driven_)) from = resumeIndex(*route, car->transform().position());
  if (newCar && driven_) ++switches_;
  // After a reset the same car already has an Autopilot, which is reused so that two never steer
  // one car.
  vehicle::Autopilot* pilot = car->GetComponent<vehicle::Autopilot>();
  if (!pilot) pilot = &car->AddComponent<vehicle::Autopilot>();
  std::vector<vehicle::AutopilotTarget> targets;
  for (std::size_t i = static_cast<std::size_t>(from); i < route->points.size(); ++i)
    targets.push_back({route->points[i].pos, route->points[i].speed, 0});
  // A looping route also gets the points before the start, appended in order, so that a lap stays
  // complete. With 10 points and a start at 6 the targets are 6 to 9 and then 0 to 5; a route that
  // does not loop gets only 6 to 9.
  if (route->loop)
    for (std::size_t i = 0; i < static_cast<std::size_t>(from); ++i)
      targets.push_back({route->points[i].pos, route->points[i].speed, 0});
  pilot->loop = route->loop;
  pilot->SetTargets(std::move(targets));
  pilot_ = pilot;
  driven_ = car;
  (void)engine;
}

// Called once, on the first frame that finds the game over menu showing; setting reported_ moves
// frame() on to the waiting phase.
void PlayDriver::report(kv::Engine& engine) {
  const PlayerDataController* store = store_.getIfAlive();
  // A free drive request names no level, so the number comes from the game-wide state.
  const int level = request_.mode == GAME_MODES::FREE ? MConstants::CurrentLevelNumber : request_.level;
  result_ = readAttempt(request_.mode, level, before_, store);
  result_.ads = AdsShown::of(engine);
  line_ = toJsonLine(result_);
  // The replay is written off the main thread as the saves are, so the frame
  // that shows the result never waits for the disk; checkWrites() reads the
  // outcomes once the run is over.
  if (!request_.record.empty()) {
    // An empty optional means the write has no outcome yet. The callback holds its own shared
    // pointer to it, so the slot stays valid for as long as the save queue keeps the callback.
    recorded_ = std::make_shared<std::optional<kv::FileResult>>();
    ReplayRecorder* recorder = ReplayRecorder::instance.getIfAlive();
    if (recorder) {
      recorder->finish();
      engine.services().saves->submit(request_.record, replay::encode(recorder->attempt()),
                                      [outcome = recorded_](const kv::FileResult& r) { *outcome = r; });
    } else {
      *recorded_ = kv::FileResult::failure("the level has no recorder");
    }
  }
  reported_ = true;
  reportedAt_ = engine.time().time;
}

// Once the run is over, outside its frames: waits for the profile's save and
// the replay (in the game long written by then) and fails the run if either
// was not written.
void PlayDriver::checkWrites() const {
  // Does its work once, and only after a reported run has finished; an earlier call returns
  // without setting checked_, so a later one still does the check. The flush must come before the
  // outcomes are read, or a write still in the queue would be taken for a failed one.
  if (checked_ || !finished_ || !reported_ || !engine_) return;
  checked_ = true;
  engine_->services().saves->flush();
  const PlayerDataController* store = store_.getIfAlive();
  if (store && !store->lastSaveSucceeded()) {
    engine_->log().error("The profile could not be saved");
    exitCode_ = 1;
  }
  if (recorded_) {
    const kv::FileResult written =
        recorded_->value_or(kv::FileResult::failure("the replay was not written"));  // flushed above: set by now
    if (!written) {
      engine_->log().error("--record: " + request_.record + ": " + written.error);
      exitCode_ = 1;
    }
  }
}

int PlayDriver::exitCode() const {
  checkWrites();
  return exitCode_;
}

std::string PlayDriver::resultLine() const {
  // The check can log errors and change the exit code, but the line itself stays as the attempt
  // left it.
  checkWrites();
  return line_;
}

void PlayDriver::frame(kv::Engine& engine) {
  if (finished_) return;
  if (reported_) {
    // The result screen stays up a moment (its stars fill in), so a window shows it.
    finished_ = engine.time().time >= reportedAt_ + kResultSeconds;
    if (finished_) {
      result_.ads = AdsShown::of(engine);  // the result screen's own ad counts too
      line_ = toJsonLine(result_);
    }
    return;
  }
  HudMenuManager* hud = HudMenuManager::instance.getIfAlive();
  // The result is looked for first, so an attempt that has ended is neither revived nor driven any
  // further. When the revive is pressed, driving waits for the next frame.
  if (hud && hud->gameOverMenu && hud->gameOverMenu->activeInHierarchy()) return report(engine);
  if (answerRevive(engine)) return;
  drive(engine);
}

}  // namespace content
