// The real ad policy's decisions that need no screen: the outcome table's
// precedence and its do-nothing rows, and the two ad-free switches consulted
// alike.
#include <gtest/gtest.h>

#include "tests/game/ads/ads_world.h"

namespace {

TEST(AdsManagerPolicy, OutcomeTablePrecedenceAndItsQuietRows) {
  struct Case {
    bool success, unlock, revive;
    bool unlockAfter, reviveAfter;
  } cases[] = {
      {true, true, true, false, true},    // a pending unlock goes first; the revive flag stays
      {false, true, false, true, false},  // a cancelled unlock stays pending
      {false, false, false, false, false},
      {false, true, true, true, false},   // a cancelled revive clears its flag
  };
  for (const auto& c : cases) {
    adstest::AdsWorld::Options o;
    o.recordingPolicy = false;
    adstest::AdsWorld world(o);
    world.boot(0.1);
    AdsManager::isUnLockLevel = c.unlock;
    AdsManager::isRevive = c.revive;
    world.policy->admobRewardedAdCallBack(c.success);  // no grid, HUD or hub alive: flags only
    EXPECT_EQ(AdsManager::isUnLockLevel, c.unlockAfter) << c.success << c.unlock << c.revive;
    EXPECT_EQ(AdsManager::isRevive, c.reviveAfter) << c.success << c.unlock << c.revive;
  }
}

TEST(AdsManagerPolicy, EitherAdFreeSwitchHoldsBackEveryPlacement) {
  for (int which : {0, 1, 2}) {
    adstest::AdsWorld::Options o;
    o.recordingPolicy = false;
    adstest::AdsWorld world(o);
    world.boot();
    world.store->playerData.isNotFirstTime = true;
    if (which == 1) world.policy->removeAds = true;
    if (which == 2) world.store->playerData.isRemoveAds = true;
    const bool free = which != 0;
    world.listener->HideBannerAd();
    world.policy->RequestBanner();
    EXPECT_EQ(world.listener->bannerView->IsVisible(), !free) << which;
    EXPECT_EQ(world.policy->isGamePlayAdReadyToShow(), !free) << which << ": no advertisement cover";
    EXPECT_EQ(world.policy->isMenuAdReadyToShow(), !free) << which;
    world.policy->ShowPlacementAd();
    EXPECT_EQ(world.sdk.isShowing(), !free) << which;
  }
}

}  // namespace
