/*
 * Requests, shows and replaces the game's ads: a banner, a native banner, a static and a video
 * interstitial, and a rewarded ad. Awake has to run before loadAds, because it fills in the unit
 * ids the requests read. SDK notices go through MainThreadDispatcher to the handlers here, which
 * update the pending and failed flags and ask for the next ad. An interstitial or rewarded show
 * call displays a loaded ad or, when online, requests one for a later call. Rewarded showings stay
 * in a list until both closed and decided, so a reward and its close may arrive in either order.
 */
#include "game/ads/admob_ad_listener.h"

#include "game/ads/ad_constants.h"
#include "game/ads/ads_manager.h"
#include "game/ads/bg_manager.h"
#include "game/ads/internet_check.h"
#include "game/ads/mediation_initialization.h"
#include "game/analytics/zelk_analysis_manager.h"
#include "game/common/main_thread_dispatcher.h"
#include "game/state/mconstants.h"

namespace {
const char* flag(bool b) { return b ? "True" : "False"; }
// Without an AdsManager the answer is false, so ads are still requested.
bool adsRemoved() { return AdsManager::instance && AdsManager::instance->adsRemoved(); }
}  // namespace

// The exposed strings are separate from the C++ names: renaming a method here leaves the name it
// is exposed under unchanged.
AdmobAdListener::AdmobAdListener() {
  expose("loadAds", &AdmobAdListener::loadAds);
  expose("ShowBannerAd", &AdmobAdListener::ShowBannerAd);
  expose("HideBannerAd", &AdmobAdListener::HideBannerAd);
  expose("ShowNativeBannerAd", &AdmobAdListener::ShowNativeBannerAd);
  expose("HideNativeBannerAd", &AdmobAdListener::HideNativeBannerAd);
  expose("ShowStaticAd", &AdmobAdListener::ShowStaticAd);
  expose("ShowVideoAd", &AdmobAdListener::ShowVideoAd);
  expose("ShowRewardedAd", &AdmobAdListener::ShowRewardedAd);
  expose("RequestIntertialVideoAd", &AdmobAdListener::RequestIntertialVideoAd);
  expose("SetFalse", &AdmobAdListener::SetFalse);
}

void AdmobAdListener::Awake() {
  instance = this;
  // Working copies of the configured ids. loadAds may overwrite these with test units, and the
  // requests read only the copies.
  admobAppId = gp_admobAppId;
  admobBanner = gp_admobBanner;
  admobStatic = gp_admobStatic;
  admobInterstitial = gp_admobInterstitial;
  admobRewarded = gp_admobRewarded;
  admobNativeBanner = gb_admobNativeBanner;
  // The handler checks the reference before use, so a scene loaded after this listener is gone
  // changes nothing. The count tells a rewarded outcome whether the scene it was shown in is still
  // the current one.
  engine().onSceneLoaded([self = kv::Ref<AdmobAdListener>(this)](const std::string&) {
    if (AdmobAdListener* l = self.getIfAlive()) ++l->sceneLoads_;
  });
}

adsdk::MobileAds& AdmobAdListener::sdk() { return adsdk::MobileAds::Of(engine()); }

// Reads the flag InternetCheck last stored and probes nothing itself. With no InternetCheck the
// answer is offline, which suppresses the requests that depend on it.
bool AdmobAdListener::internetAvailable() const {
  return InternetCheck::Instance && InternetCheck::Instance->isInternetAvailable;
}

// The coroutine is created inside the lambda, so none of the request's code runs until the
// dispatcher calls it.
void AdmobAdListener::requestOnMainThread(kv::Routine (AdmobAdListener::*routine)()) {
  MainThreadDispatcher::EnqueueRoutine(*this, [this, routine] { return (this->*routine)(); });
}

void AdmobAdListener::reportShowing(const std::string& adType) {
  if (ZelkAnalysisManager::Instance) ZelkAnalysisManager::Instance->AdAnalysis(adType);
}

