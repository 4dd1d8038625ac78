#include "content/drivers/replay_driver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "content/content_dir.h"
#include "engine/services/analytics_service.h"
#include "engine/services/services.h"
#include "content/level/level_scene.h"
#include "content/menus/boot_scene.h"
#include "content/profile_store_builder.h"
#include "game/analytics/engine_analytics_script.h"
#include "game/play/hud_menu_manager.h"
#include "game/play/pause_menu_manager.h"
#include "game/replay/replay_recorder.h"
#include "game/state/player_data_controller.h"

namespace content {

std::unique_ptr<SessionDriver> makeReplayDriver(const SessionOptions& options, std::string& /*error*/) {
  if (options.verify) return std::make_unique<ReplayDriver>(options.replay, ReplayDriver::Kind::Verify);
  return std::make_unique<ReplayDriver>(options.replay, options.headless);
}

namespace {

const char* modeName(GAME_MODES mode) {
  switch (mode) {
    case GAME_MODES::LEVEL: return "career";
    case GAME_MODES::MEGA: return "mega";
    case GAME_MODES::FREE: break;
  }
  return "free drive";
}

// A float as "%.9g" prints it: it reads back to the same float.
double asPrinted(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return std::strtod(buf, nullptr);
}

// One line of ASCII whatever the file held (its version and build are text from it).
std::string line(const nlohmann::ordered_json& j) { return j.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace); }

std::string verifiedLine(const replay::ReplayHeader& rerun, const std::string& drive) {
  nlohmann::ordered_json j;
  j["verified"] = true;
  j["version"] = rerun.gameVersion;
  j["build"] = replay::simulationBuild();
  j["mode"] = modeName(rerun.mode);
  j["level"] = rerun.level;
  j["vehicle"] = rerun.vehicle;
  j["upgrade"] = rerun.upgradeLevel;
  j["survival"] = rerun.survival;
  j["driven"] = asPrinted(rerun.driven);
  j["clock"] = asPrinted(rerun.clock);
  j["health"] = asPrinted(rerun.health);
  j["stars"] = rerun.stars;
  j["steps"] = rerun.steps;
  j["recordedAt"] = rerun.recordedAt;
  nlohmann::ordered_json splits = nlohmann::ordered_json::array();
  for (float s : rerun.splits) splits.push_back(asPrinted(s));
  j["splits"] = std::move(splits);
  j["drive"] = drive;
  return line(j);
}

}  // namespace

void ReplayDriver::fail(kv::Engine& engine, const std::string& why) {
  engine.log().error(why);
  finished_ = true;
  exitCode_ = 1;
}

void ReplayDriver::refuse(kv::Engine& engine, const std::string& why, const std::string& version, int exitCode) {
  if (exitCode == 1)
    engine.log().info("--verify: refused: " + why);
  else
    engine.log().error("--verify: " + why);
  nlohmann::ordered_json j;
  j["verified"] = false;
  j["reason"] = why;
  if (!version.empty()) j["version"] = version;
  line_ = line(j);
  finished_ = true;
  exitCode_ = exitCode;
}

namespace {

// Why the recording's inputs cannot rerun it in this game (it then plays its
// poses); empty when they can. `version`: the recording's, when that is why.
std::string notRerunnable(const replay::ReplayHeader& h, std::string& version) {
  if (h.gameVersion != KORVATH_VERSION) {
    version = h.gameVersion;
    return "recorded by version " + h.gameVersion + "; this game is " + KORVATH_VERSION;
  }
  if (!h.build.empty() && h.build != replay::simulationBuild())
    return "recorded by a build whose arithmetic differs (" + h.build + "; this game's is " +
           replay::simulationBuild() + ")";
  if (h.unrecordedRevive())
    return "it holds a revive that its format (" + std::to_string(h.format) + ") did not record";
  return {};
}

}  // namespace

std::string ReplayDriver::unverifiable(const replay::ReplayHeader& h, std::string& version) const {
  if (std::string why = notRerunnable(h, version); !why.empty()) return why;
  if (h.mode == GAME_MODES::FREE) return "a free drive has no result to verify";
  if (h.outcome != replay::Outcome::Won) return std::string("the attempt was not won (") + replay::toString(h.outcome) + ")";
  if (h.revived()) return "the attempt was revived";
  return {};
}

