#pragma once
// The game's real boot and menu scenes in a test world, driven through their
// controls. The level scene is a stand-in unless a test registers another.
#include <string>

#include "content/ads_objects.h"
#include "content/level/level_scene.h"
#include "content/menus/boot_scene.h"
#include "content/menus/menu_settings.h"
#include "content/menus/ui_scene.h"
#include "game/menus/main_menu_manager.h"
#include "game/menus/out_of_cash_menu.h"
#include "game/state/mconstants.h"
#include "game/state/player_data_controller.h"
#include "game/state/profile_file.h"
#include "tests/support/test_world.h"
#include "tests/support/ui_driver.h"

namespace menutest {

inline void resetMenuStatics() {
  MConstants::ResetForNewRun();
  MainMenuManagerFlags::isRankUp = MainMenuManagerFlags::isGoToGrage = false;
  MainMenuManagerFlags::isGoToCampaign = MainMenuManagerFlags::isGoToMega = false;
  OutOfCashMenu::isCarBuy = false;
  OutOfCashMenu::isUpgrade = false;
}

class MenuWorld {
 public:
  kv::test::TestWorld w;
  kv::test::UiDriver ui{w.engine()};
  content::MenuSettings settings = content::loadMenuSettings();
  // The shipped ads configuration; a test may change it before boot().
  content::AdsSettings ads = content::loadDefaultAdsSettings();

  explicit MenuWorld(content::ShowroomKind showroom = content::ShowroomKind::DriveOut, bool realLevel = false) {
    resetMenuStatics();
    settings.showroom = showroom;
    MConstants::RATE_US = settings.links.storePage;
    w->registerScene("Boot", [this](kv::Engine& e) {
      content::configureAdsSdk(e, ads, true, true);
      content::buildBootSceneWithAds(e, ads);
    });
    w->registerScene("UIScene", [this](kv::Engine& e) { content::buildUIScene(e, settings); });
    if (realLevel) w->registerScene("MegaRamp_City", content::buildMegaRampCity);
    else w->registerScene("MegaRamp_City", [](kv::Engine& e) { e.createObject("LevelStandIn"); });
  }

  // The boot scene's long-lived objects, without waiting for the splash.
  void boot() { w->loadSceneNow("Boot"); }
  void enterMenus() { w->loadSceneNow("UIScene"); }
  void bootIntoMenus() {
    boot();
    enterMenus();
  }

  PlayerDataSerializeable& profile() { return PlayerDataController::Instance->playerData; }
  PlayerDataSerializeable saved() {
    ProfileFile file(w.log());
    return file.load(PlayerDataController::Instance->path()).profile;
  }

  // Presses a control and lets the frame it triggers run.
  bool press(const std::string& path) {
    bool ok = ui.press(path);
    w.frames(1);
    return ok;
  }
};

}  // namespace menutest
