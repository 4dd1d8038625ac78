/*
 * Both dialogs stop the action when they are enabled, by slowing the clock and setting the master
 * volume to 0. A dialog that closes back into play deactivates its own object first and then calls
 * resumeTheAction, which does nothing while another dialog is still up. Continue and Retry leave
 * through a scene load instead and set the time scale themselves. The revive dialog ends either in
 * a rewarded ad or in the HUD's game over without a revive.
 */
#include "game/play/pause_menu_manager.h"

#include "game/ads/ads_manager.h"
#include "game/analytics/engine_analytics_script.h"
#include "game/menus/back_keys.h"
#include "game/menus/hub_flags.h"
#include "game/play/game_over_menu_manager.h"
#include "game/play/hud_menu_manager.h"
#include "game/state/player_data_controller.h"

// With the sound switched off in the profile, or with no profile controller, the volume stays at
// whatever stopTheAction left, which is 0.
void restoreSound(kv::Engine& engine) {
  if (PlayerDataController::Instance && PlayerDataController::Instance->playerData.isSoundOn)
    engine.audio().masterVolume = 1;
}

bool actionStoppedByDialog(kv::Engine& engine) {
  const BackController* back = engine.findObjectOfType<BackController>();
  return engine.findObjectOfType<PauseMenuManager>() || engine.findObjectOfType<ReviveMenuManager>() ||
         (back && back->asking());
}

void resumeTheAction(kv::Engine& engine) {
  if (actionStoppedByDialog(engine)) return;
  engine.time().timeScale = 1;
  restoreSound(engine);
}

namespace {
void stopTheAction(kv::Engine& engine) {
  engine.time().timeScale = kDialogTimeScale;
  engine.audio().masterVolume = 0;
}

void sendEvent(const std::string& name) {
  if (EngineAnalyticsScript::instance) EngineAnalyticsScript::instance->AddEngineEvent(name, {});
}

void showLoading() {
  if (HudMenuManager::instance && HudMenuManager::instance->loading) HudMenuManager::instance->loading->SetActive(true);
}

void showInterstitial() {
  if (AdsManager::instance) {
    AdsManager::instance->ShowPlacementAd();
    AdsManager::instance->RemoveBanner();
  }
}
}  // namespace

// ---- pause menu ----

PauseMenuManager::PauseMenuManager() {
  expose("Resume", &PauseMenuManager::Resume);
  expose("Continue", &PauseMenuManager::Continue);
  expose("Retry", &PauseMenuManager::Retry);
  expose("showAd", &PauseMenuManager::showAd);
}

void PauseMenuManager::OnEnable() {
  stopTheAction(engine());
  if (AdsManager::instance) {
    AdsManager::instance->RemoveBanner();
    AdsManager::instance->ShowPlacementAd();
  }
}

void PauseMenuManager::Resume() {
  // Deactivated before resumeTheAction, whose search for an open pause menu would otherwise find
  // this one and leave the game slowed and muted.
  gameObject().SetActive(false);
  resumeTheAction(engine());
  sendEvent("PauseResume");
  if (AdsManager::instance) AdsManager::instance->RequestBanner();
}

void PauseMenuManager::Continue() {
  showLoading();
  // Set directly, because this menu is still up and resumeTheAction would return without doing
  // anything. Without it the next scene would start at the dialog's time scale of 0.001.
  engine().time().timeScale = 1;
  MainMenuManagerFlags::isGoToGrage = false;
  engine().loadScene("UIScene");
  restoreSound(engine());
  showInterstitial();
  sendEvent("PauseExit");
}

void PauseMenuManager::Retry() {
  showLoading();
  engine().time().timeScale = 1;
  restoreSound(engine());
  loadEnvironmentScene(engine());
  showInterstitial();
  sendEvent("PauseRetry");
}

void PauseMenuManager::showAd() { showInterstitial(); }

// ---- revive dialog ----

ReviveMenuManager::ReviveMenuManager() {
  expose("YesRevive", &ReviveMenuManager::YesRevive);
  expose("NoRevive", &ReviveMenuManager::NoRevive);
}

void ReviveMenuManager::OnEnable() { stopTheAction(engine()); }

void ReviveMenuManager::NoRevive() {
  gameObject().SetActive(false);
  resumeTheAction(engine());
  if (HudMenuManager::instance) HudMenuManager::instance->GameOverByNoRevive();
}

void ReviveMenuManager::YesRevive() {
  gameObject().SetActive(false);
  resumeTheAction(engine());
  // Both flags are set before the ad is requested, so they already describe a revive, not a level
  // unlock, by the time the ad reports back.
  AdsManager::isRevive = true;
  AdsManager::isUnLockLevel = false;
  // The watched or cancelled ad reports back through the ad policy. When no
  // rewarded ad can be shown now, nothing would ever report back, so the
  // attempt ends here as a declined revive.
  if (AdsManager::instance && AdsManager::instance->isAdReady()) {
    AdsManager::instance->ShowRewardedAdd();
    return;
  }
  engine().log().info("Revive: no rewarded ad can be shown; the attempt ends");
  // Takes back the flag set above, so no revive stays marked as under way once the attempt has
  // ended.
  AdsManager::isRevive = false;
  if (HudMenuManager::instance) HudMenuManager::instance->GameOverByNoRevive();
}
