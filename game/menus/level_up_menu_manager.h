#pragma once
// LEVEL_UP: the rank-up reward. Shows the next rank; the claim control raises
// the rank and grants the gold.
#include <cstdint>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "game/menus/profile_access.h"

class LevelUpMenuManager : public kv::Component {
 public:
  std::int32_t Reward = 50;
  kv::Ref<kv::Text> requiredCoins;
  kv::Ref<kv::Text> rankText;
  ProfileHandle playerData;

  LevelUpMenuManager();
  void OnEnable() override;
  void giveReward();
};