// ---------------------------------------------------------------- start-up

void AdmobAdListener::loadAds() {
  // Replaces the ids before the requests are queued, since each ad object takes its id when it is
  // constructed. Both interstitial slots share the one interstitial test unit.
  if (AdsManager::instance && AdsManager::instance->testMode) {
    admobBanner = adsdk::TestAdUnits::Banner;
    admobStatic = adsdk::TestAdUnits::Interstitial;
    admobInterstitial = adsdk::TestAdUnits::Interstitial;
    admobRewarded = adsdk::TestAdUnits::Rewarded;
  }
  requestOnMainThread(&AdmobAdListener::LoadAdsNow);
}

// Two independent gates apply: removed ads stop the banner, the static interstitial and the native
// banner, while limitAds stops the video and rewarded requests. With ads removed and limitAds
// false, the video is still requested, and so is the rewarded ad if loadRewardedAd is set.
// Offline, nothing is requested.
kv::Routine AdmobAdListener::LoadAdsNow() {
  if (internetAvailable()) {
    if (!adsRemoved()) {
      RequestBannerAd();
      StartCoroutine(RequestStaticAd());
    }
    if (!AdConstants::limitAds) {
      StartCoroutine(RequestVideoAd());
      if (loadRewardedAd) StartCoroutine(RequestAdmobRewardedAd());
    }
    if (!adsRemoved()) {
      RequestNativeBannerAd();
      // The native banner is fetched ahead of use, so it and its backdrop start hidden until
      // ShowNativeBannerAd.
      HideNativeBannerAd();
    }
  }
  // The one co_await in this body is what makes it a coroutine; the requests above have been
  // started by the time it yields.
  co_await kv::NextFrame();
}

// ---------------------------------------------------------------- banner

void AdmobAdListener::RequestBannerAd() {
  // An existing view is kept even if its load failed; ShowBannerAd retries by calling LoadAd on
  // the same view.
  if (bannerView) return;
  if (isSmartBanner) adSize = adsdk::AdSize::SmartBanner();
  bannerView = std::make_shared<adsdk::BannerView>(sdk(), admobBanner, adSize, bannerPosition);
  // Handlers are attached before LoadAd, so that a quick outcome cannot be missed.
  bannerView->OnAdFullScreenContentOpened() += MainThreadDispatcher::OnMainThread<>(*this, [this] { Banner_OnAdOpening(); });
  bannerView->OnAdFullScreenContentClosed() += MainThreadDispatcher::OnMainThread<>(*this, [this] { Banner_onAdClosed(); });
  bannerView->OnBannerAdLoaded() += MainThreadDispatcher::OnMainThread<>(*this, [this] { Banner_OnAdLoaded(); });
  bannerView->OnBannerAdLoadFailed() += MainThreadDispatcher::OnMainThread<adsdk::AdError>(
      *this, [this](adsdk::AdError e) { Banner_OnAdFailedToLoad(e); });
  bannerView->LoadAd(adsdk::AdRequest::Builder().Build());
}

void AdmobAdListener::Banner_OnAdLoaded() {
  bannerFailed_ = false;
  // The loaded banner stays up only if showBannerOnAwake is set and ads are not removed.
  // RequestIntertialVideoAd clears that flag when mediation is not ready, so a banner arriving
  // later is hidden.
  if (!showBannerOnAwake || adsRemoved()) HideBannerAd();
  else placeBannerBackdrop();
}

void AdmobAdListener::Banner_OnAdFailedToLoad(const adsdk::AdError& error) {
  // Loaded again by the next show request.
  bannerFailed_ = true;
  engine().log().info("Banner failed to load: " + error.GetMessage());
}

void AdmobAdListener::placeBannerBackdrop() {
  // The backdrop is sized from the banner in pixels, so nothing is placed until a banner has
  // loaded.
  if (bannerView && bannerView->IsLoaded() && BgManager::instance)
    BgManager::instance->SetPosition(bannerView->GetWidthInPixels(), bannerView->GetHeightInPixels(),
                                     static_cast<int>(bannerPosition));
}

