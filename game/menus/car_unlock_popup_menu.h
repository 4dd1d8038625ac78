#pragma once
// CAR_UNLOCK_POPUP and CAR_UPGRADE_POPUP: the price of buying or upgrading the
// selected vehicle. The confirm control runs the showroom's purchase.
#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "game/menus/profile_access.h"

class CarUnlockPopupMenu : public kv::Component {
 public:
  kv::Ref<kv::Text> requiredCoins;
  ProfileHandle playerData;
  bool isUpgrade = false;  // false on the unlock popup, true on the upgrade popup

  void OnEnable() override;
};
