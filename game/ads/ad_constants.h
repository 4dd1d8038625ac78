#pragma once
// The ad kit's process-wide ad state: the facade's trigger states, the flags
// several ad components share, and the four yes/no gates kept in the
// preference store (an absent key reads 1; a gate is open only at exactly 1).
#include <atomic>
#include <cstdint>
#include <string>

namespace kv {
class PreferenceStore;
class Platform;
}  // namespace kv

struct AdConstants {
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
  // Watched to the end; read and cleared by AdController::DecideForReward,
  // which any thread may call, so it is atomic.
  static inline std::atomic<bool> sawRewarded{false};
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

  static constexpr const char* ADS_KEY = "ADS_KEY";
  static constexpr const char* RATE_KEY = "RATE_KEY";
  static constexpr const char* CP_MENU_KEY = "CP_Menu";
  static constexpr const char* USER_CONSENT_KEY = "userConsent";

  static bool shouldDisplayAds(const kv::PreferenceStore& prefs);
  static void disableAds(kv::PreferenceStore& prefs);
  static bool shouldDisplayRateMenu(const kv::PreferenceStore& prefs);
  static void userHasRatedApp(kv::PreferenceStore& prefs);
  static bool shouldDisplayCPMenu(const kv::PreferenceStore& prefs);
  static void userHasClickedCrossPromo(kv::PreferenceStore& prefs);
  static bool userConsentFunc(const kv::PreferenceStore& prefs);
  // Whether the platform lists an installed package of that name.
  static bool checkPackageAppIsPresent(const kv::Platform& platform, const std::string& package);

  // Back to the values of a fresh application run (tests start from here).
  static void ResetForNewRun();
};
