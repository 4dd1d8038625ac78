#pragma once
// Process-wide ad state shared by the ad kit, the ad network layer and the
// low-end device check. Plain statics, main thread only.
#include <cstdint>
#include <string>

class AdConstants {
 public:
  enum class States : std::int32_t {
    OnGameOver = 0,
    OnPlaying = 1,
    OnBecomeActive = 2,
    OnPause = 3,
    OnMainMenu = 4,
    OnMoreGames = 5,
    OnHalfSummaryMenu = 6,
    Default = 7,
    OnRewarded = 8,
    InternetCheck = 9,
    OnRewardedInterstitial = 10,
  };

  static inline States currentState = States::OnGameOver;
  static inline std::string packageName;
  static inline std::int32_t adAfterPlay = 0;
  static inline bool sawRewarded = false;
  static inline bool isfirstTime = true;
  static inline bool isLowEndDevice = false;
  // Set once by the low-end device check and never cleared: no video
  // interstitials and no rewarded ads are requested while it is true.
  static inline bool limitAds = false;
  static inline bool showAd = false;
  static inline bool showBannerAd = false;
  static inline bool isRewardedAd = false;
  static inline bool sawRewardedAd = false;
  static inline bool IsAdWasShowing = false;
  static inline bool sawCompleteRewardedAd = false;
  static inline std::int32_t adSwitch = 1;
  static inline std::int32_t shouldBannerShowInMatch = 1;
  static inline bool isUiOverNgui = false;
  static inline bool shouldShowRateMenu = true;
};
