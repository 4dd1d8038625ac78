/*
 * Settles a finished attempt and runs the buttons that lead away from it. OnEnable does the
 * settling in one pass: it reads the outcome from MConstants, draws the rewards, records stars,
 * opens the next level, pays and saves. The star slots are then filled over time by fillStars,
 * which calls setStars until starsCount reaches the end of the list. Retry, Continue and NextLevel
 * only choose a scene and leave flags for it, so the profile must be up to date before they run;
 * skipLevelYesClick changes the profile itself and then goes through Retry.
 */
#include "game/play/game_over_menu_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/services/platform.h"
#include "engine/services/random.h"
#include "engine/services/services.h"
#include "game/ads/ads_manager.h"
#include "game/analytics/engine_analytics_script.h"
#include "game/menus/hub_flags.h"
#include "game/play/hud_menu_manager.h"
#include "game/play/levels_manager.h"
#include "game/play/timer.h"
#include "game/state/mconstants.h"
#include "game/state/player_data_controller.h"
#include "game/state/saturating.h"

// The names must match the strings used for delayed calls, such as the Invoke of ShowAd in
// OnEnable.
GameOverMenuManager::GameOverMenuManager() {
  expose("ShowAd", &GameOverMenuManager::ShowAd);
  expose("setStars", &GameOverMenuManager::setStars);
  expose("Retry", &GameOverMenuManager::Retry);
  expose("Continue", &GameOverMenuManager::Continue);
  expose("NextLevel", &GameOverMenuManager::NextLevel);
  expose("skipButtonClick", &GameOverMenuManager::skipButtonClick);
  expose("skipLevelYesClick", &GameOverMenuManager::skipLevelYesClick);
  expose("skipLevelNoClick", &GameOverMenuManager::skipLevelNoClick);
  expose("closeRateUs", &GameOverMenuManager::closeRateUs);
  expose("RateUSURL", &GameOverMenuManager::RateUSURL);
  expose("NeverShoRateUS", &GameOverMenuManager::NeverShoRateUS);
}

// Analytics are optional: with no script alive the event is dropped and the caller carries on.
void GameOverMenuManager::sendEvent(const std::string& name, const std::map<std::string, std::string>& params) {
  if (EngineAnalyticsScript::instance) EngineAnalyticsScript::instance->AddEngineEvent(name, params);
}

