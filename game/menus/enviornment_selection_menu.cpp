/*
 * Decides what a press on an environment button leads to: an out-of-cash popup, an unlock popup or
 * the environment's scene. SelectEnviornMent records the choice in the profile first, and
 * UnlockEnviornment and the price popup read it back from there, so a selection has to come before
 * either. After a purchase the selection is run again and this time loads the scene.
 */
#include "game/menus/enviornment_selection_menu.h"

#include <string>

#include "game/menus/main_menu_manager.h"
#include "game/menus/menu_events.h"
#include "game/menus/out_of_cash_menu.h"
#include "game/state/mconstants.h"
#include "game/state/saturating.h"

bool isEnvironmentLocked(const PlayerDataSerializeable& profile, int id) {
  // Ids count from 1 and the list from 0. An id outside the list makes at() throw, and so does 0,
  // whose index wraps to a huge value.
  const PlayerEnvironment& env = profile.envioronmentList.at(static_cast<std::size_t>(id - 1));
  return env.ID == id && env.isLocked;
}

EnviornmentSelectionMenu::EnviornmentSelectionMenu() {
  expose("SelectEnviornMent", &EnviornmentSelectionMenu::SelectEnviornMent);
  expose("UnlockEnviornment", &EnviornmentSelectionMenu::UnlockEnviornment);
}

void EnviornmentSelectionMenu::SelectEnviornMent(int id) {
  auto profile = currentProfile();
  profile->CurrentEnvironment = id;  // recorded even when the purchase is refused
  if (isEnvironmentLocked(*profile, id)) {
    const PlayerEnvironment& env = profile->envioronmentList.at(static_cast<std::size_t>(id - 1));
    // Gold equal to the price is enough to buy.
    if (profile->PlayerGold < env.UnlockPrice) {
      // These flags are static and keep what an earlier car popup set, so both are cleared for an
      // environment.
      OutOfCashMenu::isCarBuy = false;
      OutOfCashMenu::isUpgrade = false;
      menuManger->showSubMenu(SubMenuNames::OUT_OF_CASH);
    } else {
      menuManger->showSubMenu(SubMenuNames::ENV_UNLOCK_POPUP);
    }
    return;
  }
  const std::string* scene = id == 3 ? &MConstants::Env_3 : id == 2 ? &MConstants::Env_2 : id == 1 ? &MConstants::Env_1 : nullptr;
  if (scene) engine().loadScene(*scene);
  menuManger->showSubMenu(SubMenuNames::LOADING);
  menus::sendEvent("SelectEnviroment", {{"Enviroment", std::to_string(id)}});
}

void EnviornmentSelectionMenu::UnlockEnviornment() {
  auto profile = currentProfile();
  PlayerEnvironment& env = currentEnvironment(*profile);
  subtractSaturating(profile->PlayerGold, env.UnlockPrice);
  // Cleared before SelectEnviornMent runs again below; a lock still set would lead back to a popup
  // instead of the scene.
  env.isLocked = false;
  saveProfile();
  // Redraws the hub's gold figure after the payment.
  menuManger->RefreshData();
  SelectEnviornMent(profile->CurrentEnvironment);
  menus::sendEvent("UnlockEnviroment", {{"Enviroment", std::to_string(profile->CurrentEnvironment)}});
}

void EnvironmentLockController::OnEnable() {
  auto profile = currentProfile();
  const PlayerEnvironment& env = profile->envioronmentList.at(static_cast<std::size_t>(EnvironmentId - 1));
  lockOverLay->SetActive(isEnvironmentLocked(*profile, EnvironmentId));
  priceText->text = std::to_string(env.UnlockPrice);
}

void EnvironmentPopupManager::OnEnable() {
  playerData = currentProfile();
  requiredCoins->text = std::to_string(currentEnvironment(*playerData).UnlockPrice);
}
