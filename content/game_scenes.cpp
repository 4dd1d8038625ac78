#include "content/game_scenes.h"

#include <stdexcept>

#include "content/content_cache.h"
#include "content/content_dir.h"
#include "content/level/level_scene.h"
#include "content/menus/boot_scene.h"
#include "content/menus/menu_settings.h"
#include "content/menus/ui_scene.h"
#include "content/profile_store_builder.h"
#include "game/state/mconstants.h"

namespace content {

void checkDesignerData(const PlayerDataDefaults& defaults, const level::LevelScene& levels,
                       const std::string& folder) {
  // A star per career level: more or fewer leaves the level grid's stars and
  // the courses out of step.
  if (static_cast<std::size_t>(defaults.TotalLevels) != levels.career.size())
    throw std::runtime_error(folder + "/default_profile.json: 'TotalLevels' is " +
                             std::to_string(defaults.TotalLevels) + ", but levels/career.json has " +
                             std::to_string(levels.career.size()) + " levels");
  // The showroom's vehicle n is the level's vehicle template n.
  if (defaults.CarsList.size() != levels.vehicles.size())
    throw std::runtime_error(folder + "/vehicles.json: has " + std::to_string(defaults.CarsList.size()) +
                             " vehicles, but levels/vehicles.json has " + std::to_string(levels.vehicles.size()));
}

void registerGameScenes(kv::Engine& engine) { registerGameScenes(engine, loadAdsSettings(engine)); }

void registerGameScenes(kv::Engine& engine, const AdsSettings& ads) {
  // Every designer file is read and checked once here, so a malformed or
  // self-contradicting file stops start-up instead of a scene later.
  const std::string folder = contentDir(engine);
  ContentCache& cache = contentCache(engine);
  const MenuSettings& menus = cache.menus();
  MConstants::RATE_US = menus.links.storePage;
  checkDesignerData(cache.defaults(), cache.levels(), folder);
  cache.weather();

  engine.registerScene("Boot", [ads](kv::Engine& e) { buildBootSceneWithAds(e, ads); });
  engine.registerScene("UIScene", [menus](kv::Engine& e) { buildUIScene(e, menus); });
  engine.registerScene(kLevelSceneName, buildMegaRampCity);
}

}  // namespace content