void ReplayDriver::begin(kv::Engine& engine) {
  // A replay is no play: what the level reports as it ends is not sent.
  if (auto& analytics = engine.services().analytics) analytics->setSilenced(true);
  auto recording = std::make_shared<replay::Replay>();
  if (verify_) {
    // The reasons name no path: the file is someone else's upload.
    std::string bytes, error;
    std::error_code size;
    if (std::filesystem::file_size(path_, size) > replay::kMaxFileBytes && !size)
      return refuse(engine, "the file is larger than a replay can be");
    if (!kv::readWholeFile(path_, bytes, replay::kMaxFileBytes)) return refuse(engine, "the file cannot be read");
    if (!replay::decode(bytes, *recording, error)) return refuse(engine, error);
    std::string version;
    if (const std::string why = unverifiable(recording->header, version); !why.empty())
      return refuse(engine, why, version);
  } else if (kv::FileResult read = replay::readReplayFile(path_, *recording); !read) {
    return fail(engine, "--replay: " + read.error);
  }
  replay_ = recording;
  const replay::ReplayHeader& h = recording->header;

  level::LevelScene content;
  try {
    content = loadLevelContent(contentDir(engine));
  } catch (const std::exception& e) {
    const std::string why = std::string("Cannot load the level content: ") + e.what();
    return verify_ ? refuse(engine, why, {}, 2) : fail(engine, why);
  }
  const std::size_t levels = h.mode == GAME_MODES::MEGA ? content.mega.size() : content.career.size();
  std::string lacking;
  if (h.mode != GAME_MODES::FREE && static_cast<std::size_t>(h.level) > levels)
    lacking = std::string(" is of ") + (verify_ ? modeName(h.mode) : toString(h.mode)) + " level " +
              std::to_string(h.level) + ", which this game does not have";
  else if (static_cast<std::size_t>(h.vehicle) > content.vehicles.size())
    lacking = " drives vehicle " + std::to_string(h.vehicle) + ", which this game does not have";
  if (!lacking.empty()) return verify_ ? refuse(engine, "the attempt" + lacking) : fail(engine, "--replay: " + path_ + lacking);

  // What cannot rerun here plays its poses: another version's simulation,
  // another build's arithmetic, or a revive the file's format did not keep
  // (--verify has refused them).
  std::string version;
  const std::string why = notRerunnable(h, version);
  posesOnly_ = !why.empty();
  if (posesOnly_) engine.log().warning("--replay: " + path_ + ": " + why + ": playing its poses only");

  // The profile as the attempt had it, in memory only.
  PlayerDataController* store = PlayerDataController::Instance.getIfAlive();
  if (!store) store = &buildProfileStore(engine);
  if (!EngineAnalyticsScript::instance) content::buildAnalytics(engine);
  store->saveToDisk = false;
  store_ = store;
  PlayerDataSerializeable& p = store->playerData;
  p.CurrentSelectedVehicle = h.vehicle;
  if (static_cast<std::size_t>(h.vehicle) <= p.CarsList.size())
    p.CarsList[static_cast<std::size_t>(h.vehicle - 1)].UpgradeLevel = h.upgradeLevel;
  if (h.mode != GAME_MODES::FREE) {
    const bool mega = h.mode == GAME_MODES::MEGA;
    std::int32_t& lastUnlocked = mega ? p.LastUnlockedRaceModeLevel : p.LastUnlockedLevel;
    lastUnlocked = std::max(lastUnlocked, h.level);
    (mega ? p.currentSelectRaceModeLevel : p.currentSelectLevel) = h.level;
  }
  before_ = Balances::of(store);

  MConstants::CurrentGameMode = h.mode;
  MConstants::CurrentLevelNumber = h.level;
  ReplayRecorder::next = {recording, posesOnly_};
  bool registered = false;
  for (const auto& s : engine.scenes()) registered = registered || s.name == kLevelSceneName;
  if (!registered) engine.registerScene(kLevelSceneName, buildMegaRampCity);
  engine.loadSceneNow(kLevelSceneName);
  if (engine.activeSceneName() != kLevelSceneName) {
    const std::string why = "The level scene could not be loaded";
    return verify_ ? refuse(engine, why, {}, 2) : fail(engine, why);
  }
}