void AdmobAdListener::ShowBannerAd() {
  if (bannerView) {
    // The failed flag is cleared before reloading, so further show calls do not start more loads
    // while this one is under way. Another failure sets it again.
    if (bannerFailed_ && internetAvailable()) {
      bannerFailed_ = false;
      bannerView->LoadAd(adsdk::AdRequest::Builder().Build());
    }
    bannerView->Show();
    AdConstants::showBannerAd = false;
    placeBannerBackdrop();  // a banner hidden before comes back with its backdrop
  } else if (internetAvailable()) {
    // With no view yet this only starts the request; Banner_OnAdLoaded then decides whether the
    // banner stays visible.
    RequestBannerAd();
  }
}

void AdmobAdListener::HideBannerAd() {
  if (bannerView) bannerView->Hide();
  if (BgManager::instance) BgManager::instance->HideBg();
}

// The argument is ignored and the banner goes to the top either way. The field is updated along
// with the view because placeBannerBackdrop reads the position from the field.
void AdmobAdListener::setPosition(bool /*isGamePlay*/) {
  if (!bannerView) return;
  bannerView->SetPosition(adsdk::AdPosition::Top);
  bannerPosition = adsdk::AdPosition::Top;
  if (BgManager::instance)
    BgManager::instance->SetPosition(bannerView->GetWidthInPixels(), bannerView->GetHeightInPixels(), 0);
}

// ---------------------------------------------------------------- native banner

void AdmobAdListener::RequestNativeBannerAd() {
  MConstants::ISNATIVE_AD_LOADED = false;
  if (nativeBannerView) return;
  nativeBannerView = std::make_shared<adsdk::BannerView>(sdk(), admobNativeBanner, adsdk::AdSize::MediumRectangle(),
                                                         nativeBannerPosition);
  nativeBannerView->OnBannerAdLoaded() += MainThreadDispatcher::OnMainThread<>(*this, [this] { NativeBanner_OnAdLoaded(); });
  nativeBannerView->OnBannerAdLoadFailed() += MainThreadDispatcher::OnMainThread<adsdk::AdError>(
      *this, [this](adsdk::AdError e) { NativeBanner_OnAdFailedToLoad(e); });
  nativeBannerView->OnAdFullScreenContentOpened() += MainThreadDispatcher::OnMainThread<>(*this, [this] { HandleNativeBannerOpen(); });
  nativeBannerView->OnAdFullScreenContentClosed() += MainThreadDispatcher::OnMainThread<>(*this, [this] { NativeBanner_OnAdClosed(); });
  nativeBannerView->LoadAd(adsdk::AdRequest::Builder().Build());
}

void AdmobAdListener::NativeBanner_OnAdLoaded() {
  nativeFailed_ = false;
  MConstants::ISNATIVE_AD_LOADED = true;
  // Loading does not put the native banner on screen; that is left to ShowNativeBannerAd.
  nativeBannerView->Hide();
}

void AdmobAdListener::NativeBanner_OnAdFailedToLoad(const adsdk::AdError& error) {
  nativeFailed_ = true;
  engine().log().info("Native banner failed to load: " + error.GetMessage());
}

void AdmobAdListener::ShowNativeBannerAd() {
  if (nativeBannerView) {
    // Same retry rule as the banner: a failed load is tried again on the next show request, once
    // per failure, and only when online.
    if (nativeFailed_ && internetAvailable()) {
      nativeFailed_ = false;
      nativeBannerView->LoadAd(adsdk::AdRequest::Builder().Build());
    }
    nativeBannerView->Show();
    if (BgManager::instance)
      BgManager::instance->SetNativePosition(nativeBannerView->GetWidthInPixels(), nativeBannerView->GetHeightInPixels(),
                                             static_cast<int>(nativeBannerView->position()));
  } else if (internetAvailable()) {
    RequestNativeBannerAd();
  }
}

