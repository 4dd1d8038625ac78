/*
 * Keeps one app open ad loaded and shows it when the app returns to the foreground. A load
 * delivers the ad to OnAppOpenAdLoaded, which stores it, subscribes to its notices and sets its
 * expiry. A foreground notice then leads to ShowAppOpenAd, and closing the ad or failing to
 * present it drops it and requests the next. SDK notices pass through MainThreadDispatcher before
 * they touch this state. The adViewed flag, shared with AdmobAdListener, keeps a return from
 * another ad from opening this one.
 */
#include "game/ads/app_open_ad_manager.h"

#include "game/ads/admob_ad_listener.h"
#include "game/ads/ads_manager.h"
#include "game/common/main_thread_dispatcher.h"

namespace {
const char* flag(bool b) { return b ? "True" : "False"; }
bool adsRemoved() { return AdsManager::instance && AdsManager::instance->adsRemoved(); }
}  // namespace

AppOpenAdManager::AppOpenAdManager() {
  expose("RequestAndLoadAppOpenAd", &AppOpenAdManager::RequestAndLoadAppOpenAd);
  expose("ShowAppOpenAd", &AppOpenAdManager::ShowAppOpenAd);
  expose("DestroyAppOpenAd", &AppOpenAdManager::DestroyAppOpenAd);
}

void AppOpenAdManager::Awake() {
  instance = this;
  engine().dontDestroyOnLoad(gameObject());
  // The token is kept because OnDestroy needs it to remove exactly this subscription.
  appStateToken_ = adsdk::MobileAds::Of(engine()).AppStateChanged += MainThreadDispatcher::OnMainThread<adsdk::AppState>(
      *this, [this](adsdk::AppState state) { OnAppStateChanged(state); });
}

void AppOpenAdManager::OnDestroy() { adsdk::MobileAds::Of(engine()).AppStateChanged.remove(appStateToken_); }

double AppOpenAdManager::now() const { return engine().time().realtimeSinceStartup(); }

void AppOpenAdManager::PrintStatus(const std::string& message) { engine().log().info(message); }

// The held ad is destroyed before the new load starts, so until the load succeeds appOpenAd is
// null and IsAdAvailable answers false.
void AppOpenAdManager::RequestAndLoadAppOpenAd() {
  PrintStatus("Requesting App Open ad.");
  if (adsRemoved()) return;
  adUnitId = gp_AppOpenId;
  if (appOpenAd) DestroyAppOpenAd();
  adsdk::AppOpenAd::Load(adsdk::MobileAds::Of(engine()), adUnitId, adsdk::ScreenOrientation::LandscapeLeft,
                         CreateAdRequest(),
                         MainThreadDispatcher::OnMainThread<std::shared_ptr<adsdk::AppOpenAd>, std::optional<adsdk::AdError>>(
                             *this, [this](std::shared_ptr<adsdk::AppOpenAd> ad, std::optional<adsdk::AdError> error) {
                               OnAppOpenAdLoaded(std::move(ad), std::move(error));
                             }));
}

