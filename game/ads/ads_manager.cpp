/*
 * Most requests to show an ad pass adsRemoved() first, then the loaded-state helpers, and end in a
 * call on the listener that network() returns. Hiding a banner skips the ad-free check. A rewarded
 * ad takes a longer path: isUnLockLevel or isRevive marks its purpose beforehand, and
 * admobRewardedAdCallBack later reads that mark to choose the effect. The marks are static, so
 * they outlive any one screen until they are consumed or a scene loads.
 */
#include "game/ads/ads_manager.h"

#include "game/ads/admob_ad_listener.h"
#include "game/menus/level_selection_menu_manager.h"
#include "game/menus/main_menu_manager.h"
#include "game/play/hud_menu_manager.h"
#include "game/state/player_data_controller.h"

AdsManager::AdsManager() {
  expose("RequestBanner", &AdsManager::RequestBanner);
  expose("RemoveBanner", &AdsManager::RemoveBanner);
  expose("ShowHideNativeAd", &AdsManager::ShowHideNativeAd);
  expose("setPosition", &AdsManager::setPosition);
  expose("RequestInterstitial", &AdsManager::RequestInterstitial);
  expose("showChartBoostInterstial", &AdsManager::showChartBoostInterstial);
  expose("ShowPlacementAd", &AdsManager::ShowPlacementAd);
  expose("ShowPauseUnityAd", &AdsManager::ShowPauseUnityAd);
  expose("showAdmob", &AdsManager::showAdmob);
  expose("ShowRewardedAdd", &AdsManager::ShowRewardedAdd);
  expose("NoRewardedAdAvailable", &AdsManager::NoRewardedAdAvailable);
  expose("admobRewardedAdCallBack", &AdsManager::admobRewardedAdCallBack);
}

void AdsManager::Awake() {
  instance = this;
  // A restart or a scene change leaves the attempt or screen a rewarded ad
  // was started for: its purpose goes with it.
  engine().onSceneLoaded([](const std::string&) { isRevive = isUnLockLevel = false; });
}

void AdsManager::Start() { engine().dontDestroyOnLoad(gameObject()); }

AdmobAdListener* AdsManager::network() { return AdmobAdListener::instance.getIfAlive(); }

// With no live PlayerDataController the profile counts as not ad-free, so only removeAds and a
// replay can block ads then.
bool AdsManager::adsRemoved() const {
  if (removeAds || pausedForReplay) return true;
  PlayerDataController* store = PlayerDataController::Instance.getIfAlive();
  return store && store->playerData.isRemoveAds;
}

// True here implies that network() is not null, which is why callers dereference it right after
// this check without testing it again.
bool AdsManager::videoAvailable() const { return network() && network()->IsVideoAdAvailAble(); }
bool AdsManager::staticLoaded() const { return network() && network()->IsStaticAdAvailAble(); }

void AdsManager::RequestBanner() {
  if (!adsRemoved() && network()) network()->ShowBannerAd();
}

void AdsManager::RemoveBanner() {
  if (network()) network()->HideBannerAd();
}

void AdsManager::ShowHideNativeAd(bool isShow) {
  if (!network()) return;
  // With ads removed, even a request to show becomes a hide, so a native banner already on screen
  // is taken down.
  if (!isShow || adsRemoved()) network()->HideNativeBannerAd();
  else network()->ShowNativeBannerAd();
}

void AdsManager::setPosition(bool isGamePlay) {
  if (network()) network()->setPosition(isGamePlay);
}

// This query has a side effect: the first call on a new profile spends the first-time flag, saves
// it and answers false. A second call with a video loaded answers true.
bool AdsManager::isMenuAdReadyToShow() {
  if (adsRemoved()) return false;
  PlayerDataController* store = PlayerDataController::Instance.getIfAlive();
  if (!store) return false;
  if (store->playerData.isNotFirstTime) return videoAvailable();
  // The first visit of the mode screen in a profile's life shows nothing.
  store->playerData.isNotFirstTime = true;
  store->Save();
  return false;
}

void AdsManager::showChartBoostInterstial() {
  if (adsRemoved()) return;
  PlayerDataController* store = PlayerDataController::Instance.getIfAlive();
  if (!store) return;
  // Shares isNotFirstTime with isMenuAdReadyToShow, so whichever runs first uses up the ad-free
  // first visit for both.
  if (!store->playerData.isNotFirstTime) {
    store->playerData.isNotFirstTime = true;
    store->Save();
    return;
  }
  if (videoAvailable()) network()->ShowVideoAd();
}

bool AdsManager::isGamePlayAdReadyToShow() {
  if (adsRemoved()) return false;
  return videoAvailable() || staticLoaded();
}

void AdsManager::ShowPlacementAd() {
  if (adsRemoved() || !network()) return;
  // A loaded video wins over the static ad. The banner is removed afterwards whichever branch ran.
  if (videoAvailable()) network()->ShowVideoAd();
  else network()->ShowStaticAd();
  RemoveBanner();
}

void AdsManager::ShowPauseUnityAd() {
  if (adsRemoved() || !network()) return;
  network()->ShowStaticAd();
  RemoveBanner();
}

bool AdsManager::ShowPlacementAdForReset() {
  if (!staticLoaded()) return false;
  ShowPlacementAd();
  return true;
}

void AdsManager::showAdmob() {
  if (!adsRemoved() && videoAvailable()) network()->ShowVideoAd();
}

// Not while a replay plays: a revive or an unlock is never offered over one.
bool AdsManager::isAdReady() { return !pausedForReplay && network() && network()->isRewardedReady(); }

// Neither this nor isAdReady consults adsRemoved(), so a player who sees no other ads can still
// choose a rewarded one.
void AdsManager::ShowRewardedAdd() {
  if (network() && network()->isAdmobRewardedAdLoaded) network()->ShowRewardedAd();
  else NoRewardedAdAvailable();
}

void AdsManager::NoRewardedAdAvailable() {
  if (MainMenuManager* hub = MainMenuManager::Instance.getIfAlive()) {
    hub->showSubMenu(SubMenuNames::NO_VIDEO_POPUP);
  } else if (isRevive) {
    // In a level there is no popup to open: the revive that cannot be
    // watched is declined, so the attempt reaches its result screen.
    admobRewardedAdCallBack(false);
  }
}

void AdsManager::admobRewardedAdCallBack(bool isSucces) {
  if (isSucces) {
    // Unlock is tested before revive, and the coin popup is what remains when neither mark is set.
    // Each mark is cleared before its action runs, so the same purpose cannot be granted twice.
    if (isUnLockLevel) {
      isUnLockLevel = false;
      if (LevelSelectionMenuManager* levels = LevelSelectionMenuManager::Instance.getIfAlive()) levels->UnlockLevel();
    } else if (isRevive) {
      isRevive = false;
      if (HudMenuManager* hud = HudMenuManager::instance.getIfAlive()) hud->Revive();
    } else if (MainMenuManager* hub = MainMenuManager::Instance.getIfAlive()) {
      hub->showSubMenu(SubMenuNames::CONGRATS_POPUP);
    }
    return;
  }
  // Only a revive needs an answer on failure, because the attempt is waiting on it; a failed
  // unlock or coin ad grants nothing.
  if (isRevive) {
    isRevive = false;
    if (HudMenuManager* hud = HudMenuManager::instance.getIfAlive()) hud->GameOverByNoRevive();
  }
}
