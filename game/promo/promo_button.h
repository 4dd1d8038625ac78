#pragma once
// What both promoted-game buttons do (the stand-alone PromoClickController
// and the menu hub's own copy): choose a game the player has not clicked and
// handle a press.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/promo/promo_data.h"

struct PromoButtonParts {
  const std::vector<std::shared_ptr<kv::Texture>>& promoSpriteList;  // picture of game Id at Id - 1
  std::optional<PromoDataSerializeableScript>& promo;                // the game shown
  kv::Image* promoImage;                                              // its object is the button
};

// Up to 4n independent draws among the n promoted games; the first
// unclicked one with a picture is shown, otherwise the button hides.
void refreshPromoButton(kv::Engine& engine, PromoButtonParts button);

// Whether the game on display has been clicked meanwhile (on the other button).
bool promoButtonIsStale(const PromoButtonParts& button);

// Marks every entry with the shown game's Id as clicked, saves, opens the
// game's store page, chooses the next game and sends "PromoClicked". A press
// while no game is shown (none chosen yet, or the button hidden) does nothing;
// one on a game clicked meanwhile only chooses the next.
void pressPromoButton(kv::Engine& engine, PromoButtonParts button);
