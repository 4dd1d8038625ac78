/*
 * Plays the game from the boot scene through the menus, one career level and back to the level
 * grid, pressing the same controls a player would. The run is a list of steps: each frame asks
 * whether the current step's condition holds, and if so performs its action and moves on. During
 * the level a PlayDriver does the driving, and its end is what completes the result-screen step. A
 * failed press, a lost level, a failed save or a step that exceeds its time limit ends the run
 * with exit code 1.
 */
#include "content/drivers/autoplay_driver.h"

#include <cstdio>

#include "content/drivers/play_driver.h"
#include "content/level/level_scene.h"
#include "content/menus/ui_controls.h"
#include "game/menus/main_menu_manager.h"
#include "game/play/game_over_menu_manager.h"
#include "game/play/hud_menu_manager.h"
#include "game/play/timer.h"
#include "game/state/mconstants.h"
#include "game/state/player_data_controller.h"

namespace content {

namespace {

constexpr const char* kMenuScene = "UIScene";
// How long the result screen is looked at before going on (its stars fill in over two seconds).
constexpr double kResultSeconds = 3;

// Callers dereference MainMenuManager::Instance only after this returns true, so the instance
// check has to stay part of it.
bool inMenus(kv::Engine& e) { return e.activeSceneName() == kMenuScene && MainMenuManager::Instance; }

// The hub shows this screen with no popup over it.
bool showing(kv::Engine& e, MenuNames screen) {
  if (!inMenus(e)) return false;
  const MainMenuManager& hub = *MainMenuManager::Instance;
  return hub.currentMenuName == screen && !hub.isSubMenuVisible;
}

// A path that finds no object counts as inactive, as does an object under a hidden parent.
bool active(kv::Engine& e, const std::string& path) {
  kv::GameObject* go = ui::findByPath(e, path);
  return go && go->activeInHierarchy();
}

// The level button of a career level, in whichever look it is drawn now.
std::string levelButton(kv::Engine& e, int level) {
  // Level numbers are padded to two digits, so level 1 lives under "Level01/". When its "Current"
  // look is not active, the "Button" one is used.
  const std::string cell = std::string("MenuCanvas/LevelSelection/CareerGrid/Level") + (level < 10 ? "0" : "") +
                           std::to_string(level) + "/";
  return active(e, cell + "Current") ? cell + "Current" : cell + "Button";
}

}  // namespace

AutoplayDriver::AutoplayDriver() : loadedScenes_(std::make_shared<std::vector<std::string>>()) {
  // Each step holds its name for the log, its limit in seconds, the condition to wait for and the
  // action to take. Many of the lambdas capture this, so the driver must stay at one address for
  // as long as the steps are used.
  steps_ = {
      {"the main menu", 30, [](kv::Engine& e) { return showing(e, MenuNames::MAIN_MENU); },
       [this](kv::Engine& e) { press(e, "MenuCanvas/MainMenu/Play"); }},
      {"the mode screen", 30, [](kv::Engine& e) { return showing(e, MenuNames::MODE_SELCT_MENU); },
       [this](kv::Engine& e) { press(e, "MenuCanvas/ModeSelection/Career"); }},
      {"the level grid", 30, [](kv::Engine& e) { return showing(e, MenuNames::ENVIORNMENT_SELECTION); },
       [this](kv::Engine& e) { press(e, levelButton(e, 1)); }},
      {"the showroom", 30, [](kv::Engine& e) { return showing(e, MenuNames::VEHICLE_MENU); },
       [this](kv::Engine& e) { press(e, "MenuCanvas/VehicleMenu/Play"); }},
      {"the level scene", 30, [](kv::Engine& e) { return e.activeSceneName() == kLevelSceneName; },
       [this](kv::Engine& e) { startLevel(e); }},
      {"the result screen", 900, [this](kv::Engine& e) { return levelOver(e); },
       [this](kv::Engine& e) { report(e); }},
      // The stars fill in over two seconds; then the next-level control.
      {"the next-level control", 30,
       [this](kv::Engine& e) {
         // The press happens inside the condition, so one that does not succeed is tried again on
         // the next frame until the step's limit runs out. The time test comes first and keeps the
         // control from being pressed during the first three seconds.
         return e.time().time - stepStarted_ >= kResultSeconds &&
                ui::pressControlBoundTo(e, "NextLevel") == ui::PressOutcome::Pressed;
       },
       [](kv::Engine& e) { e.log().info("Autoplay: pressed the next-level control"); }},
      {"the level grid with level 2 open", 30,
       [](kv::Engine& e) {
         return showing(e, MenuNames::ENVIORNMENT_SELECTION) &&
                active(e, "MenuCanvas/LevelSelection/CareerGrid/Level02/Current");
       },
       [this](kv::Engine& e) {
         e.log().info("Autoplay: back on the level grid with level 2 open");
         result_.ads = AdsShown::of(e);  // every ad of the run, the result screen's included
         line_ = toJsonLine(result_);
         finished_ = true;
       }},
  };
}

AutoplayDriver::~AutoplayDriver() = default;

std::string AutoplayDriver::step() const { return current_ < steps_.size() ? steps_[current_].name : ""; }

// The scene callback captures the shared list and not the driver, so it stays valid even if the
// engine calls it after the driver is gone. It is registered before the boot scene is loaded, so
// that load can be logged too.
void AutoplayDriver::begin(kv::Engine& engine) {
  auto loaded = loadedScenes_;
  engine.onSceneLoaded([loaded](const std::string& name) { loaded->push_back(name); });
  if (engine.scenes().empty()) return fail(engine, "Autoplay: no scenes are registered");
  engine.log().info("Autoplay: starting at the boot scene");
  engine.loadSceneNow(engine.scenes().front().name);
  // The clock for the first step starts after the boot scene has loaded, so the step's limit is
  // counted from there.
  stepStarted_ = engine.time().time;
  engine.log().info("Autoplay: waiting for " + steps_.front().name);
}

void AutoplayDriver::press(kv::Engine& engine, const std::string& path) {
  const ui::PressOutcome outcome = ui::pressControl(engine, path);
  if (outcome != ui::PressOutcome::Pressed)
    return fail(engine, "Autoplay: cannot press '" + path + "': " + ui::toString(outcome));
  engine.log().info("Autoplay: pressed " + path);
}

// Only records the outcome; the caller must return by itself, and frame() does nothing more once
// finished_ is set.
void AutoplayDriver::fail(kv::Engine& engine, const std::string& why) {
  engine.log().error(why);
  finished_ = true;
  exitCode_ = 1;
}

void AutoplayDriver::logChanges(kv::Engine& engine) {
  // The callback only collects names; they are written to the log here, on the next frame, and
  // then cleared so that none is reported twice.
  for (const std::string& name : *loadedScenes_) engine.log().info("Autoplay: scene '" + name + "' loaded");
  loadedScenes_->clear();
  std::optional<MenuNames> screen;
  std::optional<SubMenuNames> popup;
  if (inMenus(engine)) {
    const MainMenuManager& hub = *MainMenuManager::Instance;
    screen = hub.currentMenuName;
    if (hub.isSubMenuVisible) popup = hub.currentSubMenu;
  }
  // A screen or popup is logged when it appears, not when it goes. Its absence is still remembered
  // below, so a popup that closes and opens again is logged a second time.
  if (screen != lastScreen_ && screen) engine.log().info(std::string("Autoplay: screen ") + toString(*screen));
  if (popup != lastPopup_ && popup) engine.log().info(std::string("Autoplay: popup ") + toString(*popup));
  lastScreen_ = screen;
  lastPopup_ = popup;
}

void AutoplayDriver::frame(kv::Engine& engine) {
  if (finished_) return;
  logChanges(engine);
  // The pilot runs before the step's condition is tested, so an attempt that ends in this frame is
  // noticed in the same frame. Outside the level scene it is left alone.
  if (pilot_ && engine.activeSceneName() == kLevelSceneName) pilot_->frame(engine);
  Step& s = steps_[current_];
  if (s.ready(engine)) {
    s.act(engine);
    // The action may have ended the run, through a failure or as the last step; the index must not
    // advance then, so step() still names the step where it stopped.
    if (finished_) return;
    if (++current_ == steps_.size()) return;
    stepStarted_ = engine.time().time;
    engine.log().info("Autoplay: waiting for " + steps_[current_].name);
    return;
  }
  // Reached only while the condition is false, so a step that becomes ready late, even past its
  // limit, still counts if it is ready when checked.
  if (engine.time().time - stepStarted_ > s.limit)
    fail(engine, "Autoplay: " + s.name + " did not come within " + std::to_string(static_cast<int>(s.limit)) +
                     " seconds");
}

// The menus have loaded the level; the --play runner's driving takes the
// wheel. Rewards are counted from the profile as it stands now.
void AutoplayDriver::startLevel(kv::Engine& engine) {
  const PlayerDataController* store = PlayerDataController::Instance.getIfAlive();
  if (!store) return fail(engine, "Autoplay: the level started without a profile store");
  before_ = Balances::of(store);
  // The boot scene made the ad objects; the pilot takes revives through them.
  pilot_ = std::make_unique<PlayDriver>(PlayRequest{MConstants::CurrentGameMode, MConstants::CurrentLevelNumber, {}, false, {}},
                                        std::string());
  engine.log().info("Autoplay: the autopilot drives career level " + std::to_string(MConstants::CurrentLevelNumber));
}

// There is no pilot until startLevel has run, so this is false before then.
bool AutoplayDriver::levelOver(kv::Engine&) { return pilot_ && pilot_->finished(); }

// The attempt as the --play runner reports it, with the rewards this run paid.
void AutoplayDriver::report(kv::Engine& engine) {
  const PlayerDataController* store = PlayerDataController::Instance.getIfAlive();
  const AttemptResult result = readAttempt(MConstants::CurrentGameMode, MConstants::CurrentLevelNumber, before_, store);
  // The result is stored and its line built before the checks below, so a lost or unsaved attempt
  // still has its line. The last step rebuilds the line with the final ad counts.
  result_ = result;
  result_.ads = AdsShown::of(engine);
  line_ = toJsonLine(result_);
  engine.log().info(std::string("Autoplay: the level ended: ") + line_);
  if (!result.won) fail(engine, "Autoplay: the autopilot lost level " + std::to_string(MConstants::CurrentLevelNumber));
  // A won level still fails the run if the profile was not written. After a loss this check also
  // runs, so both errors can be logged.
  if (store && !store->lastSaveSucceeded()) fail(engine, "Autoplay: the profile could not be saved");
}

std::unique_ptr<SessionDriver> makeAutoplayDriver(const SessionOptions&, std::string&) {
  return std::make_unique<AutoplayDriver>();
}

}  // namespace content
