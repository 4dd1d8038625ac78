/*
 * Switches between the two steps of the prompt and records the answer in the player's profile.
 * Opening the store page and refusing for good both set isRateUSDone, while closeRateUs only hides
 * the prompt and leaves that flag alone.
 */
#include "game/play/rate_ui_menu_manager.h"

#include "engine/services/platform.h"
#include "engine/services/services.h"
#include "game/state/mconstants.h"
#include "game/state/player_data_controller.h"

RateUIMenuManager::RateUIMenuManager() {
  expose("enjoyingGame", &RateUIMenuManager::enjoyingGame);
  expose("closeRateUs", &RateUIMenuManager::closeRateUs);
  expose("RateUSURL", &RateUIMenuManager::RateUSURL);
  expose("NeverShoRateUS", &RateUIMenuManager::NeverShoRateUS);
}

void RateUIMenuManager::OnEnable() {
  // The object is reused, so a prompt closed at its second step must be put back to the first.
  if (UI1) UI1->SetActive(true);
  if (UI2) UI2->SetActive(false);
}

void RateUIMenuManager::enjoyingGame() {
  if (UI1) UI1->SetActive(false);
  if (UI2) UI2->SetActive(true);
}

void RateUIMenuManager::closeRateUs() { gameObject().SetActive(false); }

void RateUIMenuManager::RateUSURL() {
  gameObject().SetActive(false);
  engine().services().platform->openURL(MConstants::RATE_US);
  if (PlayerDataController::Instance) PlayerDataController::Instance->playerData.isRateUSDone = true;
}

void RateUIMenuManager::NeverShoRateUS() {
  gameObject().SetActive(false);
  if (PlayerDataController::Instance) PlayerDataController::Instance->playerData.isRateUSDone = true;
}
