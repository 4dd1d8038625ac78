// The designer data is read once per run: scenes built after start-up take
// the copy read then, and a file that cannot be read is read again next time.
#include "content/content_cache.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "content/content_dir.h"
#include "content/level/level_scene.h"
#include "content/game_scenes.h"
#include "engine/services/services.h"
#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;

struct CopiedContent {
  kv::test::TempDir dir;
  std::string folder = dir.path() + "/data";
  kv::Log log;
  std::unique_ptr<kv::Engine> engine;

  CopiedContent() {
    fs::copy(content::builtInContentDir(), folder, fs::copy_options::recursive);
    log.setStderr(false);
    kv::ServicesConfig cfg;
    cfg.dataDir = dir.path() + "/player";
    cfg.contentDir = folder;
    cfg.seed = 1;
    cfg.log = &log;
    engine = std::make_unique<kv::Engine>(kv::makeServices(cfg));
  }
};

TEST(ContentCache, ScenesBuiltAfterStartUpUseWhatWasReadThen) {
  CopiedContent c;
  kv::LogCapture errors(c.log, kv::LogLevel::Error);
  content::registerGameScenes(*c.engine);  // reads and checks every file
  content::ContentCache& cache = content::contentCache(*c.engine);
  const content::level::LevelScene* levels = &cache.levels();
  fs::remove_all(c.folder);  // nothing is read from here any more
  EXPECT_EQ(&cache.levels(), levels);
  for (const char* scene : {"Boot", "UIScene", content::kLevelSceneName, "UIScene"}) {
    c.engine->loadSceneNow(scene);
    EXPECT_EQ(c.engine->activeSceneName(), scene);
  }
  EXPECT_TRUE(errors.records().empty()) << errors.records().front().message;
}

TEST(ContentCache, AFileThatCannotBeReadIsReadAgainNextTime) {
  CopiedContent c;
  const std::string career = c.folder + "/levels/career.json";
  const std::string good = c.folder + "/career.good";
  fs::rename(career, good);
  content::ContentCache& cache = content::contentCache(*c.engine);
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      cache.levels();
      ADD_FAILURE() << "a missing course file was accepted";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("career.json"), std::string::npos) << e.what();
    }
  }
  fs::rename(good, career);
  EXPECT_EQ(cache.levels().career.size(), 15u);
}

}  // namespace
