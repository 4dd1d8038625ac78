/*
 * While the panel is enabled, Setup shows a randomly drawn game from the promo catalogue and
 * schedules itself again after kRotationSeconds. Enabling the panel removes the ad banner, and
 * disabling it stops the rotation and requests the banner back. Closing therefore just deactivates
 * the object and leaves the rest to OnDisable.
 */
#include "game/promo/cross_promotion.h"

#include "engine/services/platform.h"
#include "engine/services/random.h"
#include "engine/services/services.h"
#include "game/ads/ads_manager.h"
#include "game/promo/promo_controller.h"

CrossPromotion::CrossPromotion() {
  expose("Setup", &CrossPromotion::Setup);
  expose("OnInstallClick", &CrossPromotion::OnInstallClick);
  expose("OnClose", &CrossPromotion::OnClose);
}

void CrossPromotion::OnEnable() {
  if (AdsManager::instance) AdsManager::instance->RemoveBanner();
  // One rotation at a time, however often the panel is shown.
  CancelInvoke("Setup");
  Setup();
}

void CrossPromotion::OnDisable() {
  CancelInvoke("Setup");
  if (AdsManager::instance) AdsManager::instance->RequestBanner();
}

void CrossPromotion::Setup() {
  const PromoController* catalogue = PromoController::instance.getIfAlive();
  if (!catalogue || catalogue->adsList.empty()) {
    // Nothing to promote: the panel has nothing to show.
    CancelInvoke("Setup");
    gameObject().SetActive(false);
    return;
  }
  // Each draw ignores the previous one, so the same game can come up twice running. The empty
  // catalogue was ruled out above, which leaves the draw at least one entry.
  randomIndex = engine().services().random->range(0, static_cast<int>(catalogue->adsList.size()));
  const AdsList& game = catalogue->adsList[static_cast<std::size_t>(randomIndex)];
  // Stored together with the pictures and texts, so OnInstallClick opens the store page of the
  // game now on show.
  bundleID = game.BundleId;
  if (myIconImage) myIconImage->sprite = game.Icon;
  if (rectangleImage) rectangleImage->sprite = game.RectangleIcon;
  if (gameName) gameName->text = game.Name;
  if (punchLine) punchLine->text = game.PunchLine;
  if (rating) rating->text = game.Rating;
  Invoke("Setup", kRotationSeconds);
}

void CrossPromotion::OnInstallClick() {
  engine().services().platform->openURL(storePagePrefix + bundleID);
  OnClose();
}

// Closed, not destroyed: the OUR GAMES button can open the panel again.
void CrossPromotion::OnClose() { gameObject().SetActive(false); }

CrossPromotionButton::CrossPromotionButton() { expose("Open", &CrossPromotionButton::Open); }

void CrossPromotionButton::Update() {
  // A button without a panel to open hides itself.
  if (!panel) gameObject().SetActive(false);
}

void CrossPromotionButton::Open() {
  if (panel) panel->SetActive(true);
}
