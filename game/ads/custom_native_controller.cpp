/*
 * Swaps ads as the panel is enabled and disabled. OnEnable chooses between native ad and
 * placeholder once, so a native ad that finishes loading later is not picked up here until the
 * next enable.
 */
#include "game/ads/custom_native_controller.h"

#include "game/ads/ads_manager.h"
#include "game/state/mconstants.h"
#include "game/state/player_data_controller.h"

void CustomNativeController::OnEnable() {
  if (AdsManager::instance) AdsManager::instance->RemoveBanner();
  if (AdsManager::instance && MConstants::ISNATIVE_AD_LOADED) {
    AdsManager::instance->ShowHideNativeAd(true);
    if (CustomNativeAd) CustomNativeAd->SetActive(false);
    return;
  }
  // Without a player data controller the player counts as not having removed ads, so the
  // placeholder shows.
  const bool removeAds = PlayerDataController::Instance && PlayerDataController::Instance->playerData.isRemoveAds;
  if (CustomNativeAd) CustomNativeAd->SetActive(!removeAds);
}

void CustomNativeController::OnDisable() {
  if (!AdsManager::instance) return;
  AdsManager::instance->ShowHideNativeAd(false);
  AdsManager::instance->RequestBanner();
}