void AdmobAdListener::HideNativeBannerAd() {
  if (nativeBannerView) nativeBannerView->Hide();
  if (BgManager::instance) BgManager::instance->HideNativeBg();
}

// ---------------------------------------------------------------- interstitials

kv::Routine AdmobAdListener::RequestStaticAd() {
  // One request at a time: a second one would destroy the ad still loading.
  if (!staticPending_) {
    // The slot holds one ad at a time, so the previous one is destroyed before its replacement is
    // made. This is why a shown ad is replaced only after its close notice.
    if (interstitialStatic) interstitialStatic->Destroy();
    interstitialStatic = std::make_shared<adsdk::InterstitialAd>(sdk(), admobStatic);
    // The load handlers capture this raw pointer just to compare it and never dereference it.
    // Capturing the shared pointer instead would let the ad's own handlers keep it alive.
    adsdk::InterstitialAd* ad = interstitialStatic.get();
    ad->OnAdClosed() += MainThreadDispatcher::OnMainThread<>(*this, [this] { Interstitial_OnAdClosed(); });
    ad->OnAdOpening() += MainThreadDispatcher::OnMainThread<>(*this, [this] { HandleInterstitialStaticOpen(); });
    ad->OnAdLoaded() += MainThreadDispatcher::OnMainThread<>(*this, [this, ad] {
      // A load notice may reach the main thread after its ad was replaced. Without this check it
      // would clear the pending flag of the newer request.
      if (ad == interstitialStatic.get()) Interstitial_OnAdLoaded(true);
    });
    ad->OnAdFailedToLoad() += MainThreadDispatcher::OnMainThread<adsdk::AdError>(*this, [this, ad](adsdk::AdError e) {
      if (ad == interstitialStatic.get()) Interstitial_OnAdFailedToLoad(true, e);
    });
    ad->OnAdFailedToShow() += MainThreadDispatcher::OnMainThread<adsdk::AdError>(
        *this, [this](adsdk::AdError e) { Interstitial_OnAdFailedToShow(true, e); });
    // Set before LoadAd: if it were set afterwards, an outcome delivered during the call would be
    // overwritten and the slot would stay pending, blocking later requests.
    staticPending_ = true;
    ad->LoadAd(adsdk::AdRequest::Builder().Build());
  }
  co_await kv::NextFrame();
}

// Follows the same steps as RequestStaticAd with its own ad and pending flag, so a static and a
// video interstitial can load at the same time.
kv::Routine AdmobAdListener::RequestVideoAd() {
  if (!videoPending_) {
    if (interstitialVideo) interstitialVideo->Destroy();
    interstitialVideo = std::make_shared<adsdk::InterstitialAd>(sdk(), admobInterstitial);
    adsdk::InterstitialAd* ad = interstitialVideo.get();
    ad->OnAdClosed() += MainThreadDispatcher::OnMainThread<>(*this, [this] { Interstitial_OnAdClosed(); });
    ad->OnAdOpening() += MainThreadDispatcher::OnMainThread<>(*this, [this] { HandleInterstitialVideoOpen(); });
    ad->OnAdLoaded() += MainThreadDispatcher::OnMainThread<>(*this, [this, ad] {
      if (ad == interstitialVideo.get()) Interstitial_OnAdLoaded(false);
    });
    ad->OnAdFailedToLoad() += MainThreadDispatcher::OnMainThread<adsdk::AdError>(*this, [this, ad](adsdk::AdError e) {
      if (ad == interstitialVideo.get()) Interstitial_OnAdFailedToLoad(false, e);
    });
    ad->OnAdFailedToShow() += MainThreadDispatcher::OnMainThread<adsdk::AdError>(
        *this, [this](adsdk::AdError e) { Interstitial_OnAdFailedToShow(false, e); });
    videoPending_ = true;
    ad->LoadAd(adsdk::AdRequest::Builder().Build());
  }
  co_await kv::NextFrame();
}

