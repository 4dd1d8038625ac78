#include "game/menus/back_keys.h"

#include "engine/services/platform.h"
#include "engine/services/services.h"
#include "game/ads/ads_manager.h"
#include "game/play/hud_menu_manager.h"
#include "game/play/pause_menu_manager.h"

BackController::BackController() {
  expose("Leave", &BackController::Leave);
  expose("Stay", &BackController::Stay);
}

void BackController::Update() {
  if (!engine().input().backKeyDown()) return;
  // Once the result screen is up the attempt is over: nothing is lost by leaving.
  const HudMenuManager* hud = HudMenuManager::instance.getIfAlive();
  const bool over = hud && hud->gameOverMenu && hud->gameOverMenu->activeInHierarchy();
  if (!confirm || (over && !asking())) Leave();
  else if (asking()) Stay();
  else Ask();
}

// The action stops while the question is up, as under the pause dialogs, and
// comes back as it was (still paused when the pause menu was up).
void BackController::Ask() {
  if (!confirm || asking()) return;
  timeScaleBefore_ = engine().time().timeScale;
  volumeBefore_ = engine().audio().masterVolume;
  engine().time().timeScale = 0.001f;
  engine().audio().masterVolume = 0;
  confirm->SetActive(true);
}

void BackController::Stay() {
  if (!asking()) return;
  confirm->SetActive(false);
  engine().time().timeScale = timeScaleBefore_;
  engine().audio().masterVolume = volumeBefore_;
}

void BackController::Leave() {
  if (asking()) {
    // The menus run at full speed and sound, as after the pause menu's MENU.
    engine().time().timeScale = 1;
    restoreSound(engine());
  }
  if (AdsManager::instance) AdsManager::instance->RemoveBanner();
  engine().loadScene("UIScene");
}

void OnBack::OnEnable() { back->SetActive(false); }

void OnBack::Update() {
  if (engine().input().backKeyDown()) engine().services().platform->quit();
}

MenuManager::MenuManager() {
  expose("playCarScene", &MenuManager::playCarScene);
  expose("playBikeScene", &MenuManager::playBikeScene);
}

void MenuManager::Update() {
  if (engine().input().backKeyDown()) engine().services().platform->quit();
}

void MenuManager::playCarScene() { engine().loadScene("Race_Track_01"); }

void MenuManager::playBikeScene() { engine().loadScene("Race_Track_02-2"); }
