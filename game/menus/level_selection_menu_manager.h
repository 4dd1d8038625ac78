#pragma once
// The level grid of ENVIORNMENT_SELECTION: choosing an open level goes on to
// the showroom; the first locked level can be unlocked by a rewarded ad.
// One LevelUIController draws each level button.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/menus/profile_access.h"

class MainMenuManager;
class LevelUIController;

class LevelSelectionMenuManager : public kv::Component {
 public:
  ProfileHandle playerData;
  kv::Ref<MainMenuManager> menuManger;
  static inline kv::Ref<LevelSelectionMenuManager> Instance;
  std::vector<kv::Ref<LevelUIController>> levelsList;
  // How many levels each mode has (designer-set, as the level scene holds them).
  std::int32_t careerLevels = 15;
  std::int32_t megaLevels = 10;

  LevelSelectionMenuManager();
  void Awake() override;
  void OnEnable() override;

  void onLevelClick(LevelUIController& button);
  void UnlockLevelButtonClik();
  void UnlockLevel();
  void SelectEnviornMent();
  void LoadLevel();

 private:
  // Keeps the profile's level counters within the levels of each mode.
  void keepCountersWithinLevels();
};

class LevelUIController : public kv::Component {
 public:
  std::int32_t levelID = 1;
  kv::Ref<kv::GameObject> freeLockedImage;  // unlock-by-ad badge
  kv::Ref<kv::GameObject> lockImage;        // padlock
  kv::Ref<kv::Button> levelButton;
  kv::Ref<kv::Button> levelButtonCurrent;
  kv::Ref<kv::Text> levelNoText;
  std::vector<kv::Ref<kv::Image>> starsList;
  // Element 0: earned star, element 1: empty star.
  std::array<std::shared_ptr<kv::Texture>, 2> starsSpriteList;
  ProfileHandle playerData;

  LevelUIController();
  void OnEnable() override;
  void RefreshState();
  // The button's controls (both looks and the badges): report this button's
  // click to the live grid.
  void OnClick();
};
