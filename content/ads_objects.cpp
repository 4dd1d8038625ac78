/*
 * Builds the ad objects from the loaded settings and passes the SDK its configuration.
 * buildAdObjects creates one object per role, copies the ids, flags and positions from the
 * settings into the components, and finally marks the objects to outlive scene changes.
 * configureAdsSdk works separately on the engine's SDK instance, filling in the clock and viewer
 * that the settings leave open.
 */
#include "content/ads_objects.h"

#include "adsdk/mobile_ads.h"
#include "content/ui/ui_builder.h"
#include "game/ads/ad_controller.h"
#include "game/ads/admob_ad_listener.h"
#include "game/ads/ads_manager.h"
#include "game/ads/app_open_ad_manager.h"
#include "game/ads/bg_manager.h"
#include "game/ads/internet_check.h"
#include "game/ads/mediation_initialization.h"

namespace content {

namespace {

// Backdrops sit just under the SDK's banners.
constexpr int kBackdropSortingOrder = 29999;
constexpr kv::Color kBackdropColour{0.07f, 0.08f, 0.12f, 0.85f};

// Makes one hidden 400 by 70 panel. Anchors and pivot share the same corner value, so {1, 1} puts
// the panel's top right corner exactly on the canvas's top right corner, with no offset to work
// out.
kv::RectTransform& backdrop(kv::Engine& e, kv::GameObject& canvas, const char* name, kv::Vec2 corner) {
  ui::Rect r;
  r.anchorMin = r.anchorMax = r.pivot = corner;
  r.size = {400, 70};
  auto& img = ui::panel(e, canvas, name, r, kBackdropColour, 0);
  // The panel is decoration only and must not catch clicks meant for what lies beneath it.
  img.raycastTarget = false;
  img.gameObject().SetActive(false);
  return *img.gameObject().GetComponent<kv::RectTransform>();
}

}  // namespace

void buildAdObjects(kv::Engine& engine, const AdsSettings& s) {
  // Opened before the first object and held until the function returns, so creation, field
  // assignments and the final marking all happen inside it.
  kv::Engine::ConstructionScope scope(engine);

  auto& policyObject = engine.createObject("AdsManager");
  auto& policy = policyObject.AddComponent<AdsManager>();
  policy.testMode = s.testMode;
  policy.removeAds = s.removeAds;

  auto& facadeObject = engine.createObject("AdController");
  facadeObject.AddComponent<AdController>().isInstanced = true;

  auto& network = engine.createObject("AdmobAdListener");
  auto& listener = network.AddComponent<AdmobAdListener>();
  listener.gp_admobAppId = s.appId;
  listener.gp_admobBanner = s.bannerId;
  listener.gp_admobStatic = s.staticId;
  listener.gp_admobInterstitial = s.interstitialId;
  listener.gp_admobRewarded = s.rewardedId;
  listener.gb_admobNativeBanner = s.nativeBannerId;
  // The cast does no range check of its own; it relies on the 0 to 6 limit that AdsSettings::set
  // applies to position texts.
  listener.bannerPosition = static_cast<adsdk::AdPosition>(s.bannerPosition);
  listener.nativeBannerPosition = static_cast<adsdk::AdPosition>(s.nativeBannerPosition);
  network.AddComponent<MediationInitialization>();
  network.AddComponent<InternetCheck>().probeUrl = s.probeUrl;

  auto& appOpenObject = engine.createObject("AppOpenAdManager");
  appOpenObject.AddComponent<AppOpenAdManager>().gp_AppOpenId = s.appOpenId;

  auto& canvas = ui::canvas(engine, "BgManager", kBackdropSortingOrder);
  auto& bg = canvas.AddComponent<BgManager>();
  bg.rectTransformTop = &backdrop(engine, canvas, "BackdropTop", {0.5f, 1});
  bg.rectTransformTopRight = &backdrop(engine, canvas, "BackdropTopRight", {1, 1});
  bg.rectTransformBottomLeftNative = &backdrop(engine, canvas, "BackdropBottomLeftNative", {0, 0});

  // Long-lived from the start, also when a runner enters a level at once.
  for (kv::GameObject* go : {&policyObject, &facadeObject, &network, &appOpenObject, &canvas})
    engine.dontDestroyOnLoad(*go);
}

void configureAdsSdk(kv::Engine& engine, const AdsSettings& settings, bool headless, bool runner) {
  // Works on a copy, so the session's choices never reach the caller's settings.
  adsdk::SdkConfig config = settings.sdk;
  if (!settings.clockSet) config.clock = headless ? adsdk::ClockSource::Engine : adsdk::ClockSource::Real;
  // Headless sessions and sessions with a runner keep the viewer already in the settings.
  if (!settings.viewerSet && !headless && !runner) config.viewer = adsdk::Viewer::Player;
  auto& sdk = adsdk::MobileAds::Of(engine);
  sdk.configure(config);
  sdk.setOverlay(!headless);
}

}  // namespace content
