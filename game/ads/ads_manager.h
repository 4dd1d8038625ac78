#pragma once
// The game-facing ad policy: the one object screens call to show or hide the
// banners, to show an interstitial at the fixed moments of the game, and to
// start a rewarded ad; and the place where a rewarded ad's outcome becomes
// the game's reward (a level unlock, a revive, or the coin reward popup).
// It decides with the two ad-free switches, the profile's first-time flag
// and the ad network layer's loaded state, and leaves every SDK action to
// the ad network layer. The operations are virtual so a test can stand in.
#include <string>

#include "engine/core/engine.h"

class AdmobAdListener;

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
  // Set while the session plays a recorded attempt back: it is watched, not
  // played, so no ad of any kind shows meanwhile.
  bool pausedForReplay = false;

  AdsManager();
  void Awake() override;
  void Start() override;

  // True when the player sees no ads: the component's removeAds or the
  // profile's isRemoveAds (or a replay playing). Every ad decision consults
  // them alike.
  bool adsRemoved() const;

  virtual void RequestBanner();
  virtual void RemoveBanner();
  virtual void ShowHideNativeAd(bool isShow);
  virtual void setPosition(bool isGamePlay);
  virtual void RequestInterstitial() {}
  virtual bool isMenuAdReadyToShow();
  virtual void showChartBoostInterstial();
  virtual bool isGamePlayAdReadyToShow();
  virtual void ShowPlacementAd();
  virtual void ShowPauseUnityAd();
  virtual bool ShowPlacementAdForReset();
  virtual void showAdmob();
  virtual bool isAdReady();
  virtual void ShowRewardedAdd();
  virtual void NoRewardedAdAvailable();
  virtual void admobRewardedAdCallBack(bool isSucces);

 private:
  static AdmobAdListener* network();
  bool videoAvailable() const;
  bool staticLoaded() const;
};
