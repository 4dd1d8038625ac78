#pragma once
// The game-facing ad policy as the screens call it. The concrete policy
// (and the ad network layer beneath it) derives from this and publishes
// itself in `instance` when created; while no policy exists in the scene,
// `instance` tests false and callers skip their ad steps.
#include <string>

#include "engine/core/engine.h"

class AdsManager : public kv::Component {
 public:
  static inline std::string Zone_ID = "rewardedVideo";
  static inline int adsCounter = 0;
  static inline int count = 2;
  static inline kv::Ref<AdsManager> instance;
  static inline bool isShowMenuAd = false;
  // Purpose of the rewarded ad now being started.
  static inline bool isUnLockLevel = false;
  static inline bool isRevive = false;

  bool testMode = false;
  bool removeAds = false;

  virtual void RequestBanner() = 0;
  virtual void RemoveBanner() = 0;
  virtual void ShowHideNativeAd(bool isShow) = 0;
  virtual void setPosition(bool isGamePlay) = 0;
  virtual void RequestInterstitial() = 0;
  virtual bool isMenuAdReadyToShow() = 0;
  virtual void showChartBoostInterstial() = 0;
  virtual bool isGamePlayAdReadyToShow() = 0;
  virtual void ShowPlacementAd() = 0;
  virtual void ShowPauseUnityAd() = 0;
  virtual bool ShowPlacementAdForReset() = 0;
  virtual void showAdmob() = 0;
  virtual bool isAdReady() = 0;
  virtual void ShowRewardedAdd() = 0;
  virtual void NoRewardedAdAvailable() = 0;
  virtual void admobRewardedAdCallBack(bool isSucces) = 0;
};
