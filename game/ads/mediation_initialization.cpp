/*
 * Leads from a connectivity verdict to loaded ads by one of two routes. Normally the SDK is
 * initialized first and OnInitialized continues when its report arrives; with
 * shouldInitializeMediation off, the listener loads its ads directly. Both routes find the
 * AdmobAdListener on this same game object and skip the loading if it is absent.
 */
#include "game/ads/mediation_initialization.h"

#include "adsdk/mobile_ads.h"
#include "game/ads/admob_ad_listener.h"
#include "game/ads/app_open_ad_manager.h"
#include "game/common/main_thread_dispatcher.h"

MediationInitialization::MediationInitialization() {
  expose("InitializeAdmobMediation", &MediationInitialization::InitializeAdmobMediation);
  expose("initializeAdController", &MediationInitialization::initializeAdController);
}

void MediationInitialization::Awake() {
  Instance = this;
  engine().dontDestroyOnLoad(gameObject());
}

void MediationInitialization::InitializeAdmobMediation() {
  engine().log().info("------Initializing Admob------");
  if (shouldInitializeMediation) {
    // The wrapper drops the report if this component has been destroyed by then, which is what
    // makes capturing this acceptable.
    adsdk::MobileAds::Of(engine()).Initialize(MainThreadDispatcher::OnMainThread<adsdk::InitializationStatus>(
        *this, [this](adsdk::InitializationStatus status) { OnInitialized(status); }));
    return;
  }
  if (auto* listener = gameObject().GetComponent<AdmobAdListener>()) listener->loadAds();
  engine().log().info("------Admob Initialized Successful------");
}

void MediationInitialization::OnInitialized(const adsdk::InitializationStatus& status) {
  for (const auto& [name, adapter] : status.getAdapterStatusMap()) {
    if (adapter.InitializationState == adsdk::AdapterState::NotReady) {
      engine().log().info("Adapter: " + name + " not ready.");
    } else {
      engine().log().info("Adapter: " + name + "  ready.");
      // One ready adapter is enough: with one ready and two not ready, loading goes ahead. The
      // flag is not reset here, so a later report with none ready would still pass the check
      // below.
      isMediationInitialized = true;
    }
  }
  // An empty adapter map, or one with every adapter not ready, ends here with no ad requested.
  if (!isMediationInitialized) return;
  if (auto* listener = gameObject().GetComponent<AdmobAdListener>()) listener->loadAds();
  if (AppOpenAdManager::instance) AppOpenAdManager::instance->RequestAndLoadAppOpenAd();
  engine().log().info("------Admob Initialized Successful------");
}
