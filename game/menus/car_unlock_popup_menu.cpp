/*
 * Shows the selected car's price when enabled: UpgradePrice if isUpgrade is set, otherwise
 * UnlockPrice.
 */
#include "game/menus/car_unlock_popup_menu.h"

#include <string>

void CarUnlockPopupMenu::OnEnable() {
  playerData = currentProfile();
  const PlayerCar& car = selectedCar(*playerData);
  requiredCoins->text = std::to_string(isUpgrade ? car.UpgradePrice : car.UnlockPrice);
}
