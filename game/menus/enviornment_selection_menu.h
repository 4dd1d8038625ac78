#pragma once
// The environment buttons of ENVIORNMENT_SELECTION: select an environment,
// buy a locked one for gold, or load an open one's scene straight away (this
// route skips the showroom). Each button carries an EnvironmentLockController
// for its padlock and price; ENV_UNLOCK_POPUP an EnvironmentPopupManager.
#include <cstdint>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "game/menus/profile_access.h"

class MainMenuManager;

class EnviornmentSelectionMenu : public kv::Component {
 public:
  kv::Ref<MainMenuManager> menuManger;

  EnviornmentSelectionMenu();
  void SelectEnviornMent(int id);
  void UnlockEnviornment();
};

// One environment button: its padlock overlay and price.
class EnvironmentLockController : public kv::Component {
 public:
  std::int32_t EnvironmentId = 1;  // 1-based environment number
  kv::Ref<kv::GameObject> lockOverLay;
  kv::Ref<kv::Text> priceText;

  void OnEnable() override;
};

// ENV_UNLOCK_POPUP: the price of the environment about to be bought.
class EnvironmentPopupManager : public kv::Component {
 public:
  kv::Ref<kv::Text> requiredCoins;
  ProfileHandle playerData;

  void OnEnable() override;
};

// Environment n is open when its entry is unlocked or the entry's ID is not n.
bool isEnvironmentLocked(const PlayerDataSerializeable& profile, int id);