// The conditional yields the flag itself, not a copy, so the assignment clears the pending flag of
// the chosen slot.
void AdmobAdListener::Interstitial_OnAdLoaded(bool isStatic) { (isStatic ? staticPending_ : videoPending_) = false; }

// Failure must clear the pending flag too, or the slot could not be requested again. No retry
// starts here; a later show call that finds no ad makes the next request.
void AdmobAdListener::Interstitial_OnAdFailedToLoad(bool isStatic, const adsdk::AdError& error) {
  (isStatic ? staticPending_ : videoPending_) = false;
  engine().log().info(std::string(isStatic ? "Static" : "Video") + " interstitial failed to load: " + error.GetMessage());
}

bool AdmobAdListener::IsStaticAdAvailAble() const { return interstitialStatic && interstitialStatic->IsLoaded(); }

bool AdmobAdListener::IsVideoAdAvailAble() const {
  // Checked here as well as before requesting, so a video loaded before limitAds was set is not
  // offered.
  if (AdConstants::limitAds) return false;
  return interstitialVideo && interstitialVideo->IsLoaded();
}

void AdmobAdListener::ShowStaticAd() {
  if (IsStaticAdAvailAble()) {
    interstitialStatic->Show();
    // Both interstitials share a close handler that is not told which ad closed; this flag tells
    // it which slot to refill.
    staticAdOpened = true;
    AdConstants::showAd = false;
    ++shown_.statics;
    reportShowing("ADMOB_STATIC");
  } else if (internetAvailable()) {
    // Nothing appears for this call; the ad is fetched for a later one. If a load is already
    // pending, RequestStaticAd does nothing.
    requestOnMainThread(&AdmobAdListener::RequestStaticAd);
  }
}

void AdmobAdListener::ShowVideoAd() {
  // Returns before the availability test, because under limitAds that test is false and the call
  // would fall through to requesting a video.
  if (AdConstants::limitAds) return;
  if (IsVideoAdAvailAble()) {
    interstitialVideo->Show();
    AdConstants::showAd = false;
    videoAdOpened = true;
    ++shown_.videos;
    reportShowing("ADMOB_VIDEO");
  } else if (internetAvailable()) {
    requestOnMainThread(&AdmobAdListener::RequestVideoAd);
  }
}

// Refills whichever slot was marked as opened. Each flag is cleared even when offline, so a later
// close does not act on an old showing.
void AdmobAdListener::Interstitial_OnAdClosed() {
  if (staticAdOpened) {
    staticAdOpened = false;
    if (internetAvailable()) requestOnMainThread(&AdmobAdListener::RequestStaticAd);
  }
  if (videoAdOpened) {
    videoAdOpened = false;
    if (!AdConstants::limitAds && internetAvailable()) requestOnMainThread(&AdmobAdListener::RequestVideoAd);
  }
  scheduleSetFalse();
  // Logged before the delayed SetFalse has run, so the value is the one from before the flag is
  // lowered.
  engine().log().info(std::string("Interstitial_OnAdClosed ") + flag(adViewed));
}

void AdmobAdListener::Interstitial_OnAdFailedToShow(bool isStatic, const adsdk::AdError& error) {
  // Only this slot's showing ended: its opened flag clears and, if the ad
  // is spent, a fresh one is requested. The other slot's ad (perhaps the
  // one on screen) and adViewed are not touched.
  engine().log().info(std::string(isStatic ? "Static" : "Video") + " interstitial failed to show: " + error.GetMessage());
  if (isStatic) {
    staticAdOpened = false;
    if (!IsStaticAdAvailAble() && internetAvailable()) requestOnMainThread(&AdmobAdListener::RequestStaticAd);
  } else {
    videoAdOpened = false;
    if (!AdConstants::limitAds && !IsVideoAdAvailAble() && internetAvailable())
      requestOnMainThread(&AdmobAdListener::RequestVideoAd);
  }
}

