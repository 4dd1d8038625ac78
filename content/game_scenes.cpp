#include "content/game_scenes.h"

#include "content/level/level_scene.h"
#include "content/menus/boot_scene.h"
#include "content/menus/menu_settings.h"
#include "content/menus/ui_scene.h"
#include "game/state/mconstants.h"

namespace content {

void registerGameScenes(kv::Engine& engine) {
  // The menus' settings are read once, and the level content checked, so a
  // malformed file stops start-up.
  const MenuSettings menus = loadMenuSettings();
  MConstants::RATE_US = menus.links.storePage;
  loadLevelContent();

  engine.registerScene("Boot", buildBootScene);
  engine.registerScene("UIScene", [menus](kv::Engine& e) { buildUIScene(e, menus); });
  engine.registerScene(kLevelSceneName, buildMegaRampCity);
}

}  // namespace content
