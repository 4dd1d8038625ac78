/*
 * Turns the shared trigger state into show calls, raises the ad hooks and carries the reward
 * decision to the main thread. Awake has to run first, because it registers the instance and
 * builds the callback that DecideForReward uses. That callback starts GaveReward or CancelReward,
 * and both tell AdsManager before they raise their hook.
 */
#include "game/ads/ad_controller.h"

#include "engine/core/screen.h"
#include "engine/services/prefs.h"
#include "engine/services/services.h"
#include "game/ads/ads_manager.h"
#include "game/common/main_thread_dispatcher.h"

InappReviewManager::InappReviewManager() { expose("showRateMenu", &InappReviewManager::showRateMenu); }

void InappReviewManager::showRateMenu() { StartCoroutine(requireRate()); }

kv::Routine InappReviewManager::requireRate() { co_await kv::WaitForSecondsRealtime(0.1); }

AdController::AdController() {
  expose("ChangeState", &AdController::ChangeState);
  expose("ShowAdIfReady", &AdController::ShowAdIfReady);
  expose("PromptRateMenu", &AdController::PromptRateMenu);
  expose("DecideForReward", &AdController::DecideForReward);
  expose("NoAdAvailable", &AdController::NoAdAvailable);
}

// isInstanced is false by default and must be set before this runs, or the whole object is
// destroyed.
void AdController::Awake() {
  if (!isInstanced) {
    engine().destroy(gameObject());
    return;
  }
  instance = this;
  decide_ = MainThreadDispatcher::OnMainThread<bool>(*this, [this](bool watched) {
    StartCoroutine(watched ? GaveReward() : CancelReward());
  });
}

void AdController::Start() {
  if (!isInstanced) return;  // going, with its object
  engine().screen().sleepTimeout = kv::SleepTimeout::NeverSleep;
  // Reuses a review component already on the object, so a second one is added in no case.
  iapInstance = gameObject().GetComponent<InappReviewManager>();
  if (!iapInstance) iapInstance = &gameObject().AddComponent<InappReviewManager>();
  if (dontDestroyOnLoad) engine().dontDestroyOnLoad(gameObject());
}

void AdController::ChangeState() {
  using S = AdConstants::States;
  switch (AdConstants::currentState) {
    case S::OnGameOver: ShowAd(AdType::INTERSTITIAL); break;
    case S::OnPlaying:
    case S::OnMainMenu:
    case S::OnHalfSummaryMenu: ShowAd(AdType::STATIC); break;
    case S::OnBecomeActive:
      if (showAdsOnBecomeActive) ShowAd(AdType::STATIC);
      break;
    case S::OnPause:
      // Pauses alternate: the first gives a video interstitial, the second a static one.
      ShowAd(staticAdCount % 2 == 1 ? AdType::STATIC : AdType::INTERSTITIAL);
      ++staticAdCount;
      break;
    case S::OnRewardedInterstitial: ShowAd(AdType::REWARDED_INTERSTITIAL); break;
    case S::OnMoreGames:
    case S::Default:
    case S::OnRewarded:
    case S::InternetCheck: break;
  }
}

// Shows nothing: it clears IsAdWasShowing, and does that just while the ads gate is open.
void AdController::ShowAdIfReady() {
  if (AdConstants::shouldDisplayAds(*engine().services().prefs) && AdConstants::IsAdWasShowing)
    AdConstants::IsAdWasShowing = false;
}

void AdController::PromptRateMenu(bool /*ratePopUp*/) {
  if (AdConstants::shouldDisplayRateMenu(*engine().services().prefs)) reviewDialogMethod.raise();
}

kv::Routine AdController::showingIOSRate(bool /*ratePopUp*/) { co_await kv::NextFrame(); }

// The exchange reads and clears in one atomic step, so when two threads race for one watched ad, a
// single caller gets true.
void AdController::DecideForReward() {
  const bool watched = AdConstants::sawRewarded.exchange(false);
  // Empty until Awake has built it; the flag above is cleared either way.
  if (decide_) decide_(watched);
}

kv::Routine AdController::GaveReward() {
  engine().log().info("-------- Gave Reward --------");
  if (AdsManager::instance) AdsManager::instance->admobRewardedAdCallBack(true);
  // The policy hears the result first, so hook handlers run after AdsManager has dealt with it.
  gaveRewardMethod.raise();
  co_await kv::NextFrame();
}

kv::Routine AdController::CancelReward() {
  engine().log().info("-------- Reward Skipped --------");
  if (AdsManager::instance) AdsManager::instance->admobRewardedAdCallBack(false);
  cancelRewardedAdMethod.raise();
  co_await kv::NextFrame();
}

void AdController::NoAdAvailable() {
  engine().log().info("-------- No Rewarded Ad Available --------");
  noRewardedVideoMethod.raise();
}
