/*
 * Declares the component that other ad code can address through one static instance and a set of
 * static hooks. ShowAd and LoadAd are the virtual points: ChangeState goes through ShowAd, so an
 * override in a subclass receives the ad type chosen for the current state. The hooks belong to
 * the process and not to an object, so handlers may subscribe before an AdController exists and
 * stay subscribed after it is gone.
 */
#pragma once
// The ad kit's network-neutral facade. No ad network is attached to it: its
// load, show and hide operations do nothing and its availability queries
// answer false; nothing in the game is wired to them. What it does for the
// running game happens when its object is created: the screen never sleeps,
// a review-prompt component sits beside it, and the object survives scene
// loads. The reward decision and the reward routines hand their work to the
// main thread and report to the ad policy.
#include <cstdint>
#include <string>

#include "engine/core/engine.h"
#include "game/ads/ad_constants.h"
#include "game/ads/ad_hook.h"

// Its one public operation starts a routine that waits a tenth of a second of real time and then
// ends.
class InappReviewManager : public kv::Component {
 public:
  InappReviewManager();
  void showRateMenu();

 private:
  kv::Routine requireRate();
};

// The eighteen hooks' own types.
using bannerLoadingFailed = AdHook<struct bannerLoadingFailedTag>;
using bannerLoadingSuccessful = AdHook<struct bannerLoadingSuccessfulTag>;
using adaptiveBannerLoadingFailed = AdHook<struct adaptiveBannerLoadingFailedTag>;
using adaptiveBannerLoadingSuccessful = AdHook<struct adaptiveBannerLoadingSuccessfulTag>;
using nativeBannerLoadingFailed = AdHook<struct nativeBannerLoadingFailedTag>;
using nativeBannerShow = AdHook<struct nativeBannerShowTag>;
using rewardedVideoWatched = AdHook<struct rewardedVideoWatchedTag>;
using reviewDialog = AdHook<struct reviewDialogTag>;
using NoRewardedAd = AdHook<struct NoRewardedAdTag>;
using cancelRewardedAd = AdHook<struct cancelRewardedAdTag>;
using rewardedAdLoad = AdHook<struct rewardedAdLoadTag>;
using rewardedAdLoadFailed = AdHook<struct rewardedAdLoadFailedTag>;
using rewardedAdShowing = AdHook<struct rewardedAdShowingTag>;
using rewardedAdShowingFailed = AdHook<struct rewardedAdShowingFailedTag>;
using rewardedInterstitialAdLoad = AdHook<struct rewardedInterstitialAdLoadTag>;
using rewardedInterstitialAdLoadFailed = AdHook<struct rewardedInterstitialAdLoadFailedTag>;
using rewardedInterstitialAdShowing = AdHook<struct rewardedInterstitialAdShowingTag>;
using rewardedInterstitialAdShowingFailed = AdHook<struct rewardedInterstitialAdShowingFailedTag>;

class AdController : public kv::Component {
 public:
  // ChangeState picks STATIC, INTERSTITIAL or REWARDED_INTERSTITIAL; the other two values do not
  // come from it.
  enum class AdType : std::int32_t { STATIC = 0, INTERSTITIAL = 1, REWARDED = 2, REWARDED_INTERSTITIAL = 3, NO_AD = 4 };
  enum class BannerAdTypes : std::int32_t { BANNER = 0, ADAPTIVE = 1, NATIVE = 2 };

  std::string MaxSdkKey = "ENTER_MAX_SDK_KEY_HERE";
  std::string StaticAdUnitId = "ENTER_INTERSTITIAL_AD_UNIT_ID_HERE";
  std::string InterstitialAdUnitId = "ENTER_INTERSTITIAL_AD_UNIT_ID_HERE";
  std::string RewardedAdUnitId = "ENTER_REWARD_AD_UNIT_ID_HERE";
  std::string RewardedInterstitialAdUnitId = "ENTER_REWARD_INTER_AD_UNIT_ID_HERE";
  std::string BannerAdUnitId = "ENTER_BANNER_AD_UNIT_ID_HERE";
  bool isSmartBanner = false;
  std::string AdaptiveBannerAdUnitId = "ENTER_ADAPTIVE_BANNER_AD_UNIT_ID_HERE";
  std::string nativeAdUnityId = "ENTER_MREC_AD_UNIT_ID_HERE";
  // Read by ChangeState for OnBecomeActive: while false, that state shows nothing.
  bool showAdsOnBecomeActive = false;
  bool showAppOpenAdOnInitialize = false;
  bool showBannerBackground = false;
  // Read once, in Start; a change made after Start has no effect on whether the object survives a
  // scene load.
  bool dontDestroyOnLoad = true;

  // Set in Awake by an object whose isInstanced is true. If several such objects wake, the last
  // one is kept here.
  static inline kv::Ref<AdController> instance;
  // Has to be true before Awake, which destroys the object otherwise. Start tests it again and
  // leaves early for an object that is on its way out.
  bool isInstanced = false;