void AdmobAdListener::RequestIntertialVideoAd() {
  // Until mediation is ready no interstitial is requested; the internet check is called instead,
  // and the banner is told not to appear when it loads.
  if (!MediationInitialization::Instance || !MediationInitialization::Instance->isMediationInitialized) {
    showBannerOnAwake = false;
    if (InternetCheck::Instance) InternetCheck::Instance->CheckInternetAvailablity();
    return;
  }
  if (!IsVideoAdAvailAble()) StartCoroutine(RequestVideoAd());
  // An ad still loading also counts as unavailable here, but the pending flag turns that second
  // request into a no-op.
  if (!IsStaticAdAvailAble()) StartCoroutine(RequestStaticAd());
}

// ---------------------------------------------------------------- rewarded

kv::Routine AdmobAdListener::RequestAdmobRewardedAd() {
  // Unlike the interstitials, one rewarded object is kept and loaded again after each showing.
  if (!rewardBasedVideo) rewardBasedVideo = std::make_shared<adsdk::RewardedAd>(sdk(), admobRewarded);
  // Because the object is reused, its handlers must be attached just once. A second set would run
  // each handler twice per event.
  if (!rewardBasedEventHandlersSet) {
    using MainThreadDispatcher::OnMainThread;
    rewardBasedVideo->OnAdLoaded() += OnMainThread<>(*this, [this] { HandleRewardBasedVideoLoaded(); });
    rewardBasedVideo->OnAdFailedToLoad() +=
        OnMainThread<adsdk::AdError>(*this, [this](adsdk::AdError e) { HandleRewardBasedVideoFailedToLoad(e); });
    rewardBasedVideo->OnAdOpening() += OnMainThread<>(*this, [this] { HandleRewardBasedVideoOpened(); });
    rewardBasedVideo->OnUserEarnedReward() +=
        OnMainThread<adsdk::Reward>(*this, [this](adsdk::Reward r) { HandleRewardBasedVideoRewarded(r); });
    rewardBasedVideo->OnAdClosed() += OnMainThread<>(*this, [this] { HandleRewardBasedVideoClosed(); });
    rewardBasedVideo->OnAdFailedToShow() +=
        OnMainThread<adsdk::AdError>(*this, [this](adsdk::AdError e) { HandleRewardBasedVideoFailedToShow(e); });
    rewardBasedEventHandlersSet = true;
  }
  // Either load outcome clears this flag; until then, repeated requests do not call LoadAd again.
  if (!rewardedPending_) {
    rewardedPending_ = true;
    rewardBasedVideo->LoadAd(adsdk::AdRequest::Builder().Build());
  }
  co_await kv::NextFrame();
}

void AdmobAdListener::HandleRewardBasedVideoLoaded() {
  rewardedPending_ = false;
  isAdmobRewardedAdLoaded = true;
}

void AdmobAdListener::HandleRewardBasedVideoFailedToLoad(const adsdk::AdError& error) {
  rewardedPending_ = false;
  isAdmobRewardedAdLoaded = false;
  engine().log().info("Rewarded ad failed to load: " + error.GetMessage());
}

// Asks the ad itself instead of isAdmobRewardedAdLoaded, which this file sets but does not
// consult.
bool AdmobAdListener::isRewardedReady() const { return rewardBasedVideo && rewardBasedVideo->IsLoaded(); }

void AdmobAdListener::ShowRewardedAd() {
  if (isRewardedReady()) {
    AdConstants::showAd = false;
    // The ad is spent by showing it; this showing's outcome is still open.
    isAdmobRewardedAdLoaded = false;
    // Show returns the number that a reward notice later carries, which ties the reward to this
    // showing. The scene count is stored with it, so an outcome arriving after a scene change can
    // be recognised.
    rewardedShowings_.push_back({rewardBasedVideo->Show(), sceneLoads_});
    ++shown_.rewarded;
    reportShowing("ADMOB_REWARDED");
    return;
  }
  // The player is told at once that there is no ad; the request below serves a later attempt and
  // does not show anything when it finishes.
  if (AdsManager::instance) AdsManager::instance->NoRewardedAdAvailable();
  if (!AdConstants::limitAds && internetAvailable()) requestOnMainThread(&AdmobAdListener::RequestAdmobRewardedAd);
}

