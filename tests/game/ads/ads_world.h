#pragma once
// A world with the ad objects of the boot scene over the SDK stand-in: a
// profile store, an ad policy that records its reward outcomes (or the real
// one), the ad network layer with the SDK start-up and the connectivity
// check on one object, the app-open manager and the backdrops. The SDK
// answers every load after exactly one second unless a test says otherwise.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "adsdk/mobile_ads.h"
#include "content/profile_store_builder.h"
#include "engine/services/services.h"
#include "engine/services/system_info.h"
#include "engine/services/web.h"
#include "game/ads/ad_constants.h"
#include "game/ads/admob_ad_listener.h"
#include "game/ads/ads_manager.h"
#include "game/ads/app_open_ad_manager.h"
#include "game/ads/bg_manager.h"
#include "game/ads/internet_check.h"
#include "game/ads/mediation_initialization.h"
#include "game/analytics/zelk_analysis_manager.h"
#include "game/state/mconstants.h"
#include "tests/support/test_world.h"

namespace adstest {

// The real policy, except that it records the outcomes it is given and
// the no-video calls instead of acting on screens.
class RecordingPolicy : public AdsManager {
 public:
  std::vector<bool> outcomes;
  int noVideo = 0;
  void admobRewardedAdCallBack(bool isSucces) override { outcomes.push_back(isSucces); }
  void NoRewardedAdAvailable() override { ++noVideo; }
};

inline adsdk::SdkConfig fixedNetwork() {
  adsdk::SdkConfig c;
  c.fill = 1;
  c.latencyMin = c.latencyMax = 1;
  c.countdown = 2;
  c.startupLatency = 0.5;
  return c;
}

inline void resetAdStatics() {
  AdConstants::ResetForNewRun();
  MConstants::ResetForNewRun();
  AdsManager::isRevive = AdsManager::isUnLockLevel = false;
}

struct AdsWorldOptions {
  bool recordingPolicy = true;
  bool reachable = true;
  bool removeAds = false;
  bool testMode = false;
  // The connectivity probe's address; unset and offline, probes fail at once.
  std::string probeUrl;
  int probeTimeout = 6;
  adsdk::SdkConfig network = fixedNetwork();
};

class AdsWorld {
 public:
  using Options = AdsWorldOptions;
  kv::test::TestWorld w;
  adsdk::MobileAds& sdk = adsdk::MobileAds::Of(w.engine());
  PlayerDataController* store = nullptr;
  AdsManager* policy = nullptr;
  RecordingPolicy* recorder = nullptr;
  AdmobAdListener* listener = nullptr;
  InternetCheck* check = nullptr;
  MediationInitialization* mediation = nullptr;
  AppOpenAdManager* appOpen = nullptr;
  BgManager* bg = nullptr;
  kv::RectTransform *top = nullptr, *topRight = nullptr, *bottomLeft = nullptr;

  explicit AdsWorld(Options o = {}) {
    resetAdStatics();
    sdk.configure(o.network);
    w->services().systemInfo->setReachability(o.reachable ? kv::NetworkReachability::ReachableViaLocalAreaNetwork
                                                           : kv::NetworkReachability::NotReachable);
    if (!o.reachable && o.probeUrl.empty()) w->services().web->setReachable(false);
    w->registerScene("Boot", [this, o](kv::Engine& e) {
      store = &content::buildProfileStore(e);
      kv::Engine::ConstructionScope scope(e);
      e.createObject("ZelkAnalysisManager").AddComponent<ZelkAnalysisManager>();
      auto& p = e.createObject("AdsManager");
      policy = o.recordingPolicy ? &p.AddComponent<RecordingPolicy>() : &p.AddComponent<AdsManager>();
      recorder = dynamic_cast<RecordingPolicy*>(policy);
      policy->removeAds = o.removeAds;
      policy->testMode = o.testMode;
      auto& net = e.createObject("AdmobAdListener");
      listener = &net.AddComponent<AdmobAdListener>();
      listener->gp_admobBanner = "game-banner";
      listener->gp_admobStatic = "game-static";
      listener->gp_admobInterstitial = "game-video";
      listener->gp_admobRewarded = "game-rewarded";
      listener->gb_admobNativeBanner = "game-native";
      listener->nativeBannerPosition = adsdk::AdPosition::BottomLeft;
      mediation = &net.AddComponent<MediationInitialization>();
      check = &net.AddComponent<InternetCheck>();
      if (!o.probeUrl.empty()) check->probeUrl = o.probeUrl;
      check->maxInternetCheckTimer = o.probeTimeout;
      auto& ao = e.createObject("AppOpenAdManager");
      appOpen = &ao.AddComponent<AppOpenAdManager>();
      appOpen->gp_AppOpenId = "game-appopen";
      auto& canvas = e.createObject("Backdrops");
      canvas.AddComponent<kv::Canvas>();
      auto rect = [&](const char* name) {
        auto& go = e.createObject(name, &canvas);
        go.SetActive(false);
        return &go.AddComponent<kv::RectTransform>();
      };
      top = rect("Top");
      topRight = rect("TopRight");
      bottomLeft = rect("BottomLeft");
      bg = &canvas.AddComponent<BgManager>();
      bg->rectTransformTop = top;
      bg->rectTransformTopRight = topRight;
      bg->rectTransformBottomLeftNative = bottomLeft;
    });
    w->registerScene("Other", [](kv::Engine& e) { e.createObject("Nothing"); });
  }

  // Boots and runs until the start-up loads are answered.
  void boot(double seconds = 3) {
    w->loadSceneNow("Boot");
    w.seconds(seconds);
  }
  std::vector<bool> outcomes() const { return recorder ? recorder->outcomes : std::vector<bool>{}; }
};

}  // namespace adstest
