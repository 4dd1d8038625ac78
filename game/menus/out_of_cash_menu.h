#pragma once
// OUT_OF_CASH: how much gold is missing for the vehicle or environment the
// player tried to buy, and how much the player holds.
#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "game/menus/profile_access.h"

class OutOfCashMenu : public kv::Component {
 public:
  kv::Ref<kv::Text> totalCoins;
  kv::Ref<kv::Text> requiredCoins;
  ProfileHandle playerData;
  // Which figures to show: the selected vehicle's price (true) or the
  // current environment's (false). Process-wide, kept across scene loads.
  static inline bool isCarBuy = false;

  void OnEnable() override;
};
