#pragma once
// Starts a rewarded ad through the ad policy. While no policy exists there is
// no ad to show, so the menu scene's no-video popup is opened, as the policy
// does when no ad is loaded.
#include "game/ads/ads_manager.h"
#include "game/menus/main_menu_manager.h"

inline void showRewardedAdOrNoVideo() {
  if (AdsManager::instance)
    AdsManager::instance->ShowRewardedAdd();
  else if (MainMenuManager::Instance)
    MainMenuManager::Instance->showSubMenu(SubMenuNames::NO_VIDEO_POPUP);
}
