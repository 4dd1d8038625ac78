#include "content/game_scenes.h"

#include "content/menus/boot_scene.h"
#include "content/menus/menu_settings.h"
#include "content/menus/ui_scene.h"
#include "game/state/mconstants.h"

namespace content {

void registerGameScenes(kv::Engine& engine) {
  // The menus' settings are read once, so a malformed file stops start-up.
  const MenuSettings menus = loadMenuSettings();
  MConstants::RATE_US = menus.links.storePage;

  engine.registerScene("Boot", buildBootScene);
  engine.registerScene("UIScene", [menus](kv::Engine& e) { buildUIScene(e, menus); });
}

}  // namespace content
