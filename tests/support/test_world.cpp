/*
 * Gives each test its own engine over a fresh temporary directory and a captured log. The
 * constructor hands the log and the directory to the services before the engine is built from
 * them. Teardown runs the other way, so the engine goes while its log and directory still exist.
 */
#include "tests/support/test_world.h"

#include <random>

#include "engine/services/services.h"

namespace kv::test {

TempDir::TempDir() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (int i = 0; i < 100; ++i) {
    auto p = base / ("korvath-test-" + std::to_string(rd()) + "-" + std::to_string(i));
    std::error_code ec;
    // A name already taken gives false here rather than an exception, so the loop goes on to
    // another name.
    if (std::filesystem::create_directory(p, ec)) {
      path_ = p.string();
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

TestWorld::TestWorld(std::uint64_t seed, bool backgroundSaves) {
  log_.setStderr(std::getenv("KORVATH_TEST_LOG") != nullptr);
  log_.setLevel(LogLevel::Debug);
  capture_ = std::make_unique<LogCapture>(log_);
  ServicesConfig cfg;
  cfg.dataDir = dir_.path();
  cfg.seed = seed;
  cfg.headless = true;
  cfg.log = &log_;
  cfg.backgroundSaves = backgroundSaves;
  engine_ = std::make_unique<Engine>(makeServices(cfg));
}

TestWorld::~TestWorld() {
  engine_.reset();
  capture_.reset();
}

}  // namespace kv::test
