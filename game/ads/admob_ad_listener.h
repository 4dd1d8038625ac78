#pragma once
// The one component that talks to the ads SDK for the banner, the native
// (medium-rectangle) banner, the static and video interstitials and the
// rewarded ad: it creates and loads the SDK's ad objects, shows them when the
// ad policy asks, requests a fresh ad after one was shown, places and hides
// the banner backdrops, reports each full-screen showing to analytics and
// turns the rewarded ad's notices into exactly one reward outcome per showing.
//
// Every SDK notice arrives on the SDK's thread and is handed to the main
// thread first; all of this component's work runs there.
#include <deque>
#include <memory>
#include <string>

#include "adsdk/ads.h"
#include "engine/core/engine.h"

class AdmobAdListener : public kv::Component {
 public:

  bool showBannerOnAwake = true;
  bool rewardBasedEventHandlersSet = false;
  std::string admobAppId;
  std::string admobBanner, admobStatic, admobInterstitial, admobRewarded, admobNativeBanner;
  std::string gp_admobAppId, gp_admobBanner, gp_admobStatic, gp_admobInterstitial, gp_admobRewarded,
      gb_admobNativeBanner;
  std::string ios_admobAppId, ios_admobBanner, ios_admobStatic, ios_admobInterstitial, ios_admobRewarded,
      ios_admobNativeBanner;
  adsdk::AdRequest request;
  std::shared_ptr<adsdk::BannerView> bannerView;
  std::shared_ptr<adsdk::BannerView> nativeBannerView;
  std::shared_ptr<adsdk::InterstitialAd> interstitialStatic;
  std::shared_ptr<adsdk::InterstitialAd> interstitialVideo;
  std::shared_ptr<adsdk::RewardedAd> rewardBasedVideo;
  adsdk::AdPosition bannerPosition = adsdk::AdPosition::Top;
  adsdk::AdPosition nativeBannerPosition = adsdk::AdPosition::Top;
  bool isSmartBanner = false;
  adsdk::AdSize adSize = adsdk::AdSize::Banner();
  bool userCompletedRewardedVideo = false;
  bool isAdmobRewardedAdLoaded = false;
  bool loadRewardedAd = true;
  bool staticAdOpened = false;
  bool adViewed = false;
  bool videoAdOpened = false;
  static inline kv::Ref<AdmobAdListener> instance;
  // A close without a reward waits this long (real time) for a late reward
  // notice before it counts as a cancellation.
  double lateRewardGraceSeconds = 1.0;

  AdmobAdListener();
  void Awake() override;

  void loadAds();
  void ShowBannerAd();
  void HideBannerAd();
  void setPosition(bool isGamePlay);
  void ShowNativeBannerAd();
  void HideNativeBannerAd();
  void ShowStaticAd();
  void ShowVideoAd();
  bool IsVideoAdAvailAble() const;
  bool IsStaticAdAvailAble() const;
  void ShowRewardedAd();
  bool isRewardedReady() const;
  void RequestIntertialVideoAd();
  void SetFalse();
  void RequestBannerAd();
  void RequestNativeBannerAd();

  kv::Routine LoadAdsNow();
  kv::Routine RequestStaticAd();
  kv::Routine RequestVideoAd();
  kv::Routine RequestAdmobRewardedAd();
  kv::Routine GaveReward(int showing);
  kv::Routine ClosedReward();

  // Notice handlers (run on the main thread).
  void Banner_OnAdLoaded();
  void Banner_OnAdFailedToLoad(const adsdk::AdError& error);
  void Banner_OnAdOpening();
  void Banner_onAdClosed();
  void NativeBanner_OnAdLoaded();
  void NativeBanner_OnAdFailedToLoad(const adsdk::AdError& error);
  void HandleNativeBannerOpen();
  void NativeBanner_OnAdClosed();
  void Interstitial_OnAdLoaded(bool isStatic);
  void Interstitial_OnAdFailedToLoad(bool isStatic, const adsdk::AdError& error);
  void Interstitial_OnAdClosed();
  void Interstitial_OnAdFailedToShow(bool isStatic, const adsdk::AdError& error);
  void HandleInterstitialStaticOpen();
  void HandleInterstitialVideoOpen();
  void HandleRewardBasedVideoLoaded();
  void HandleRewardBasedVideoFailedToLoad(const adsdk::AdError& error);
  void HandleRewardBasedVideoOpened();
  void HandleRewardBasedVideoRewarded(const adsdk::Reward& reward);
  void HandleRewardBasedVideoClosed();
  void HandleRewardBasedVideoFailedToShow(const adsdk::AdError& error);
  void HandleRewardBasedVideoStarted() {}

  // What the layer has done this run (the runners report it).
  struct Shown {
    int statics = 0, videos = 0, rewarded = 0;
  };
  const Shown& shown() const { return shown_; }
  // A load of that slot is in flight (no second request goes out meanwhile).
  bool staticPending() const { return staticPending_; }
  bool videoPending() const { return videoPending_; }
  bool rewardedPending() const { return rewardedPending_; }

 private:
  adsdk::MobileAds& sdk();
  bool internetAvailable() const;
  void requestOnMainThread(kv::Routine (AdmobAdListener::*routine)());
  void scheduleSetFalse();
  void reportShowing(const std::string& adType);
  void placeBannerBackdrop();

  bool staticPending_ = false, videoPending_ = false, rewardedPending_ = false;
  bool bannerFailed_ = false, nativeFailed_ = false;
  // Rewarded showings whose outcome is not yet decided or whose close has
  // not come, oldest first. Each has its own outcome: a reward notice names
  // its showing, and a close without a reward cancels only its own showing.
  struct RewardedShowing {
    int number = 0;
    int scene = 0;  // sceneLoads_ when it began
    bool closed = false;
    bool decided = false;
  };
  // Scenes loaded since this component woke: an outcome is for the attempt
  // or screen its showing began on, so one that comes after a restart or a
  // scene change is dropped.
  int sceneLoads_ = 0;
  std::deque<RewardedShowing> rewardedShowings_;
  RewardedShowing* findShowing(int number);
  RewardedShowing* oldestOpenShowing();
  void decideRewardedOutcome(RewardedShowing& showing, bool success);
  void dropFinishedShowings();
  void requestRewardedIfSpent();
  Shown shown_;
};
