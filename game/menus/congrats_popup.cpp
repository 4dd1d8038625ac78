/*
 * Reward is both the figure shown when the popup opens and the amount giveReward adds to the
 * profile's gold before it saves and refreshes the hub.
 */
#include "game/menus/congrats_popup.h"

#include <string>

#include "game/menus/main_menu_manager.h"
#include "game/state/saturating.h"

CongratsPopup::CongratsPopup() { expose("giveReward", &CongratsPopup::giveReward); }

void CongratsPopup::OnEnable() {
  playerData = currentProfile();
  requiredCoins->text = std::to_string(Reward);
}

void CongratsPopup::giveReward() {
  addSaturating(playerData->PlayerGold, Reward);
  saveProfile();
  // The top bar shows the balance the claim made.
  if (MainMenuManager* hub = MainMenuManager::Instance.getIfAlive()) hub->RefreshData();
}
