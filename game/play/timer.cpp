#include "game/play/timer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/play/hud_menu_manager.h"
#include "game/play/levels_manager.h"
#include "game/state/mconstants.h"

Timer::Timer() {
  expose("getStars", &Timer::getStars);
  expose("resetTime", &Timer::resetTime);
}

void Timer::Awake() { Instance = this; }

const Level* Timer::budgetLevel() const {
  if (!LevelsManager::instance) return nullptr;
  // A level number the scene has no level for was reported when the scene
  // was set up; the clock then stands still.
  return findLevel(LevelsManager::instance->Levels, MConstants::CurrentLevelNumber);
}

void Timer::Start() {
  MConstants::isTimeOver = false;
  time = engine().time().deltaTime;
  const Level* level = budgetLevel();
  tempTime = (level ? level->time : 0.0f) - time;
  showClock();
}

void Timer::FixedUpdate() {
  const Level* level = budgetLevel();
  if (!level) return;
  if (MConstants::isGameOver || !MConstants::isGameStarted) return;
  time += engine().time().deltaTime;
  if (level->isTimedMission && MConstants::CurrentGameMode == GAME_MODES::LEVEL) {
    tempTime = level->time - time;
    if (tempTime <= 0 && level->isSurvivalMission) {
      tempTime = 0;
      MConstants::isPlayerWin = true;
      if (HudMenuManager::instance) HudMenuManager::instance->GameOver();
    } else if (tempTime <= 0) {
      tempTime = 0;
      MConstants::isPlayerWin = false;
      MConstants::isTimeOver = true;
      if (HudMenuManager::instance) HudMenuManager::instance->GameOver();
    }
  } else {
    tempTime = time;
  }
  showClock();
}

int Timer::getStars() {
  const Level* level = budgetLevel();
  // A survival mission always runs its clock to the end, so it is rated by
  // the health the vehicle came through with.
  if (level && level->isTimedMission && level->isSurvivalMission && MConstants::CurrentGameMode == GAME_MODES::LEVEL &&
      HudMenuManager::instance) {
    const float health = HudMenuManager::instance->currentHealth / HudMenuManager::MAX_HEALTH * 100.0f;
    if (health >= level->threeStarHealth) return 3;
    if (health >= level->twoStarHealth) return 2;
    return 1;
  }
  return starsForTime(level ? level->time : 0.0f, time);
}

int Timer::starsForTime(float budget, float time) {
  const float p = (budget - time) / budget * 100.0f;
  if (p >= 30) return 3;
  if (p >= 15) return 2;
  return 1;  // also when p is not a number
}

float Timer::starTime(float budget, int stars) {
  // Near the exact share, then down a tenth at a time while the rule, in the
  // clock's own float arithmetic, says otherwise.
  const float share = stars >= 3 ? 0.70f : 0.85f;
  for (long tenths = std::lround(budget * share * 10.0f) + 1; tenths > 0; --tenths) {
    const float t = static_cast<float>(tenths) / 10.0f;
    if (starsForTime(budget, t) >= stars) return t;
  }
  return 0;
}

void Timer::resetTime() {
  MConstants::isTimeOver = false;
  time = 0;
}

namespace {
// A whole number written with at least two digits, as the "00" pattern does.
std::string twoDigits(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, v < 0 ? "-%02d" : "%02d", std::abs(v));
  return buf;
}
}  // namespace

std::string Timer::clockText(float shown) {
  const int minutes = static_cast<int>(shown / 60.0f);
  const int seconds = static_cast<int>(std::fmod(shown, 60.0f));
  return twoDigits(minutes) + " : " + twoDigits(seconds);
}

void Timer::showClock() {
  if (timerLabel) timerLabel->text = clockText(tempTime);
}
