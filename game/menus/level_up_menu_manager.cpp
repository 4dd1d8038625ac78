/*
 * OnEnable only previews the promotion, showing Rank + 1 while the stored rank stays as it is;
 * giveReward then raises gold and rank together and stores both with a single save.
 */
#include "game/menus/level_up_menu_manager.h"

#include <string>

#include "game/menus/main_menu_manager.h"
#include "game/state/saturating.h"

LevelUpMenuManager::LevelUpMenuManager() { expose("giveReward", &LevelUpMenuManager::giveReward); }

void LevelUpMenuManager::OnEnable() {
  playerData = currentProfile();
  requiredCoins->text = std::to_string(Reward);
  rankText->text = std::to_string(playerData->Rank + 1);
}

void LevelUpMenuManager::giveReward() {
  addSaturating(playerData->PlayerGold, Reward);
  addSaturating(playerData->Rank, 1);
  saveProfile();
  // The top bar shows the gold and rank the claim made.
  if (MainMenuManager* hub = MainMenuManager::Instance.getIfAlive()) hub->RefreshData();
}
