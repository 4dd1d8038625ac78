#pragma once
// The level grid of ENVIORNMENT_SELECTION: choosing an open level goes on to
// the showroom; the first locked level can be unlocked by a rewarded ad.
// One LevelUIController draws each level button.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/menus/profile_access.h"
#include "game/replay/replay_file.h"

class MainMenuManager;
class LevelUIController;

// What a career level's clock asks of an attempt, as the level scene's clock
// rates it: its budget (the clock's budget in every mode), and for survival
// missions the health left for two and three stars.
struct LevelStarRule {
  float budget = 0;
  bool timed = false;     // the budget runs down and ends the attempt
  bool survival = false;  // rated by the health left, in career play
  float threeStarHealth = 70, twoStarHealth = 40;
};

// The card's texts: under each star what it takes (index 0: one star), and
// the best attempt ("" when the level has no ghost).
struct LevelCardTexts {
  std::array<std::string, 3> stars;
  std::string best;
};
LevelCardTexts levelCardTexts(const LevelStarRule& rule, GAME_MODES mode, const replay::ReplayHeader* best);
// A time as short as a card needs it, with its tenth when it has one
// ("42s", "11.9s", "1:03.7").
std::string cardTime(float seconds);

class LevelSelectionMenuManager : public kv::Component {
 public:
  ProfileHandle playerData;
  kv::Ref<MainMenuManager> menuManger;
  static inline kv::Ref<LevelSelectionMenuManager> Instance;
  std::vector<kv::Ref<LevelUIController>> levelsList;
  // How many levels each mode has (designer-set, as the level scene holds them).
  std::int32_t careerLevels = 15;
  std::int32_t megaLevels = 10;
  // One per career level, from the course data.
  std::vector<LevelStarRule> starRules;
  // The ghosts of the levels (their headers), read when the grid shows.
  std::vector<replay::ReplayHeader> bests;

  LevelSelectionMenuManager();
  void Awake() override;
  void OnEnable() override;

  void onLevelClick(LevelUIController& button);
  void UnlockLevelButtonClik();
  void UnlockLevel();
  void SelectEnviornMent();
  void LoadLevel();

  const LevelStarRule* starRule(int level) const;
  const replay::ReplayHeader* best(GAME_MODES mode, int level) const;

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
  kv::Ref<kv::Text> bestText;                   // the player's best on the level
  std::vector<kv::Ref<kv::Text>> starTimesList;  // under each star: what it takes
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
