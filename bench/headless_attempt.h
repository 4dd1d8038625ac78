#pragma once
// A headless attempt for the benchmarks: an engine on a fresh data folder of
// its own (emptied first) and the autopilot playing the level (a career one
// unless another mode is given), any level, unlocked, advanced one 1/60 s
// frame at a time.
#include <filesystem>
#include <memory>
#include <string>

#include "content/drivers/play_driver.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/services/services.h"
#include "game/state/mconstants.h"

namespace bench {

inline constexpr double kFrame = 1.0 / 60.0;

struct Attempt {
  kv::Log log;
  std::unique_ptr<kv::Engine> engine;
  std::unique_ptr<content::PlayDriver> driver;

  // `folder` names the data folder under the temporary directory.
  Attempt(int level, const std::string& folder, bool backgroundSaves, GAME_MODES mode = GAME_MODES::LEVEL) {
    log.setStderr(false);
    log.setLevel(kv::LogLevel::Error);
    const std::string dir = (std::filesystem::temp_directory_path() / folder).string();
    std::filesystem::remove_all(dir);
    kv::ServicesConfig cfg;
    cfg.dataDir = dir;
    cfg.seed = 1;
    cfg.log = &log;
    cfg.backgroundSaves = backgroundSaves;
    engine = std::make_unique<kv::Engine>(kv::makeServices(cfg));
    MConstants::ResetForNewRun();
    content::PlayRequest request;
    request.mode = mode;
    request.level = level;
    request.unlock = true;
    driver = std::make_unique<content::PlayDriver>(request);
    driver->begin(*engine);
  }
  void frame() {
    engine->frame(kFrame);
    driver->frame(*engine);
  }
};

}  // namespace bench
