/*
 * Draws a random promoted game for a button and handles its press, working on the caller's picture
 * list, shown-game slot and image through PromoButtonParts. The click flags live in
 * PromoDataController's list, while the shown game is a copy of one entry. A press marks the
 * store's entries, saves, opens the link and then draws again, so the new draw already sees the
 * flag. Without a live store a refresh hides the button and a press does nothing.
 */
#include "game/promo/promo_button.h"

#include "engine/services/platform.h"
#include "engine/services/random.h"
#include "engine/services/services.h"
#include "game/analytics/engine_analytics_script.h"
#include "game/promo/promo_data_controller.h"

namespace {

// The entry's picture; nullptr when the list has none at Id - 1 (such an
// entry is never offered: there is nothing to show for it).
std::shared_ptr<kv::Texture> pictureOf(const PromoButtonParts& b, const PromoDataSerializeableScript& entry) {
  // Widened before the subtraction so that the lowest 32-bit Id cannot overflow; Id 0 gives -1 and
  // is turned away below.
  const std::int64_t index = static_cast<std::int64_t>(entry.Id) - 1;
  if (index < 0 || index >= static_cast<std::int64_t>(b.promoSpriteList.size())) return nullptr;
  return b.promoSpriteList[static_cast<std::size_t>(index)];
}

void setShown(const PromoButtonParts& b, bool on) {
  if (b.promoImage) b.promoImage->gameObject().SetActive(on);
}

}  // namespace

void refreshPromoButton(kv::Engine& engine, PromoButtonParts b) {
  PromoDataController* store = PromoDataController::Instance.getIfAlive();
  if (store) {
    const auto& list = store->playerData.PromoListList;
    const int n = static_cast<int>(list.size());
    // An empty list makes no draw at all, so range is not asked for an empty span. Draws may
    // repeat: with 5 games and one left to offer, all 20 miss it about once in 87 times, and the
    // button hides.
    for (int draw = 0; draw < 4 * n; ++draw) {
      const int r = engine.services().random->range(0, n);
      b.promo = list[static_cast<std::size_t>(r)];
      if (b.promo->isPromoClicked) continue;
      if (auto picture = pictureOf(b, *b.promo)) {
        setShown(b, true);
        if (b.promoImage) b.promoImage->sprite = std::move(picture);
        return;
      }
    }
  }
  setShown(b, false);
}

bool promoButtonIsStale(const PromoButtonParts& b) {
  const PromoDataController* store = PromoDataController::Instance.getIfAlive();
  if (!store || !b.promo || (b.promoImage && !b.promoImage->gameObject().activeSelf())) return false;
  // The shown copy keeps the flag it was drawn with, so a click made elsewhere can be seen only in
  // the store's list.
  for (const auto& entry : store->playerData.PromoListList)
    if (entry.Id == b.promo->Id && entry.isPromoClicked) return true;
  return false;
}

void pressPromoButton(kv::Engine& engine, PromoButtonParts b) {
  PromoDataController* store = PromoDataController::Instance.getIfAlive();
  // Only the game on display can be pressed: none before the first choice,
  // none while the button is hidden.
  if (!store || !b.promo || (b.promoImage && !b.promoImage->gameObject().activeSelf())) return;
  if (promoButtonIsStale(b)) return refreshPromoButton(engine, b);
  const PromoDataSerializeableScript pressed = *b.promo;
  for (auto& entry : store->playerData.PromoListList)
    if (entry.Id == pressed.Id) entry.isPromoClicked = true;
  store->Save();
  engine.services().platform->openURL(pressed.gameLink);
  refreshPromoButton(engine, b);
  if (EngineAnalyticsScript::instance) EngineAnalyticsScript::instance->AddEngineEvent("PromoClicked", {});
}
