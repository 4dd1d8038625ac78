// The menu scene: building it (the cost of entering the menus from a level)
// and a frame of the hub and the showroom while idle and while a vehicle
// drives out.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "content/menus/boot_scene.h"
#include "content/menus/menu_widgets.h"
#include "content/menus/ui_controls.h"
#include "content/menus/ui_scene.h"
#include "engine/services/services.h"
#include "game/menus/main_menu_manager.h"

namespace {

struct MenuEngine {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "korvath-bench-menus";
  kv::Log log;
  std::unique_ptr<kv::Engine> engine;
  content::MenuSettings settings = content::loadMenuSettings();

  MenuEngine() {
    std::filesystem::remove_all(dir);
    log.setStderr(false);
    kv::ServicesConfig cfg;
    cfg.dataDir = dir.string();
    cfg.seed = 1;
    cfg.log = &log;
    engine = std::make_unique<kv::Engine>(kv::makeServices(cfg));
    engine->registerScene("Boot", [](kv::Engine& e) { content::buildBootScene(e); });
    engine->registerScene("UIScene", [this](kv::Engine& e) { content::buildUIScene(e, settings); });
    engine->loadSceneNow("Boot");
    engine->loadSceneNow("UIScene");
  }
  ~MenuEngine() {
    engine.reset();
    std::filesystem::remove_all(dir);
  }
};

void BM_BuildMenuScene(benchmark::State& state) {
  MenuEngine m;
  for (auto _ : state) m.engine->loadSceneNow("UIScene");
  state.counters["objects"] = static_cast<double>(m.engine->objectCount());
}
BENCHMARK(BM_BuildMenuScene)->Unit(benchmark::kMillisecond);

// The pictures the scene draws by code, part of every build.
void BM_MenuArt(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(content::menus::MenuArt::make());
}
BENCHMARK(BM_MenuArt)->Unit(benchmark::kMillisecond);

void BM_MainMenuFrame(benchmark::State& state) {
  MenuEngine m;
  for (auto _ : state) m.engine->frame(1.0 / 60);
}
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMicrosecond);

// The showroom with a vehicle always on its way out: browse again whenever
// the lock allows.
void BM_ShowroomBrowsingFrame(benchmark::State& state) {
  MenuEngine m;
  content::ui::pressControl(*m.engine, "MenuCanvas/MainMenu/Play");
  m.engine->frame(1.0 / 60);
  content::ui::pressControl(*m.engine, "MenuCanvas/ModeSelection/FreeDrive");
  for (auto _ : state) {
    content::ui::pressControl(*m.engine, "MenuCanvas/VehicleMenu/Next");
    m.engine->frame(1.0 / 60);
  }
}
BENCHMARK(BM_ShowroomBrowsingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
