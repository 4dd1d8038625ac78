#include "game/menus/out_of_cash_menu.h"

#include <string>

void OutOfCashMenu::OnEnable() {
  playerData = currentProfile();
  auto& p = *playerData;
  const int price = isCarBuy ? selectedCar(p).UnlockPrice : currentEnvironment(p).UnlockPrice;
  requiredCoins->text = std::to_string(price - p.PlayerGold);
  totalCoins->text = std::to_string(p.PlayerGold);
}
