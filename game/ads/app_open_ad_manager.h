#pragma once
// The app-open ad: at most one loaded ad, usable for four hours after it
// loaded (counted on the engine's monotonic real-time clock, so a change of
// the device's clock cannot stretch or cut it), shown when the application
// returns to the foreground and once at boot, and loaded afresh after each
// showing. Every SDK notice is handed to the main thread.
#include <memory>
#include <optional>
#include <string>

#include "adsdk/ads.h"
#include "engine/core/engine.h"

class AppOpenAdManager : public kv::Component {
 public:
  static constexpr double APPOPEN_TIMEOUT = 4 * 3600.0;  // seconds
  // Load time plus APPOPEN_TIMEOUT on the monotonic clock (seconds).
  double appOpenExpireTime = 0;
  std::shared_ptr<adsdk::AppOpenAd> appOpenAd;
  static inline kv::Ref<AppOpenAdManager> instance;
  std::string gp_AppOpenId;
  std::string adUnitId = "unused";

  AppOpenAdManager();
  void Awake() override;
  void OnDestroy() override;

  void RequestAndLoadAppOpenAd();
  bool IsAdAvailable() const;
  void ShowAppOpenAd();
  void DestroyAppOpenAd();
  adsdk::AdRequest CreateAdRequest() const { return adsdk::AdRequest::Builder().Build(); }
  void OnAppStateChanged(adsdk::AppState state);
  void HandleAppOpenAdDidDismissFullScreenContent();
  void HandleAppOpenAdFailedToPresentFullScreenContent(const adsdk::AdError& error);
  void HandleAppOpenAdDidPresentFullScreenContent();
  void HandleAppOpenAdDidRecordImpression();
  void PrintStatus(const std::string& message);

  // The load's answer (main thread).
  void OnAppOpenAdLoaded(std::shared_ptr<adsdk::AppOpenAd> ad, std::optional<adsdk::AdError> error);
  // The monotonic clock the expiry counts on: the engine's real time.
  double now() const;

 private:
  int appStateToken_ = 0;
};
