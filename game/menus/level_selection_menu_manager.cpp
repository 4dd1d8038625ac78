#include "game/menus/level_selection_menu_manager.h"

#include <algorithm>
#include <string>

#include "game/ads/ads_manager.h"
#include "game/menus/main_menu_manager.h"
#include "game/menus/menu_events.h"
#include "game/menus/rewarded_ad.h"
#include "game/state/mconstants.h"

LevelSelectionMenuManager::LevelSelectionMenuManager() {
  expose("UnlockLevelButtonClik", &LevelSelectionMenuManager::UnlockLevelButtonClik);
  expose("UnlockLevel", &LevelSelectionMenuManager::UnlockLevel);
  expose("SelectEnviornMent", &LevelSelectionMenuManager::SelectEnviornMent);
  expose("LoadLevel", &LevelSelectionMenuManager::LoadLevel);
}

void LevelSelectionMenuManager::Awake() { Instance = this; }

void LevelSelectionMenuManager::keepCountersWithinLevels() {
  auto& p = *playerData;
  // A finished mode keeps every level open and its last level selected; the
  // level handed to the level scene is always one it has.
  p.LastUnlockedLevel = std::clamp(p.LastUnlockedLevel, 1, careerLevels);
  p.currentSelectLevel = std::clamp(p.currentSelectLevel, 1, p.LastUnlockedLevel);
  p.LastUnlockedRaceModeLevel = std::clamp(p.LastUnlockedRaceModeLevel, 1, megaLevels);
  p.currentSelectRaceModeLevel = std::clamp(p.currentSelectRaceModeLevel, 1, p.LastUnlockedRaceModeLevel);
}

void LevelSelectionMenuManager::OnEnable() {
  playerData = currentProfile();
  keepCountersWithinLevels();
  MConstants::CurrentLevelNumber = MConstants::CurrentGameMode == GAME_MODES::MEGA
                                       ? playerData->currentSelectRaceModeLevel
                                       : playerData->currentSelectLevel;
}

void LevelSelectionMenuManager::onLevelClick(LevelUIController& button) {
  const int id = button.levelID;
  auto& p = *playerData;
  const GAME_MODES mode = MConstants::CurrentGameMode;
  if (mode == GAME_MODES::LEVEL && id <= p.LastUnlockedLevel) {
    p.currentSelectLevel = id;
  } else if (mode == GAME_MODES::MEGA && id <= p.LastUnlockedRaceModeLevel) {
    p.currentSelectRaceModeLevel = id;
  } else {
    if ((mode == GAME_MODES::LEVEL && id == p.LastUnlockedLevel + 1) ||
        (mode == GAME_MODES::MEGA && id == p.LastUnlockedRaceModeLevel + 1))
      menuManger->showSubMenu(SubMenuNames::LEVEL_UNLOCK_POPUP);
    return;
  }
  MConstants::CurrentLevelNumber = id;
  SelectEnviornMent();
}

void LevelSelectionMenuManager::UnlockLevelButtonClik() {
  AdsManager::isUnLockLevel = true;
  showRewardedAdOrNoVideo();
}

void LevelSelectionMenuManager::UnlockLevel() {
  auto& p = *playerData;
  const bool career = MConstants::CurrentGameMode == GAME_MODES::LEVEL;
  std::int32_t& lastUnlocked = career ? p.LastUnlockedLevel : p.LastUnlockedRaceModeLevel;
  std::int32_t& selected = career ? p.currentSelectLevel : p.currentSelectRaceModeLevel;
  // Every level of a finished mode is open already: there is nothing to unlock.
  if (lastUnlocked < (career ? careerLevels : megaLevels)) {
    lastUnlocked += 1;
    selected += 1;
  }
  saveProfile();
  MConstants::CurrentLevelNumber =
      MConstants::CurrentGameMode == GAME_MODES::LEVEL ? p.currentSelectLevel : p.currentSelectRaceModeLevel;
  for (auto& level : levelsList) level->RefreshState();
}

// A level was chosen: the event, then the showroom on the next frame.
void LevelSelectionMenuManager::SelectEnviornMent() {
  const char* name = MConstants::CurrentGameMode == GAME_MODES::MEGA ? "level_start_r" : "level_start";
  menus::sendEvent(name, {{"level_index", std::to_string(MConstants::CurrentLevelNumber)}});
  playerData->CurrentEnvironment = 1;
  Invoke("LoadLevel", 0.0f);
}

void LevelSelectionMenuManager::LoadLevel() {
  const int env = playerData->CurrentEnvironment;
  if (env >= 1 && env <= 3) MainMenuManager::Instance->showMenu(MenuNames::VEHICLE_MENU);
}

LevelUIController::LevelUIController() { expose("OnClick", &LevelUIController::OnClick); }

void LevelUIController::OnEnable() {
  playerData = currentProfile();
  levelNoText->text = std::to_string(levelID);
  RefreshState();
}

void LevelUIController::RefreshState() {
  // A button of the grid not on display has not been enabled yet.
  if (!playerData) playerData = currentProfile();
  auto& p = *playerData;
  const int open = MConstants::CurrentGameMode == GAME_MODES::LEVEL ? p.LastUnlockedLevel : p.LastUnlockedRaceModeLevel;
  if (levelID > open) {
    const bool adUnlock = levelID == open + 1 && AdsManager::instance && AdsManager::instance->isAdReady();
    freeLockedImage->SetActive(adUnlock);
    lockImage->SetActive(!adUnlock);
    levelButton->gameObject().SetActive(false);
    levelButtonCurrent->gameObject().SetActive(false);
  } else {
    freeLockedImage->SetActive(false);
    lockImage->SetActive(false);
    const bool current = levelID == p.currentSelectLevel;
    levelButtonCurrent->gameObject().SetActive(current);
    levelButton->gameObject().SetActive(!current);
  }
  const int stars = p.StarsList.at(static_cast<std::size_t>(levelID - 1));
  for (std::size_t i = 0; i < starsList.size(); ++i)
    starsList[i]->sprite = starsSpriteList[static_cast<int>(i) < stars ? 0 : 1];
}

void LevelUIController::OnClick() { LevelSelectionMenuManager::Instance->onLevelClick(*this); }