  // Each hook has its own tag type, so passing one where another is expected does not compile,
  // although they all behave alike. This class raises four of them itself: the review dialog, the
  // given reward, the cancelled reward and the missing rewarded video.
  static inline bannerLoadingFailed bannerLoadingFailedMethod;
  static inline bannerLoadingSuccessful bannerLoadingSuccessfulMethod;
  static inline adaptiveBannerLoadingFailed adaptiveBannerLoadingFailedMethod;
  static inline adaptiveBannerLoadingSuccessful adaptiveBannerLoadingSuccessfulMethod;
  static inline nativeBannerLoadingFailed nativeBannerLoadingFailedMethod;
  static inline nativeBannerShow nativeBannerShowMethod;
  // Raised by GaveReward, after AdsManager has been told of the success.
  static inline rewardedVideoWatched gaveRewardMethod;
  static inline reviewDialog reviewDialogMethod;
  static inline NoRewardedAd noRewardedVideoMethod;
  // Raised by CancelReward, the counterpart for an ad that was not watched to the end.
  static inline cancelRewardedAd cancelRewardedAdMethod;
  static inline rewardedAdLoad rewardedAdLoadMethod;
  static inline rewardedAdLoadFailed rewardedAdLoadFailedMethod;
  static inline rewardedAdShowing rewardedAdShowingMethod;
  static inline rewardedAdShowingFailed rewardedAdShowingFailedMethod;
  static inline rewardedInterstitialAdLoad rewardedInterstitialAdLoadMethod;
  static inline rewardedInterstitialAdLoadFailed rewardedInterstitialAdLoadFailedMethod;
  static inline rewardedInterstitialAdShowing rewardedInterstitialAdShowingMethod;
  static inline rewardedInterstitialAdShowingFailed rewardedInterstitialAdShowingFailedMethod;

  // Filled by Start, with the component found on the same object or with one it adds. It is not
  // set during Awake.
  kv::Ref<InappReviewManager> iapInstance;

  AdController();
  void Awake() override;
  void Start() override;

  // Takes no argument: the caller sets AdConstants::currentState first, and this method maps it to
  // an ad type. States without an ad, such as OnMoreGames, fall through to nothing.
  void ChangeState();
  // The facade's network operations: no network is attached.
  virtual void ShowAd(AdType type) { (void)type; }
  // Virtual like ShowAd, but ChangeState does not call it.
  virtual void LoadAd(AdType type) { (void)type; }
  void ShowBannerAd(BannerAdTypes type, bool IsFirstCall) { (void)type, (void)IsFirstCall; }
  // The three short forms pass their banner type on with IsFirstCall false.
  void ShowBannerAd() { ShowBannerAd(BannerAdTypes::BANNER, false); }
  void ShowAdaptiveBannerAd() { ShowBannerAd(BannerAdTypes::ADAPTIVE, false); }
  void showNativeBannerAd() { ShowBannerAd(BannerAdTypes::NATIVE, false); }
  void HideBannerAd(BannerAdTypes type) { (void)type; }
  void DestroyBannerAd(BannerAdTypes type) { (void)type; }
  void SetBannerPosition(bool isGamePlay) { (void)isGamePlay; }
  void HideBannerAd() {}
  void HideAdaptiveBannerAd() {}
  void hideNativeBannerAd() {}
  void ShowBanner() {}
  void HideBanner() {}
  void ToggleBannerVisibility() {}
  void ShowAdaptiveBanner() {}
  void HideAdaptiveBanner() {}
  void ToggleAdaptiveBannerVisibility() {}
  void ShowMRec() {}
  void HideMRec() {}
  void ToggleMRecVisibility() {}
  void LoadStatic() {}
  void ShowStatic() {}
  void LoadInterstitial() {}
  void ShowInterstitial() {}
  void LoadRewardedAd() {}
  void ShowRewardedAd() {}
  void LoadRewardedInterstitialAd() {}
  void ShowRewardedInterstitialAd() {}
  // The four availability queries are constant, so a caller that asks before showing takes its
  // no-ad path.
  bool IsStaticAdloaded() const { return false; }
  bool IsInterstitialLoaded() const { return false; }
  bool IsRewardedAdAvailable() const { return false; }
  bool IsRewardedInterstitialAdAvailable() const { return false; }
  void BannerAdLoadingSuccessful() {}
  void BannerLoadingFailed() {}
  void AdaptiveBannerAdLoadingSuccessful() {}
  void AdaptiveBannerLoadingFailed() {}
  void NativeBannerLoadingFailed() {}
  void NativeBannerLoadSuccessful() {}
  void RewardedInterstitialAdLoaded() {}
  void RewardedInterstitialAdLoadFailed() {}
  void RewardedInterstitialAdShowing() {}
  void RewardedInterstitialAdShowingFailed() {}
  void RewardedAdLoaded() {}
  void RewardedAdLoadFailed() {}
  void RewardedAdShowing() {}
  void RewardedAdShowingFailed() {}

  void ShowAdIfReady();
  // The argument has no influence; the stored rate gate alone decides whether the review hook is
  // raised.
  void PromptRateMenu(bool ratePopUp);
  kv::Routine showingIOSRate(bool ratePopUp);
  // Any thread: reads and clears sawRewarded in one step, then hands the
  // matching reward routine to the main thread.
  void DecideForReward();
  // Both reward routines do their work before the first suspension, then wait one frame. They
  // touch AdsManager and run hook handlers, so they belong on the main thread; other threads go
  // through DecideForReward.
  kv::Routine GaveReward();
  kv::Routine CancelReward();
  void NoAdAvailable();

 private:
  std::function<void(bool)> decide_;  // made on the main thread; callable from any
  // Advanced by OnPause alone. Counts 0, 1, 2 give an interstitial, a static ad, an interstitial.
  // It belongs to the object, so a new AdController starts with the interstitial again.
  int staticAdCount = 0;
  bool isBannerShowing = false, isMRecShowing = false, isLoadedAppOpen = false;
  int interstitialRetryAttempt = 0, rewardedRetryAttempt = 0, rewardedInterstitialRetryAttempt = 0;
};
