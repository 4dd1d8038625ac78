#include "game/promo/promo_click_controller.h"

#include "game/promo/promo_button.h"

PromoClickController::PromoClickController() {
  expose("refreshPromoData", &PromoClickController::refreshPromoData);
  expose("PromoteGame", &PromoClickController::PromoteGame);
}

void PromoClickController::Update() {
  // The game on the button was clicked on the main menu's: show another.
  if (promoButtonIsStale({promoSpriteList, promo, promoImage.getIfAlive()})) refreshPromoData();
}

void PromoClickController::refreshPromoData() {
  refreshPromoButton(engine(), {promoSpriteList, promo, promoImage.getIfAlive()});
}

void PromoClickController::PromoteGame() {
  pressPromoButton(engine(), {promoSpriteList, promo, promoImage.getIfAlive()});
}