void ReplayDriver::report(kv::Engine& engine) {
  ReplayRecorder* recorder = ReplayRecorder::instance.getIfAlive();
  if (recorder) recorder->finish();
  const replay::ReplayHeader& h = replay_->header;
  if (verify_) {
    if (recorder && recorder->reproduced()) {
      engine.log().info("--verify: the attempt was reproduced exactly");
      // Its samples equal the rerun's, bit for bit: the print is of the drive as rerun.
      line_ = verifiedLine(recorder->rerun(), replay::drivePrint(*replay_));
      exitCode_ = 0;
    } else {
      refuse(engine, "the rerun differed from the recording: " +
                         (recorder ? recorder->difference() : std::string("the level has no recorder")));
    }
  } else if (posesOnly_) {
    // The poses cannot say what the attempt paid or scored: the recording does.
    AttemptResult r;
    r.mode = h.mode;
    r.level = h.level;
    r.won = h.outcome == replay::Outcome::Won;
    r.finished = h.outcome != replay::Outcome::Unfinished;
    r.stars = h.stars;
    r.seconds = h.clock;
    r.paid = {h.gold, h.cash, h.xp};
    line_ = toJsonLine(r);
  } else {
    AttemptResult r = readAttempt(h.mode, h.level, before_, store_.getIfAlive());
    r.finished = h.outcome != replay::Outcome::Unfinished;
    line_ = toJsonLine(r);
    if (recorder && recorder->reproduced()) {
      engine.log().info("--replay: the attempt was reproduced exactly");
    } else {
      const std::string why = recorder ? recorder->difference() : std::string("the level has no recorder");
      if (strict_) {
        engine.log().error("--replay: the replay did not reproduce the recording: " + why);
        exitCode_ = 1;
      } else {
        engine.log().warning("--replay: the replay drifted from the recording: " + why);
      }
    }
  }
  reported_ = true;
  reportedAt_ = engine.time().unscaledTime;
}

void ReplayDriver::controls(kv::Engine& engine) {
  float& scale = engine.time().timeScale;
  if (strict_) {
    // The revive dialog's crawl is no part of a recording: the steps it took
    // are on the tape.
    scale = 1;
    return;
  }
  const kv::Input& in = engine.input();
  const kv::Key keys[] = {kv::Key::Num1, kv::Key::Num2, kv::Key::Num3, kv::Key::Num4, kv::Key::Num5};
  for (std::size_t i = 0; i < std::size(keys); ++i)
    if (in.GetKeyDown(keys[i])) speed_ = kSpeeds[i];
  if (in.GetKeyDown(kv::Key::Space)) paused_ = !paused_;
  // The pause menu slows time to a crawl; outside it the replay's speed holds
  // (the revive dialog's crawl is not played: its steps are on the tape).
  const float mine = paused_ ? 0.0f : speed_;
  if (!engine.findObjectOfType<PauseMenuManager>()) scale = mine;
}

void ReplayDriver::frame(kv::Engine& engine) {
  if (finished_) return;
  if (reported_) {
    finished_ = strict_ || engine.time().unscaledTime >= reportedAt_ + 2.5;
    return;
  }
  controls(engine);
  ReplayRecorder* recorder = ReplayRecorder::instance.getIfAlive();
  const HudMenuManager* hud = HudMenuManager::instance.getIfAlive();
  const std::uint32_t steps = replay_->header.steps;
  if (hud && hud->gameOverMenu && hud->gameOverMenu->activeInHierarchy()) return report(engine);
  if (!recorder) return;
  // A recording that ended without a result (the level was left) ends on its last step.
  if (replay_->header.outcome == replay::Outcome::Unfinished && recorder->step() >= steps) return report(engine);
  if (posesOnly_ && recorder->step() >= steps) return report(engine);
  if (recorder->step() > steps + 50u * 30) {
    const std::string why = "it ran 30 s past the recorded end without a result";
    if (verify_) return refuse(engine, "the rerun differed from the recording: " + why);
    return fail(engine, "--replay: the replay did not reproduce the recording: " + why);
  }
}

}  // namespace content
