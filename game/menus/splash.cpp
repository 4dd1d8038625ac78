#include "game/menus/splash.h"

#include "game/ads/ads_manager.h"

void Splash::Start() { StartCoroutine(Boot()); }

kv::Routine Splash::Boot() {
  co_await kv::WaitForSeconds(5);
  engine().loadSceneAsync("UIScene");
}