// The result points into rewardedShowings_, so do not keep it across dropFinishedShowings or a
// wait. Null means the showing was dropped or never recorded.
AdmobAdListener::RewardedShowing* AdmobAdListener::findShowing(int number) {
  for (auto& s : rewardedShowings_)
    if (s.number == number) return &s;
  return nullptr;
}

// Close and failure notices come in the order of the showings, and the
// rewarded object is shown again only after its last showing closed.
AdmobAdListener::RewardedShowing* AdmobAdListener::oldestOpenShowing() {
  for (auto& s : rewardedShowings_)
    if (!s.closed) return &s;
  return nullptr;
}

// Both conditions are needed. A closed showing may still be waiting for a late reward, and a
// decided one must stay until its close arrives, or that close would be matched to the next
// showing.
void AdmobAdListener::dropFinishedShowings() {
  std::erase_if(rewardedShowings_, [](const RewardedShowing& s) { return s.closed && s.decided; });
}

// Does nothing while a loaded ad remains, or when no rewarded ad was ever requested.
void AdmobAdListener::requestRewardedIfSpent() {
  if (rewardBasedVideo && !isRewardedReady() && !AdConstants::limitAds && internetAvailable())
    requestOnMainThread(&AdmobAdListener::RequestAdmobRewardedAd);
}

void AdmobAdListener::HandleRewardBasedVideoRewarded(const adsdk::Reward& reward) {
  // The number is copied into the lambda because the reward reference may not outlive this call.
  MainThreadDispatcher::EnqueueRoutine(*this, [this, n = reward.showing] { return GaveReward(n); });
}

void AdmobAdListener::HandleRewardBasedVideoClosed() { MainThreadDispatcher::EnqueueRoutine(*this, [this] { return ClosedReward(); }); }

void AdmobAdListener::HandleRewardBasedVideoFailedToShow(const adsdk::AdError& error) {
  // Never on screen: the player is told there is no video (in a level that
  // declines a revive), and a fresh ad is requested if this one is spent.
  engine().log().info("Rewarded ad failed to show: " + error.GetMessage());
  if (RewardedShowing* s = oldestOpenShowing()) {
    s->closed = s->decided = true;
    // Compared before dropFinishedShowings, which erases the entry s points to.
    const bool sameScene = s->scene == sceneLoads_;
    dropFinishedShowings();
    if (sameScene && AdsManager::instance) AdsManager::instance->NoRewardedAdAvailable();
  }
  requestRewardedIfSpent();
}

void AdmobAdListener::decideRewardedOutcome(RewardedShowing& showing, bool success) {
  // Marked before the callback, so another notice for this showing finds it settled and the player
  // gets one outcome per showing.
  showing.decided = true;
  // A count, not a scene name, so reloading the same scene also counts as leaving it. An ad shown
  // at count 4 whose reward arrives at count 5 is logged and dropped without calling AdsManager.
  if (showing.scene != sceneLoads_) {
    engine().log().info(std::string("Rewarded ad: the ") + (success ? "reward" : "cancellation") +
                        " is for a scene that has been left; it is dropped");
    return;
  }
  if (AdsManager::instance) AdsManager::instance->admobRewardedAdCallBack(success);
}

