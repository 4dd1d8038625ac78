#include "game/menus/free_gold_popup.h"

#include "game/menus/rewarded_ad.h"

FreeGoldPopup::FreeGoldPopup() { expose("WatchAd", &FreeGoldPopup::WatchAd); }

void FreeGoldPopup::WatchAd() {
  AdsManager::isUnLockLevel = false;  // the reward is gold, not a level
  showRewardedAdOrNoVideo();
}
