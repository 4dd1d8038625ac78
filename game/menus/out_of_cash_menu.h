#pragma once
// OUT_OF_CASH: how much is missing for the purchase the player tried (gold for
// a vehicle or an environment, cash for an upgrade), and how much the player
// holds of that currency.
#include <memory>

#include "engine/core/designer_list.h"
#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "game/menus/profile_access.h"

class OutOfCashMenu : public kv::Component {
 public:
  kv::Ref<kv::Text> totalCoins;
  kv::Ref<kv::Text> requiredCoins;
  ProfileHandle playerData;
  // Which gold figures to show: the selected vehicle's price (true) or the
  // current environment's (false). Process-wide, kept across scene loads.
  static inline bool isCarBuy = false;
  // The upgrade of the selected vehicle was short of cash: cash figures.
  // Set by the upgrade check, cleared by the two gold checks.
  static inline bool isUpgrade = false;

  // Designer-set: the title, the currency pictures beside the figures, and
  // the pictures and titles of the two currencies.
  kv::Ref<kv::Text> title;
  kv::List<kv::Ref<kv::Image>> currencyIcons;
  std::shared_ptr<kv::Texture> goldSprite, cashSprite;

  void OnEnable() override;
};