kv::Routine AdmobAdListener::GaveReward(int number) {
  RewardedShowing* s = findShowing(number);
  // Null means the showing was already closed and decided, for example cancelled when the wait in
  // ClosedReward ran out. A reward arriving after that is not granted.
  if (!s || s->decided) {
    engine().log().info("Rewarded ad: showing " + std::to_string(number) +
                        " is already decided; its reward notice is ignored");
    co_await kv::NextFrame();
    co_return;
  }
  AdConstants::isRewardedAd = false;
  AdConstants::sawRewardedAd = true;
  // Set from the reward until that ad's close; a reward after the close leaves it clear.
  AdConstants::sawCompleteRewardedAd = !s->closed;
  engine().log().info("-------------Gave Rewards--------------");
  decideRewardedOutcome(*s, true);
  // Removes the showing only if its close came first; otherwise ClosedReward removes it.
  dropFinishedShowings();
  co_await kv::NextFrame();
}

kv::Routine AdmobAdListener::ClosedReward() {
  engine().log().info("//////////  rewarded ad closed. ");
  RewardedShowing* s = oldestOpenShowing();
  // The number is kept because s may dangle after the wait below. The 0 used when no showing is
  // open is never looked up, since the later branch requires s.
  const int number = s ? s->number : 0;
  if (s) s->closed = true;
  AdConstants::sawCompleteRewardedAd = false;
  // Requested before the wait, so the next ad's loading is not held up by a reward that may never
  // come.
  requestRewardedIfSpent();
  scheduleSetFalse();
  engine().log().info(std::string("Close Rewarded Ad ") + flag(adViewed));
  if (s && !s->decided) {
    // A reward notice may trail the close; this showing is cancelled only
    // when none has come for it after a short wait.
    co_await kv::WaitForSecondsRealtime(lateRewardGraceSeconds);
    // Looked up again because the list may have changed during the wait. If showing 3 closes and
    // its reward arrives in time, GaveReward decides and drops it, so the search for 3 finds
    // nothing and no cancellation is sent.
    if (RewardedShowing* still = findShowing(number); still && !still->decided) decideRewardedOutcome(*still, false);
  }
  dropFinishedShowings();
  co_await kv::NextFrame();
}

// ---------------------------------------------------------------- opening and closing

void AdmobAdListener::SetFalse() { adViewed = false; }

// The listener is passed as a parameter, which is copied into the coroutine's frame. A captured
// pointer would live in the temporary lambda, which is gone before the wait ends.
void AdmobAdListener::scheduleSetFalse() {
  // Real time: after the pause screen's ad the game clock crawls at 0.001.
  StartCoroutine([](AdmobAdListener* self) -> kv::Routine {
    co_await kv::WaitForSecondsRealtime(0.5);
    self->SetFalse();
  }(this));
}

void AdmobAdListener::Banner_OnAdOpening() {
  // One flag serves every ad format here: opening raises it at once, and closing lowers it half a
  // second later through scheduleSetFalse.
  adViewed = true;
  engine().log().info(std::string("Banner_OnAdOpen ") + flag(adViewed));
}

void AdmobAdListener::Banner_onAdClosed() {
  scheduleSetFalse();
  engine().log().info(std::string("Interstitial_OnAdClosed ") + flag(adViewed));
}

void AdmobAdListener::HandleNativeBannerOpen() {
  adViewed = true;
  engine().log().info(std::string("NativeBannerOpen ") + flag(adViewed));
}

void AdmobAdListener::NativeBanner_OnAdClosed() {
  scheduleSetFalse();
  engine().log().info(std::string("Interstitial_OnAdClosed ") + flag(adViewed));
}

void AdmobAdListener::HandleInterstitialStaticOpen() {
  adViewed = true;
  engine().log().info(std::string("InterstitialStaticOpen ") + flag(adViewed));
}

void AdmobAdListener::HandleInterstitialVideoOpen() {
  adViewed = true;
  engine().log().info(std::string("InterstitialVideoOpen ") + flag(adViewed));
}

void AdmobAdListener::HandleRewardBasedVideoOpened() {
  // Lowered again through ClosedReward. HandleRewardBasedVideoFailedToShow leaves the flag alone,
  // since an ad that never appeared did not raise it.
  adViewed = true;
  engine().log().info(std::string("RewardBasedVideooOpen ") + flag(adViewed));
}
