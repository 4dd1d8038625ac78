/*
 * Turns a mode button into the current game mode plus the next screen, both reached through shared
 * statics. Opening the screen also refreshes the lock and may start the ad sequence, in which a
 * popup covers the screen until showAd closes it.
 */
#include "game/menus/mode_selection_menu.h"

#include <string>

#include "game/ads/ads_manager.h"
#include "game/menus/main_menu_manager.h"
#include "game/menus/menu_events.h"
#include "game/menus/profile_access.h"
#include "game/state/mconstants.h"

ModeSelectionMenu::ModeSelectionMenu() {
  expose("SelectMode", &ModeSelectionMenu::SelectMode);
  expose("LoadLevel", &ModeSelectionMenu::LoadLevel);
  expose("showEndlessLockInfo", &ModeSelectionMenu::showEndlessLockInfo);
  expose("hideEndlessLockInfo", &ModeSelectionMenu::hideEndlessLockInfo);
  expose("showAd", &ModeSelectionMenu::showAd);
}

void ModeSelectionMenu::OnEnable() {
  // Level 4 leaves the overlay as it is; level 5 hides it.
  if (currentProfile()->LastUnlockedLevel > 4) lockOverlay->SetActive(false);
  if (AdsManager::instance && AdsManager::instance->isMenuAdReadyToShow()) {
    MainMenuManager::Instance->showSubMenu(SubMenuNames::VIEWING_AD);
    Invoke("showAd", 0.5f);
  }
}

void ModeSelectionMenu::SelectMode(int id) {
  LoadLevel(id);
  menus::sendEvent("SelectMode", {{"GameMode", std::to_string(id)}});
}

void ModeSelectionMenu::LoadLevel(int id) {
  switch (id) {
    // The mode is set before showMenu, so code that runs as the next screen opens already sees it.
    // MEGA and LEVEL go through environment selection, while FREE goes straight to the vehicles.
    case 3:
      MConstants::CurrentGameMode = GAME_MODES::MEGA;
      MainMenuManager::Instance->showMenu(MenuNames::ENVIORNMENT_SELECTION);
      break;
    case 2:
      MConstants::CurrentGameMode = GAME_MODES::LEVEL;
      MainMenuManager::Instance->showMenu(MenuNames::ENVIORNMENT_SELECTION);
      break;
    case 1:
      MConstants::CurrentGameMode = GAME_MODES::FREE;
      MainMenuManager::Instance->showMenu(MenuNames::VEHICLE_MENU);
      break;
    default:
      break;
  }
}

void ModeSelectionMenu::showEndlessLockInfo() { endlessModeInfo->SetActive(true); }

void ModeSelectionMenu::hideEndlessLockInfo() { endlessModeInfo->SetActive(false); }

void ModeSelectionMenu::showAd() {
  if (AdsManager::instance) AdsManager::instance->showChartBoostInterstial();
  // Runs even if the ads manager has gone, otherwise the VIEWING_AD popup would stay open.
  MainMenuManager::Instance->CloseSubMenu();
}
