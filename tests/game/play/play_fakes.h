/*
 * Replaces the ad policy and the analytics sender with versions that do no outside work. Each
 * registers itself as the shared instance on Awake, so game code reaches it by its usual route.
 * Tests set the ready flags to steer the game and then read the counters or recorded events.
 */
#pragma once
// Stand-ins for the ad policy and the analytics sender in level tests.
#include <map>
#include <string>
#include <vector>

#include "game/ads/ads_manager.h"
#include "game/analytics/engine_analytics_script.h"

namespace play_test {

// An ad policy whose answers a test sets and whose calls it counts.
class FakeAds : public AdsManager {
 public:
  bool rewardedReady = false;    // isAdReady()
  bool interstitialReady = false;  // isGamePlayAdReadyToShow()
  int bannerRequests = 0, bannerRemovals = 0, placementAds = 0, rewardedShows = 0, interstitialRequests = 0;

  void Awake() override { instance = this; }
  void RequestBanner() override { ++bannerRequests; }
  void RemoveBanner() override { ++bannerRemovals; }
  void ShowHideNativeAd(bool) override {}
  void setPosition(bool) override {}
  void RequestInterstitial() override { ++interstitialRequests; }
  bool isMenuAdReadyToShow() override { return false; }
  void showChartBoostInterstial() override {}
  bool isGamePlayAdReadyToShow() override { return interstitialReady; }
  void ShowPlacementAd() override { ++placementAds; }
  void ShowPauseUnityAd() override {}
  bool ShowPlacementAdForReset() override { return false; }
  void showAdmob() override {}
  bool isAdReady() override { return rewardedReady; }
  // Only counts; no reward follows until a test calls Revive() on the HUD.
  void ShowRewardedAdd() override { ++rewardedShows; }
  void NoRewardedAdAvailable() override {}
  void admobRewardedAdCallBack(bool) override {}
};

struct SentEvent {
  std::string name;
  std::map<std::string, std::string> params;
};

class RecordingAnalytics : public EngineAnalyticsScript {
 public:
  std::vector<SentEvent> sent;
  void Awake() override { instance = this; }
  void AddEngineEvent(const std::string& name, const std::map<std::string, std::string>& parameters) override {
    sent.push_back({name, parameters});
  }
  // Keeps sending order and repeats, so back() is the latest event. The list is empty before the
  // first one.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (auto& e : sent) out.push_back(e.name);
    return out;
  }
  // Returns the first match, or null if there is none. The pointer goes into the vector, so a
  // later event can invalidate it.
  const SentEvent* find(const std::string& name) const {
    for (auto& e : sent)
      if (e.name == name) return &e;
    return nullptr;
  }
};

}  // namespace play_test
