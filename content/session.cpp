#include "content/session.h"

#include <utility>

#include "content/ads_objects.h"
#include "content/drivers/replay_driver.h"
#include "content/game_scenes.h"
#include "content/ui/run_notice.h"
#include "engine/audio/audio_levels.h"
#include "engine/services/analytics_service.h"
#include "engine/services/board_uploads.h"
#include "engine/services/data_dir.h"
#include "engine/services/platform.h"
#include "engine/services/prefs.h"
#include "engine/services/save_queue.h"
#include "engine/services/services.h"
#include "game/ads/ads_manager.h"
#include "game/menus/bests_board.h"
#include "game/state/player_data_controller.h"

namespace content {

GameSession::GameSession(const SessionOptions& options) : options_(options) {
  log_.setLevel(options.logLevel);
  log_.setStderr(options.logToStderr);
  kv::ServicesConfig config;
  config.dataDir = options.dataDir;
  if (!options.replay.empty()) {
    replayDir_ = std::make_unique<kv::ThrowawayDataDir>();
    config.dataDir = replayDir_->path();
  }
  config.contentDir = options.contentDir;
  config.analyticsCollector = options.analyticsCollector;
  config.worldBoard = options.worldBoard;
  config.worldBoardUploads = options.replay.empty();  // a replay is no play of the player's
  config.seed = options.seed;
  config.headless = options.headless;
  config.log = &log_;
  config.backgroundSaves = true;  // a save never holds up a frame
  auto services = kv::makeServices(config);
  // Every file the game keeps there, so that what a killed run left of one
  // goes in the next run, whether or not that run loads the file.
  services->dataDirectory->removeStaleTemporaries(
      {"GameState.Gd", "Promodata.Gd", kv::PreferenceStore::kFileName, "replays/", "analytics-queue/",
       std::string(kv::BoardUploads::kFolder) + "/"});
  const bool readOnly = services->dataDirectory->readOnly();
  const std::string readOnlyNotice = services->dataDirectory->readOnlyNotice();
  if (!readOnly) log_.openFile(services->dataDirectory->file("korvath.log"));
  if (!options.contentDir.empty()) log_.info("Content folder: " + options.contentDir);
  engine_ = std::make_unique<kv::Engine>(std::move(services));
  // Said once in the log (by the data directory) and once on screen.
  if (readOnly) ui::showRunNotice(*engine_, readOnlyNotice);
  if (auto& prefs = engine_->services().prefs) {
    kv::loadAudioLevels(*prefs, engine_->audio());
    engine_->input().bindings() = kv::KeyBindings::load(*prefs);  // the player's keys
  }
}

GameSession::~GameSession() {
  // The engine reaches log_ through a pointer and its teardown may still log, so it goes before
  // the file is closed.
  engine_.reset();
  log_.closeFile();
}

bool GameSession::start() {
  auto stop = [this](const std::string& why) {
    log_.error(why);
    startError_ = why;
    failed_ = true;
    return false;
  };
  try {
    const AdsSettings ads = loadAdsSettings(*engine_, options_.ads);
    configureAdsSdk(*engine_, ads, options_.headless, !options_.play.empty() || options_.autoplay);
    registerGameScenes(*engine_, ads);
  } catch (const std::exception& e) {
    return stop(std::string("Cannot load the game's content: ") + e.what());
  }
  std::string error;
  // An empty error with a null driver means that none was asked for; only a filled error is a
  // failure.
  driver_ = makeDriver(options_, error);
  if (!error.empty()) return stop(error);
  std::string first = options_.scene;
  if (first.empty() && !engine_->scenes().empty()) first = engine_->scenes().front().name;
  // With a driver the scene option is neither checked nor loaded here; begin() is left to set up
  // what it needs.
  if (driver_) {
    driver_->begin(*engine_);
  } else if (!first.empty()) {
    std::string known;
    bool registered = false;
    // The loop goes on after a match so that the error text can list every registered name.
    for (const auto& s : engine_->scenes()) {
      known += (known.empty() ? "" : ", ") + s.name;
      registered = registered || s.name == first;
    }
    if (!registered) return stop("--scene: there is no scene '" + first + "' (scenes: " + known + ")");
    engine_->loadSceneNow(first);
  } else {
    log_.warning("No scenes registered");
  }
  return true;
}

void GameSession::frame(double dt) {
  engine_->frame(dt);
  if (driver_) driver_->frame(*engine_);
  watchChosenReplay();
}

void GameSession::watchChosenReplay() {
  if (watching_ && driver_->finished()) {
    driver_.reset();
    watching_ = false;
    engine_->time().timeScale = 1;
    if (auto& analytics = engine_->services().analytics) analytics->setSilenced(false);
    if (auto& uploads = engine_->services().boardUploads) uploads->setHeld(false);
    // The playback set the profile up as the recording had it, in memory
    // only: the player's own comes back as it was, choices not yet saved included.
    if (PlayerDataController* store = PlayerDataController::Instance.getIfAlive()) {
      store->saveToDisk = true;
      if (profileBeforeWatch_) store->playerData = *profileBeforeWatch_;
    }
    profileBeforeWatch_.reset();
    if (AdsManager* ads = AdsManager::instance.getIfAlive()) ads->pausedForReplay = false;
    engine_->loadScene("UIScene");
    return;
  }
  if (driver_ || BestsBoard::watchRequest.empty()) return;
  const std::string path = std::exchange(BestsBoard::watchRequest, std::string());
  if (auto& saves = engine_->services().saves) saves->flush();  // the attempt just recorded is on disk first
  log_.info("Watching " + path);
  // Nothing goes to the world board while a recording plays.
  if (auto& uploads = engine_->services().boardUploads) uploads->setHeld(true);
  if (PlayerDataController* store = PlayerDataController::Instance.getIfAlive()) profileBeforeWatch_ = store->playerData;
  if (AdsManager* ads = AdsManager::instance.getIfAlive()) {
    ads->pausedForReplay = true;
    ads->RemoveBanner();
  }
  driver_ = std::make_unique<ReplayDriver>(path, false);
  watching_ = true;
  driver_->begin(*engine_);
}

bool GameSession::finished() const {
  if (failed_) return true;
  if (engine_->services().platform->quitRequested()) return true;
  // A watched replay that ends returns to the menus instead of ending the session.
  return driver_ && !watching_ && driver_->finished();
}

int GameSession::exitCode() const {
  if (failed_) return 1;
  return driver_ && !watching_ ? driver_->exitCode() : 0;
}

std::string GameSession::resultLine() const { return driver_ && !watching_ ? driver_->resultLine() : std::string(); }

}  // namespace content