namespace {
// An unset reference is skipped, so a scene may leave out panels it does not use.
void setActive(const kv::Ref<kv::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

// The stars slot of a level of a mode; a mega level's slot (after the
// career ones) is added when it is first won.
std::int32_t* starsSlot(PlayerDataSerializeable& data, bool mega, int level, bool grow) {
  // Levels count from 1. The profile controller is needed because its total of career levels
  // decides where the mega slots begin.
  if (level < 1 || !PlayerDataController::Instance) return nullptr;
  const std::size_t index = starsIndex(mega, level, PlayerDataController::Instance->totalLevels());
  // Growing fills the slots in between with zero stars. A career level beyond the list gets null
  // instead, which the caller must handle. The result points into StarsList, so use it before
  // anything resizes the list again.
  if (index >= data.StarsList.size() && mega && grow) data.StarsList.resize(index + 1, 0);
  return index < data.StarsList.size() ? &data.StarsList[index] : nullptr;
}

// The number of levels the scene has in a mode (none in free drive).
int levelsInMode(GAME_MODES mode) {
  const LevelsManager* levels = LevelsManager::instance.getIfAlive();
  // Zero makes every "is there a level after this one" test fail, so free drive and a scene
  // without a manager neither unlock nor offer a skip.
  if (!levels || mode == GAME_MODES::FREE) return 0;
  return static_cast<int>(mode == GAME_MODES::MEGA ? levels->MegaLevels.size() : levels->Levels.size());
}
}  // namespace

// Each enabling pays a full set of rewards, so this object should be activated once per attempt.
void GameOverMenuManager::OnEnable() {
  starsCount = 0;
  if (AdsManager::instance && AdsManager::instance->isGamePlayAdReadyToShow()) {
    setActive(ViewAdvertisment, true);
    setActive(GameOverMenu, false);
    // The menu stays hidden until ShowAd runs a second later. The rest of this method does not
    // wait for it: rewards are paid and saved while the advertisement panel is still up.
    Invoke("ShowAd", 1);
  } else {
    setActive(GameOverMenu, true);
  }
  if (HudMenuManager::instance) HudMenuManager::instance->LapCompleteRemove();

  kv::Random& random = *engine().services().random;
  const int cash = random.range(500, 1000);
  // Gold is settled in the branches below, because its range depends on the outcome.
  int gold = random.range(100, 150);
  const int xp = random.range(200, 300);

  const GAME_MODES mode = MConstants::CurrentGameMode;
  // HudMenuManager sets this flag before it activates the screen; reading it earlier could give
  // the previous attempt's outcome.
  const bool won = MConstants::isPlayerWin;
  std::string event;
  if (won) {
    setActive(FailUI, false);
    setActive(WinUI, true);
    gold = random.range(100, 150);
    winOrLose = "Won";
    event = mode == GAME_MODES::MEGA ? "level_complete_r" : "level_complete";
  } else {
    setActive(FailUI, true);
    setActive(WinUI, false);
    winOrLose = "Lost";
    // Free drive has no win here to pay for, so it earns a little gold on ending. A lost level has
    // zero for both bounds and is left with cash and experience.
    gold = mode == GAME_MODES::FREE ? random.range(20, 50) : random.range(0, 0);
    event = "level_fail";
    if (mode == GAME_MODES::MEGA) {
      setActive(failedReason, false);
      event = "level_fail_r";
    }
  }
  const std::string levelText = std::to_string(MConstants::CurrentLevelNumber);
  sendEvent(event, {{"level_index", levelText}});
  if (goldReward) goldReward->text = std::to_string(gold);
  if (freeMode) freeMode->text = std::to_string(gold);

  // Without a profile the drawn amounts are only shown: nothing is paid, recorded or unlocked.
  if (!PlayerDataController::Instance) return;
  PlayerDataSerializeable& data = PlayerDataController::Instance->playerData;

  if (mode == GAME_MODES::LEVEL || mode == GAME_MODES::MEGA) {
    const bool mega = mode == GAME_MODES::MEGA;
    // These are references into the profile, so the changes below land in the fields of the mode
    // played and are written by the Save further down.
    std::int32_t& selected = mega ? data.currentSelectRaceModeLevel : data.currentSelectLevel;
    std::int32_t& lastUnlocked = mega ? data.LastUnlockedRaceModeLevel : data.LastUnlockedLevel;
    const int played = MConstants::CurrentLevelNumber;
    const int levels = levelsInMode(mode);

    // Stars belong to the level just played (the best of old and new); a loss
    // records none. The slots then show what was recorded.
    if (won && Timer::Instance) {
      const int s = Timer::Instance->getStars();
      if (std::int32_t* slot = starsSlot(data, mega, played, true)) {
        // With 2 stars recorded, a run worth 3 raises the slot to 3, while a run worth 1 leaves it
        // at 2.
        if (*slot < s) *slot = s;
      } else {
        engine().log().warning("Result screen: the profile has no stars entry for level " + std::to_string(played));
      }
    }
    // Kept zero-based, so level 5 is stored as 4; setStars adds the one back when it looks the
    // stars up.
    lastLevel = played - 1;
    lastLevelMega_ = mega;
    StartCoroutine(fillStars());

    // A win opens the next level the first time, and selects the level after
    // the one won; a finished mode keeps its last level selected.
    if (won) {
      // Take 10 levels with level 4 the last open: winning 4 opens and selects 5. Winning level 2
      // again opens nothing and selects 3. Winning level 10 cannot open an eleventh, and min(11,
      // 10) keeps 10 selected.
      const bool opened = played == lastUnlocked && lastUnlocked < levels;
      if (opened) lastUnlocked += 1;
      selected = std::min(played + 1, lastUnlocked);
      // Asks only on a first win that brings the selection to 3, 6, 9 and so on, so replays do not
      // raise the prompt.
      if (opened && !data.isRateUSDone && selected % 3 == 0) setActive(RateUsUI, true);
    }
  }

  // Skip is offered on the last open level of the mode just lost, when the
  // mode has a level after it.
  const int lastOpen = mode == GAME_MODES::MEGA ? data.LastUnlockedRaceModeLevel : data.LastUnlockedLevel;
  // Called with false as well, so a button left visible is hidden again. The gold compared is the
  // balance before this attempt's reward is added.
  setActive(skipButton, data.PlayerGold >= kSkipPrice && !won && MConstants::CurrentLevelNumber == lastOpen &&
                            mode != GAME_MODES::FREE && MConstants::CurrentLevelNumber < levelsInMode(mode));

  addSaturating(data.PlayerGold, gold);
  addSaturating(data.PlayerCash, cash);
  addSaturating(data.xpoints, xp);
  // One save covers stars, unlock and rewards, so it has to come after all of them.
  PlayerDataController::Instance->Save();

  if (AdsManager::instance) AdsManager::instance->RemoveBanner();
  sendEvent("LevelEnd", {{"Level", levelText}, {"WinOrLoose", winOrLose}});
}

// Fills one slot per call and does nothing once all are filled. The stars are read back from the
// profile, so after a loss the slots show the best result recorded earlier.
void GameOverMenuManager::setStars() {
  if (starsCount >= static_cast<int>(starsList.size())) return;
  int earned = 0;
  if (PlayerDataController::Instance)
    earned = starsOf(PlayerDataController::Instance->playerData, lastLevelMega_, lastLevel + 1,
                     PlayerDataController::Instance->totalLevels());
  auto& image = starsList[static_cast<std::size_t>(starsCount)];
  // With 2 stars earned and three slots, the sprite indices are 0, 0 and 1.
  const std::size_t sprite = starsCount < earned ? 0 : 1;
  if (image && sprite < starsSpriteList.size()) image->sprite = starsSpriteList[sprite];
  // Advances even when the slot has no image; fillStars loops on this count and would otherwise
  // never end.
  starsCount += 1;
}

// The slots fill one by one in real seconds, so they settle on time even
// when a pause left the game slowed while the result came up.
kv::Routine GameOverMenuManager::fillStars() {
  co_await kv::WaitForSecondsRealtime(kFirstStarSeconds);
  // Three slots fill at 1.0, 1.5 and 2.0 seconds.
  while (starsCount < static_cast<int>(starsList.size())) {
    setStars();
    co_await kv::WaitForSecondsRealtime(kNextStarSeconds);
  }
}

// Must end by showing GameOverMenu, since OnEnable hid it when it scheduled this call.
void GameOverMenuManager::ShowAd() {
  if (AdsManager::instance) AdsManager::instance->ShowPlacementAd();
  setActive(ViewAdvertisment, false);
  setActive(GameOverMenu, true);
}

void loadEnvironmentScene(kv::Engine& engine) {
  // Without a profile store the first environment is the one played.
  const int environment =
      PlayerDataController::Instance ? PlayerDataController::Instance->playerData.CurrentEnvironment : 1;
  // Only the scene is chosen here. LevelsManager::Awake picks the level inside it from the mode
  // and level number in MConstants, so those must be set before this call.
  if (environment == 3) engine.loadScene(MConstants::Env_3);
  else if (environment == 2) engine.loadScene(MConstants::Env_2);
  else if (environment == 1) engine.loadScene(MConstants::Env_1);
}

// Mode and level number stay as they are, which replays the same level, or the next one when
// skipLevelYesClick has just moved the number on.
void GameOverMenuManager::Retry() {
  if (HudMenuManager::instance) setActive(HudMenuManager::instance->loading, true);
  loadEnvironmentScene(engine());
  sendEvent(MConstants::CurrentGameMode == GAME_MODES::MEGA ? "level_start_r" : "level_start",
            {{"level_index", std::to_string(MConstants::CurrentLevelNumber)}});
}

void GameOverMenuManager::Continue() {
  if (HudMenuManager::instance) setActive(HudMenuManager::instance->loading, true);
  MainMenuManagerFlags::isGoToGrage = false;
  engine().loadScene("UIScene");
  sendEvent("GameOverExit");
}

// Starts no level itself. OnEnable has already stored the next selection in the profile, and these
// static flags outlive the scene change to tell the menu scene where to go.
void GameOverMenuManager::NextLevel() {
  if (HudMenuManager::instance) setActive(HudMenuManager::instance->loading, true);
  if (MConstants::CurrentGameMode == GAME_MODES::LEVEL) MainMenuManagerFlags::isGoToCampaign = true;
  if (MConstants::CurrentGameMode == GAME_MODES::MEGA) MainMenuManagerFlags::isGoToMega = true;
  MainMenuManagerFlags::isGoToGrage = true;
  engine().loadScene("UIScene");
}

// Only opens the question; gold is taken when the player confirms.
void GameOverMenuManager::skipButtonClick() { setActive(SkipUI, true); }

void GameOverMenuManager::skipLevelNoClick() { setActive(SkipUI, false); }

// Does not compare the gold with the price again, relying on OnEnable to show the button only when
// the balance covers it.
void GameOverMenuManager::skipLevelYesClick() {
  setActive(SkipUI, false);
  if (!PlayerDataController::Instance) return;
  PlayerDataSerializeable& data = PlayerDataController::Instance->playerData;
  const GAME_MODES mode = MConstants::CurrentGameMode;
  if (mode == GAME_MODES::LEVEL || mode == GAME_MODES::MEGA) {
    const int next = MConstants::CurrentLevelNumber + 1;
    // Tested before the payment, so a refused skip costs nothing.
    if (next > levelsInMode(mode)) {
      engine().log().warning("Skip: level " + std::to_string(next - 1) + " is the last of its mode; nothing to skip to");
      return;
    }
    subtractSaturating(data.PlayerGold, kSkipPrice);
    const bool mega = mode == GAME_MODES::MEGA;
    std::int32_t& selected = mega ? data.currentSelectRaceModeLevel : data.currentSelectLevel;
    std::int32_t& lastUnlocked = mega ? data.LastUnlockedRaceModeLevel : data.LastUnlockedLevel;
    // Skipping level 4 while it is the last open one sets both fields to 5. On an already passed
    // level neither field moves.
    if (MConstants::CurrentLevelNumber == lastUnlocked) {
      lastUnlocked = next;
      selected = next;
    }
    // Retry starts whatever number stands here, so it must be set first.
    MConstants::CurrentLevelNumber = selected;
  } else {
    subtractSaturating(data.PlayerGold, kSkipPrice);
  }
  // Saved after the unlock: the level bought is kept however the player leaves.
  PlayerDataController::Instance->Save();
  Retry();
}

// Leaves isRateUSDone alone, so the prompt can return after a later unlock; the other two answers
// set it and end the asking.
void GameOverMenuManager::closeRateUs() { setActive(RateUsUI, false); }

void GameOverMenuManager::RateUSURL() {
  setActive(RateUsUI, false);
  if (PlayerDataController::Instance) PlayerDataController::Instance->playerData.isRateUSDone = true;
  engine().services().platform->openURL(MConstants::RATE_US);
}

void GameOverMenuManager::NeverShoRateUS() {
  setActive(RateUsUI, false);
  if (PlayerDataController::Instance) PlayerDataController::Instance->playerData.isRateUSDone = true;
}

namespace {
// A whole number with at least `digits` digits ("0", "00", "000"; "#0" is one
// digit, "#00" two: leading '#' adds no required digit).
std::string padded(float value, int digits) {
  const long v = static_cast<long>(value);
  char buf[32];
  // The sign is printed apart from the number so that the width counts digits only: -5 with two
  // digits gives "-05", not "-5".
  std::snprintf(buf, sizeof buf, "%s%0*ld", v < 0 ? "-" : "", digits, std::labs(v));
  return buf;
}
}  // namespace

// Every part is cut down, never rounded, so 59.99 shows as 0:59 under "#0:00". For 83.25 the parts
// are M 1, S 23, F10 2, F100 25 and F1000 250, and "0:00.00" gives "1:23.25".
std::string GameOverMenuManager::FloatToTime(float t, const std::string& format) {
  const float M = std::floor(t / 60.0f);
  const float S = std::fmod(std::floor(t), 60.0f);
  const float F10 = std::floor(std::fmod(t * 10.0f, 10.0f));
  const float F100 = std::floor(std::fmod(t * 100.0f, 100.0f));
  const float F1000 = std::floor(std::fmod(t * 1000.0f, 1000.0f));
  if (format == "#0:00") return padded(M, 1) + ":" + padded(S, 2);
  if (format == "#00:00") return padded(M, 2) + ":" + padded(S, 2);
  if (format == "0:00.0" || format == "#0:00.0") return padded(M, 1) + ":" + padded(S, 2) + "." + padded(F10, 1);
  if (format == "0:00.00" || format == "#0:00.00") return padded(M, 1) + ":" + padded(S, 2) + "." + padded(F100, 2);
  if (format == "0:00.000" || format == "#0:00.000")
    return padded(M, 1) + ":" + padded(S, 2) + "." + padded(F1000, 3);
  if (format == "#0.0") return padded(S, 1) + ":" + padded(F10, 1);
  if (format == "00.0") return padded(S, 2) + ":" + padded(F10, 1);
  if (format == "00.00") return padded(S, 2) + ":" + padded(F100, 2);
  if (format == "00.000" || format == "#00.000") return padded(S, 2) + ":" + padded(F1000, 3);
  // Formats are compared as whole strings, so a new pattern needs its own line above.
  return "error";
}
