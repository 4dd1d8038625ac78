#include "game/menus/splash.h"

#include "game/ads/ads_manager.h"
#include "game/ads/app_open_ad_manager.h"

void Splash::Start() { StartCoroutine(Boot()); }

kv::Routine Splash::Boot() {
  co_await kv::WaitForSeconds(5);
  // Both the policy and the app-open manager are checked: either may be missing.
  if (AdsManager::instance && AppOpenAdManager::instance && AppOpenAdManager::instance->IsAdAvailable()) {
    AppOpenAdManager::instance->ShowAppOpenAd();
    co_await kv::WaitForSeconds(1);
  }
  engine().loadSceneAsync("UIScene");
}
