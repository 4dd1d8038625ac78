/*
 * Works out the shortfall each time the popup is enabled, from static flags set beforehand.
 */
#include "game/menus/out_of_cash_menu.h"

#include <string>

void OutOfCashMenu::OnEnable() {
  playerData = currentProfile();
  auto& p = *playerData;
  int price = 0, held = 0;
  // Tested first, so isCarBuy does not matter for an upgrade.
  if (isUpgrade) {
    price = selectedCar(p).UpgradePrice;
    held = p.PlayerCash;
  } else {
    price = isCarBuy ? selectedCar(p).UnlockPrice : currentEnvironment(p).UnlockPrice;
    held = p.PlayerGold;
  }
  // Price 500 with 320 held shows 180.
  requiredCoins->text = std::to_string(price - held);
  totalCoins->text = std::to_string(held);
  if (title) title->text = isUpgrade ? "NOT ENOUGH CASH" : "NOT ENOUGH GOLD";
  for (auto& icon : currencyIcons)
    if (icon) icon->sprite = isUpgrade ? cashSprite : goldSprite;
}
