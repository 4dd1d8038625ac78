/*
 * Three components poll the back key in Update: one removes the ad banner and loads the menu
 * scene, the other two quit through the platform service.
 */
#include "game/menus/back_keys.h"

#include "engine/services/platform.h"
#include "engine/services/services.h"
#include "game/ads/ads_manager.h"

void BackController::Update() {
  if (!engine().input().backKeyDown()) return;
  // The ads manager may not exist; the return to the menus happens either way.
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
