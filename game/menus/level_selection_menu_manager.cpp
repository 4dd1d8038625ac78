/*
 * Links the profile's level counters to the level buttons and to the level number handed to the
 * level scene. Enabling the grid clamps the counters, sets MConstants::CurrentLevelNumber, loads
 * the best attempts and redraws the buttons, which look up their star rule and best attempt
 * through Instance. A click goes from LevelUIController::OnClick to onLevelClick, which either
 * takes the level on through SelectEnviornMent and LoadLevel to the showroom or offers the ad
 * unlock.
 */
#include "game/menus/level_selection_menu_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/services/data_dir.h"
#include "engine/services/services.h"
#include "game/ads/ads_manager.h"
#include "game/menus/main_menu_manager.h"
#include "game/menus/menu_events.h"
#include "game/menus/rewarded_ad.h"
#include "game/play/hud_menu_manager.h"
#include "game/play/timer.h"
#include "game/replay/replay_library.h"
#include "game/state/mconstants.h"
#include "game/state/player_data_controller.h"

std::string cardTime(float seconds) {
  // Works in whole tenths, rounded down, with negative times taken as 0. The small addition keeps
  // a product that lands just under a whole tenth from losing it. For 63.75 seconds this gives 637
  // tenths: 637 / 600 is 1 minute, 63 % 60 is 3 seconds and 7 is left, so "1:03.7".
  const long tenths = static_cast<long>(std::floor(std::max(seconds, 0.0f) * 10.0f + 1e-3f));
  char buf[32];
  const char* const tenth = tenths % 10 == 0 ? "" : ".";
  std::string t = tenths % 10 == 0 ? "" : std::to_string(tenths % 10);
  if (tenths < 600) std::snprintf(buf, sizeof buf, "%ld%s%ss", tenths / 10, tenth, t.c_str());
  else std::snprintf(buf, sizeof buf, "%ld:%02ld%s%s", tenths / 600, tenths / 10 % 60, tenth, t.c_str());
  return buf;
}

namespace {
// Health targets are rounded up and the player's own health down, so a card never overstates a
// result: 39.6 left reads "39%", while a target of 39.6 reads "40%".
std::string percent(float value, bool roundUp) {
  return std::to_string(static_cast<long>(roundUp ? std::ceil(value) : std::floor(value))) + "%";
}
}  // namespace

LevelCardTexts levelCardTexts(const LevelStarRule& rule, GAME_MODES mode, const replay::ReplayHeader* best) {
  LevelCardTexts out;
  // Only a career attempt counts down, ends when the budget is spent, and is
  // rated by health on a survival mission; every other finish earns a star.
  const bool career = mode == GAME_MODES::LEVEL;
  if (rule.survival && career) {
    out.stars = {"any", percent(rule.twoStarHealth, true), percent(rule.threeStarHealth, true)};
    if (best) out.best = "Best " + percent(best->health / HudMenuManager::MAX_HEALTH * 100.0f, false);
    return out;
  }
  // A budget of 0 leaves all three captions empty. Outside timed career play any finish earns the
  // first star, hence "any" there.
  if (rule.budget > 0)
    out.stars = {rule.timed && career ? cardTime(rule.budget) : "any", cardTime(Timer::starTime(rule.budget, 2)),
                 cardTime(Timer::starTime(rule.budget, 3))};
  if (best) out.best = "Best " + cardTime(best->driven);
  return out;
}

LevelSelectionMenuManager::LevelSelectionMenuManager() {
  expose("UnlockLevelButtonClik", &LevelSelectionMenuManager::UnlockLevelButtonClik);
  expose("UnlockLevel", &LevelSelectionMenuManager::UnlockLevel);
  expose("SelectEnviornMent", &LevelSelectionMenuManager::SelectEnviornMent);
  expose("LoadLevel", &LevelSelectionMenuManager::LoadLevel);
}

void LevelSelectionMenuManager::Awake() { Instance = this; }

