/*
 * Assembles the menu scene by passing one shared MenuBuild through a series of part builders, then
 * handing the screens, popups and overlays to the hub. The hub and both canvases must exist first,
 * because MenuBuild holds references to them. The order of the builder calls matters, since later
 * ones draw over or add to what earlier ones made.
 */
#include "content/menus/ui_scene.h"

#include "content/content_cache.h"
#include "content/content_dir.h"
#include "content/menus/ui_scene_build.h"
#include "game/menus/main_menu_manager.h"

namespace content {

void buildUIScene(kv::Engine& engine) { buildUIScene(engine, contentCache(engine).menus()); }

void buildUIScene(kv::Engine& engine, const MenuSettings& settings) {
  kv::Engine::ConstructionScope scope(engine);
  // The hub first: it publishes itself before any screen's own steps run.
  auto& hubObject = engine.createObject("MenuHub");
  auto& hub = hubObject.AddComponent<MainMenuManager>();
  hub.subject = settings.links.shareSubject;
  hub.body = settings.links.shareText + MConstants::RATE_US;
  hub.moreGamesLink = settings.links.developerPage;
  hub.socialPageLink = settings.links.socialPage;

  auto& menuCanvas = ui::canvas(engine, "MenuCanvas", 0);
  auto& popupCanvas = ui::canvas(engine, "PopupCanvas", 10);
  menus::MenuBuild b{engine, settings, contentCache(engine).menuArt(), hub, menuCanvas, popupCanvas};
  b.sounds = menus::buildMenuSounds(engine);

  menus::buildMainMenu(b);
  menus::buildModeScreen(b);
  menus::buildLevelScreen(b);
  menus::buildShowroomScreen(b);
  menus::buildTopBar(b);  // after the screens, so it draws over them
  menus::buildPromotionPanel(b);
  menus::buildPopups(b);
  menus::addMenuEffects(b);
  menus::buildPromotions(b);

  // Runs after every builder, since the slots start as nullptr; all 4 screen and 13 popup slots
  // are copied in index order, with no null check.
  for (auto* s : b.screens) hub.menusList.push_back(s);
  for (auto* p : b.popups) hub.subMenusList.push_back(p);
  // Overlays are looked up by path, so a renamed object is silently left out of the list.
  for (kv::GameObject* overlay : {menuCanvas.find("ModeSelection/EndlessModeInfo"), popupCanvas.find("CrossPromotion"),
                                  popupCanvas.find("BestsBoard")})
    if (overlay) hub.overlaysList.push_back(overlay);
}

}  // namespace content
