#pragma once
// The stand-alone promoted-game button: shows a game the player has not
// clicked each time it is enabled, and opens it when pressed.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/promo/promo_data.h"

class PromoClickController : public kv::Component {
 public:
  std::vector<std::shared_ptr<kv::Texture>> promoSpriteList;
  std::optional<PromoDataSerializeableScript> promo;
  kv::Ref<kv::Image> promoImage;

  PromoClickController();
  void OnEnable() override { refreshPromoData(); }
  void Update() override;

  void refreshPromoData();
  void PromoteGame();
};