void LevelSelectionMenuManager::keepCountersWithinLevels() {
  auto& p = *playerData;
  // A finished mode keeps every level open and its last level selected; the
  // level handed to the level scene is always one it has.
  p.LastUnlockedLevel = std::clamp(p.LastUnlockedLevel, 1, careerLevels);
  // Clamped after LastUnlockedLevel, which is its upper bound: with 15 levels, a stored 16 for
  // both becomes 15 for both.
  p.currentSelectLevel = std::clamp(p.currentSelectLevel, 1, p.LastUnlockedLevel);
  p.LastUnlockedRaceModeLevel = std::clamp(p.LastUnlockedRaceModeLevel, 1, megaLevels);
  p.currentSelectRaceModeLevel = std::clamp(p.currentSelectRaceModeLevel, 1, p.LastUnlockedRaceModeLevel);
}

void LevelSelectionMenuManager::OnEnable() {
  playerData = currentProfile();
  keepCountersWithinLevels();
  MConstants::CurrentLevelNumber = MConstants::CurrentGameMode == GAME_MODES::MEGA
                                       ? playerData->currentSelectRaceModeLevel
                                       : playerData->currentSelectLevel;
  // The cards show the player's best from each level's ghost.
  const auto& services = engine().services();
  // Filled before the buttons are redrawn, since they read their best from here. Without a data
  // directory the list stays empty and the cards show no best.
  bests.clear();
  if (services.dataDirectory)
    bests = replay::ReplayLibrary(services.dataDirectory->file("replays"), engine().log(), services.saves.get()).bests();
  for (auto& level : levelsList)
    if (level) level->RefreshState();
}

// Levels count from 1 and the rules from 0, so level 1 reads element 0; a level outside the list
// gives null.
const LevelStarRule* LevelSelectionMenuManager::starRule(int level) const {
  if (level < 1 || static_cast<std::size_t>(level) > starRules.size()) return nullptr;
  return &starRules[static_cast<std::size_t>(level - 1)];
}

// The result points into bests, so it must not be kept past the next OnEnable, which refills the
// list.
const replay::ReplayHeader* LevelSelectionMenuManager::best(GAME_MODES mode, int level) const {
  for (const auto& h : bests)
    if (h.mode == mode && h.level == level) return &h;
  return nullptr;
}

void LevelSelectionMenuManager::onLevelClick(LevelUIController& button) {
  const int id = button.levelID;
  auto& p = *playerData;
  const GAME_MODES mode = MConstants::CurrentGameMode;
  // With levels 1 to 4 open, a click on any of them goes on to the showroom, level 5 opens the
  // unlock popup and level 6 does nothing.
  if (mode == GAME_MODES::LEVEL && id <= p.LastUnlockedLevel) {
    p.currentSelectLevel = id;
  } else if (mode == GAME_MODES::MEGA && id <= p.LastUnlockedRaceModeLevel) {
    p.currentSelectRaceModeLevel = id;
  } else {
    if ((mode == GAME_MODES::LEVEL && id == p.LastUnlockedLevel + 1) ||
        (mode == GAME_MODES::MEGA && id == p.LastUnlockedRaceModeLevel + 1))
      menuManger->showSubMenu(SubMenuNames::LEVEL_UNLOCK_POPUP);
    return;
  }
  MConstants::CurrentLevelNumber = id;
  SelectEnviornMent();
}

void LevelSelectionMenuManager::UnlockLevelButtonClik() {
  // Marks the reward as a level before the ad is requested. The flag is shared with FreeGoldPopup,
  // which sets it to false for gold, so each has to set it anew.
  AdsManager::isUnLockLevel = true;
  showRewardedAdOrNoVideo();
}