// A failed load leaves appOpenAd null and isn't retried here; another call to
// RequestAndLoadAppOpenAd is needed.
void AppOpenAdManager::OnAppOpenAdLoaded(std::shared_ptr<adsdk::AppOpenAd> ad, std::optional<adsdk::AdError> error) {
  if (error) {
    PrintStatus("App open ad failed to load with error: " + error->GetMessage());
    return;
  }
  if (!ad) {
    PrintStatus("App open ad failed to load.");
    return;
  }
  PrintStatus("App Open ad loaded. Please background the app and return.");
  appOpenAd = ad;
  using MainThreadDispatcher::OnMainThread;
  // Each handler acts only for the ad it was subscribed on.
  std::weak_ptr<adsdk::AppOpenAd> weak = ad;
  // The handlers live in the ad's own events, so capturing a shared_ptr there would make the ad
  // keep itself alive. Comparing with appOpenAd covers replacement: if ad A gives way to ad B, a
  // late close notice from A no longer matches, and B is neither destroyed nor reloaded.
  auto current = [this, weak] { return !weak.expired() && weak.lock() == appOpenAd; };
  ad->OnAdFullScreenContentClosed() += OnMainThread<>(*this, [this, current] {
    if (current()) HandleAppOpenAdDidDismissFullScreenContent();
  });
  ad->OnAdFullScreenContentFailed() += OnMainThread<adsdk::AdError>(*this, [this, current](adsdk::AdError e) {
    if (current()) HandleAppOpenAdFailedToPresentFullScreenContent(e);
  });
  ad->OnAdFullScreenContentOpened() += OnMainThread<>(*this, [this] { HandleAppOpenAdDidPresentFullScreenContent(); });
  ad->OnAdImpressionRecorded() += OnMainThread<>(*this, [this] { HandleAppOpenAdDidRecordImpression(); });
  appOpenExpireTime = now() + APPOPEN_TIMEOUT;
}

// The pointer test must stay, since DestroyAppOpenAd leaves the old expiry time in place. An ad
// loaded at time 50 is available until just before 50 + APPOPEN_TIMEOUT; at that exact moment it
// counts as expired.
bool AppOpenAdManager::IsAdAvailable() const { return appOpenAd && now() < appOpenExpireTime; }

void AppOpenAdManager::OnAppStateChanged(adsdk::AppState state) {
  PrintStatus(std::string("App State is ") + adsdk::toString(state));
  if (state == adsdk::AppState::Foreground && IsAdAvailable()) ShowAppOpenAd();
}

// adViewed suppresses one showing only. If it is set when a fresh ad is held, the first return
// clears it and shows nothing, and the second return shows the ad if it hasn't expired.
void AppOpenAdManager::ShowAppOpenAd() {
  if (adsRemoved()) return;
  if (!IsAdAvailable()) {
    PrintStatus("AppOpen is not Avaialble");
    return;
  }
  if (AdmobAdListener::instance && AdmobAdListener::instance->adViewed) {
    // The return to the foreground came from one of the ad layer's own ads.
    AdmobAdListener::instance->adViewed = false;
    return;
  }
  appOpenAd->Show();
}

void AppOpenAdManager::DestroyAppOpenAd() {
  if (!appOpenAd) return;
  appOpenAd->Destroy();
  appOpenAd.reset();
}

void AppOpenAdManager::HandleAppOpenAdDidDismissFullScreenContent() {
  if (AdmobAdListener::instance) AdmobAdListener::instance->adViewed = false;
  PrintStatus(std::string("AppOpenAdDidDismissFullScreenContent ") +
              flag(AdmobAdListener::instance && AdmobAdListener::instance->adViewed));
  DestroyAppOpenAd();  // a shown ad is spent: the SDK frees it
  RequestAndLoadAppOpenAd();
}

// This can't loop by itself: the request only loads an ad, and the next attempt to show waits for
// another ShowAppOpenAd call.
void AppOpenAdManager::HandleAppOpenAdFailedToPresentFullScreenContent(const adsdk::AdError& error) {
  PrintStatus("Failed to present the ad (reason: " + error.GetMessage() + ")");
  DestroyAppOpenAd();
  RequestAndLoadAppOpenAd();
}

// Setting adViewed here means a foreground notice that arrives while this ad is still up is
// swallowed by ShowAppOpenAd instead of calling Show on the same ad again.
void AppOpenAdManager::HandleAppOpenAdDidPresentFullScreenContent() {
  PrintStatus("Displayed app open ad");
  if (AdmobAdListener::instance) AdmobAdListener::instance->adViewed = true;
  PrintStatus(std::string("AppOpenAdDidPresentFullScreenContent ") +
              flag(AdmobAdListener::instance && AdmobAdListener::instance->adViewed));
}

void AppOpenAdManager::HandleAppOpenAdDidRecordImpression() { PrintStatus("Recorded ad impression"); }
