#include "game/menus/congrats_popup.h"

#include <string>

CongratsPopup::CongratsPopup() { expose("giveReward", &CongratsPopup::giveReward); }

void CongratsPopup::OnEnable() {
  playerData = currentProfile();
  requiredCoins->text = std::to_string(Reward);
}

void CongratsPopup::giveReward() {
  playerData->PlayerGold += Reward;
  saveProfile();
}