void LevelSelectionMenuManager::UnlockLevel() {
  auto& p = *playerData;
  const bool career = MConstants::CurrentGameMode == GAME_MODES::LEVEL;
  // References to the current mode's pair of counters, so the steps below change the profile
  // itself and serve both modes.
  std::int32_t& lastUnlocked = career ? p.LastUnlockedLevel : p.LastUnlockedRaceModeLevel;
  std::int32_t& selected = career ? p.currentSelectLevel : p.currentSelectRaceModeLevel;
  // Every level of a finished mode is open already: there is nothing to unlock.
  if (lastUnlocked < (career ? careerLevels : megaLevels)) {
    lastUnlocked += 1;
    selected += 1;
  }
  saveProfile();
  MConstants::CurrentLevelNumber =
      MConstants::CurrentGameMode == GAME_MODES::LEVEL ? p.currentSelectLevel : p.currentSelectRaceModeLevel;
  // The whole grid is redrawn because an unlock also changes which level is the first locked one.
  for (auto& level : levelsList) level->RefreshState();
}

// A level was chosen: the event, then the showroom on the next frame.
void LevelSelectionMenuManager::SelectEnviornMent() {
  const char* name = MConstants::CurrentGameMode == GAME_MODES::MEGA ? "level_start_r" : "level_start";
  menus::sendEvent(name, {{"level_index", std::to_string(MConstants::CurrentLevelNumber)}});
  // Set before LoadLevel runs, which opens the showroom only for environments 1 to 3.
  playerData->CurrentEnvironment = 1;
  Invoke("LoadLevel", 0.0f);
}

void LevelSelectionMenuManager::LoadLevel() {
  const int env = playerData->CurrentEnvironment;
  if (env >= 1 && env <= 3) MainMenuManager::Instance->showMenu(MenuNames::VEHICLE_MENU);
}

LevelUIController::LevelUIController() { expose("OnClick", &LevelUIController::OnClick); }

void LevelUIController::OnEnable() {
  playerData = currentProfile();
  levelNoText->text = std::to_string(levelID);
  RefreshState();
}

void LevelUIController::RefreshState() {
  // A button of the grid not on display has not been enabled yet.
  if (!playerData) playerData = currentProfile();
  auto& p = *playerData;
  const int open = MConstants::CurrentGameMode == GAME_MODES::LEVEL ? p.LastUnlockedLevel : p.LastUnlockedRaceModeLevel;
  if (levelID > open) {
    // Only the first locked level can carry the ad badge, and only while an ad is ready; otherwise
    // it shows the padlock like the levels beyond it.
    const bool adUnlock = levelID == open + 1 && AdsManager::instance && AdsManager::instance->isAdReady();
    freeLockedImage->SetActive(adUnlock);
    lockImage->SetActive(!adUnlock);
    levelButton->gameObject().SetActive(false);
    levelButtonCurrent->gameObject().SetActive(false);
  } else {
    freeLockedImage->SetActive(false);
    lockImage->SetActive(false);
    const bool current = levelID == p.currentSelectLevel;
    levelButtonCurrent->gameObject().SetActive(current);
    levelButton->gameObject().SetActive(!current);
  }
  const int stars = starsOf(p, MConstants::CurrentGameMode == GAME_MODES::MEGA, levelID,
                            PlayerDataController::Instance ? PlayerDataController::Instance->totalLevels() : 0);
  // Images below the star count get the earned sprite: two stars give sprites 0, 0, 1.
  for (std::size_t i = 0; i < starsList.size(); ++i)
    starsList[i]->sprite = starsSpriteList[static_cast<int>(i) < stars ? 0 : 1];

  // With no live grid, or no rule for this level, the default rule's budget of 0 yields empty star
  // captions, which overwrite whatever the card showed before.
  const LevelSelectionMenuManager* grid = LevelSelectionMenuManager::Instance.getIfAlive();
  const LevelStarRule* rule = grid ? grid->starRule(levelID) : nullptr;
  const GAME_MODES mode = MConstants::CurrentGameMode;
  const LevelCardTexts texts = levelCardTexts(rule ? *rule : LevelStarRule{}, mode, grid ? grid->best(mode, levelID) : nullptr);
  if (bestText) bestText->text = texts.best;
  for (std::size_t i = 0; i < starTimesList.size() && i < texts.stars.size(); ++i)
    if (starTimesList[i]) starTimesList[i]->text = texts.stars[i];
}

void LevelUIController::OnClick() { LevelSelectionMenuManager::Instance->onLevelClick(*this); }
