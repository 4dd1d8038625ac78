/*
 * Keeps the vehicle's health and turns the ways an attempt can end into either the revive offer or
 * the result screen. Damage, completion and finish-line endings set the static flags in MConstants
 * and then activate a menu, at once or after a delay; the result screen reads those flags when it
 * is enabled, so they must be set first. Revive undoes a loss by restoring health, timer, flag and
 * car.
 */
#include "game/play/hud_menu_manager.h"

#include <algorithm>

#include "engine/physics/physics.h"
#include "game/ads/ads_manager.h"
#include "game/play/pause_menu_manager.h"
#include "game/play/timer.h"
#include "game/play/vehicle_spawner.h"
#include "game/state/mconstants.h"

HudMenuManager::HudMenuManager() {
  expose("refreshHealth", &HudMenuManager::refreshHealth);
  expose("AddHealth", &HudMenuManager::AddHealth);
  expose("doDamage", &HudMenuManager::doDamage);
  expose("GameOver", &HudMenuManager::GameOver);
  expose("GameOverByNoRevive", &HudMenuManager::GameOverByNoRevive);
  expose("GameComplete", &HudMenuManager::GameComplete);
  expose("GameOverByFinish", &HudMenuManager::GameOverByFinish);
  expose("FreezVehicle", &HudMenuManager::FreezVehicle);
  expose("Revive", &HudMenuManager::Revive);
  expose("WrongWay", &HudMenuManager::WrongWay);
  expose("RightWay", &HudMenuManager::RightWay);
  expose("LapComplete", &HudMenuManager::LapComplete);
  expose("LapCompleteRemove", &HudMenuManager::LapCompleteRemove);
  expose("updatePos", &HudMenuManager::updatePos);
}

void HudMenuManager::Awake() {
  instance = this;
  // These flags are static and survive a scene load, so each level has to clear the last attempt's
  // outcome.
  MConstants::isGameOver = false;
  MConstants::isPlayerWin = false;
  if (MConstants::CurrentGameMode == GAME_MODES::MEGA)
    for (auto& b : buttonsToHide)
      if (b) b->SetActive(false);
  refreshHealth();
}

// However the level is left (the menu and retry controls, the back key, a
// restart), the next scene starts at normal speed with the sound as the
// setting says: a pause or revive dialog up at that moment never closed.
void HudMenuManager::OnDestroy() {
  engine().time().timeScale = 1;
  restoreSound(engine());
}

void HudMenuManager::OnEnable() {
  if (AdsManager::instance) AdsManager::instance->RequestBanner();
}

void HudMenuManager::refreshHealth() {
  if (PlayerHealth) PlayerHealth->setFillAmount(currentHealth / MAX_HEALTH);
}

void HudMenuManager::AddHealth(float health) {
  // Capped at the maximum: a kit worth 30 picked up at 85 health gives 100.
  currentHealth = std::min(currentHealth + health, MAX_HEALTH);
  refreshHealth();
}

void HudMenuManager::doDamage() {
  currentHealth -= Damage;
  refreshHealth();
  // At 20 damage a hit, the fifth hit from full health brings it to 0 and ends the attempt.
  if (currentHealth <= 0) {
    MConstants::isPlayerWin = false;
    GameOver();
  }
}

bool HudMenuManager::reviveOffered() {
  // A playing recording answers first, so its outcome does not depend on whether an advertisement
  // is loaded now.
  if (reviveOffer) return reviveOffer();
  return AdsManager::instance && AdsManager::instance->isAdReady();
}

void HudMenuManager::GameOver() {
  if (!MConstants::isPlayerWin && reviveOffered()) {
    MConstants::isGameOver = true;
    if (reviveMenu) reviveMenu->SetActive(true);
  } else {
    MConstants::isGameOver = true;
    AdsManager::isRevive = false;
    if (gameOverMenu) gameOverMenu->SetActive(true);
  }
}

void HudMenuManager::GameOverByNoRevive() {
  MConstants::isGameOver = true;
  if (gameOverMenu) gameOverMenu->SetActive(true);
}

void HudMenuManager::GameComplete() {
  MConstants::isPlayerWin = true;
  MConstants::isGameOver = true;
  // The car rolls on for a second before it is frozen, and the result follows at four. GameOver
  // then sees isPlayerWin set and skips the revive offer.
  InvokeOnFixedStep("FreezVehicle", 1);
  InvokeOnFixedStep("GameOver", 4);
}

void HudMenuManager::GameOverByFinish() {
  MConstants::isGameOver = true;
  // Goes straight to the result screen, with no revive offered.
  InvokeOnFixedStep("GameOverByNoRevive", 4);
}

void HudMenuManager::FreezVehicle() {
  kv::GameObject* main = engine().findWithTag("PlayerMain");
  if (!main) return;
  // A kinematic body no longer responds to forces, which stops the car where it is.
  if (auto* body = main->GetComponent<kv::Rigidbody>()) body->setIsKinematic(true);
}

void HudMenuManager::Revive() {
  AdsManager::isRevive = false;
  currentHealth = MAX_HEALTH;
  refreshHealth();
  if (Timer::Instance) Timer::Instance->resetTime();
  MConstants::isGameOver = false;
  // Time stays stopped if another dialog still holds it.
  if (!actionStoppedByDialog(engine())) engine().time().timeScale = 1;
  if (VehicleSpawner::instance) VehicleSpawner::instance->ResetCar();
}
