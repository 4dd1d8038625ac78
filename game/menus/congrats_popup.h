#pragma once
// CONGRATS_POPUP: the gold reward for a watched rewarded ad. Only the claim
// control grants it, once per press.
#include <cstdint>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "game/menus/profile_access.h"

class CongratsPopup : public kv::Component {
 public:
  std::int32_t Reward = 50;
  kv::Ref<kv::Text> requiredCoins;
  ProfileHandle playerData;

  CongratsPopup();
  void OnEnable() override;
  void giveReward();
};
