/*
 * Counts laps at the finish line and ends the attempt when the player enters the line's volume the
 * wrong way. FinishPointMechanism plays two parts: the checker volume arms
 * isValidFinishLineCrossing, and the line volume uses it up and counts the lap. In between,
 * LapSector gates advance nextSector through sectorPassed, and lapDriven() decides whether the lap
 * counts. LapGuide reads the same state to aim the arrow.
 */
#include "game/play/finish_line.h"

#include <algorithm>

#include "game/play/check_point.h"
#include "game/play/health_kit.h"
#include "game/play/hud_menu_manager.h"
#include "game/play/levels_manager.h"
#include "game/play/player_vehicle.h"
#include "game/state/mconstants.h"

FinishLineController::FinishLineController() {
  expose("gameOver", &FinishLineController::gameOver);
  expose("IncreamentRoundLaps", &FinishLineController::IncreamentRoundLaps);
}

void FinishLineController::Awake() { instance = this; }

void FinishLineController::OnTriggerEnter(kv::Collider& other) {
  // An armed crossing means the player came through the checker volume first, which is the right
  // direction.
  if (!other.gameObject().CompareTag("PlayerCollider") || isValidFinishLineCrossing) return;
  // Cleared at once, since the ending itself follows only after a delay.
  MConstants::isPlayerWin = false;
  // One wrong-way ending at a time: a second entry before the first ending
  // would otherwise end the attempt again, even after a revive.
  if (IsInvoking("gameOver")) return;
  if (auto* explosion = engine().findObjectOfType<ExplosionController>()) {
    explosion->Explode();
    InvokeOnFixedStep("gameOver", kGameOverAfterExplosion);
  } else {
    InvokeOnFixedStep("gameOver", kGameOverWithoutExplosion);
  }
}

void FinishLineController::OnTriggerStay(kv::Collider& other) {
  if (!other.gameObject().CompareTag("PlayerCollider")) return;
  if (engine().time().time > enterTime + kStandSeconds && isValidFinishLineCrossing && cylinder)
    cylinder->SetActive(false);
}

void FinishLineController::gameOver() {
  if (HudMenuManager::instance) HudMenuManager::instance->GameOver();
}

void FinishLineController::startLap() {
  // Gates start again from the first, and the reset point moves to the line so that a reset early
  // in the lap does not return the player to the previous lap's last gate.
  nextSector = 0;
  if (CheckPointController* checkpoints = CheckPointController::instance.getIfAlive())
    if (lineResetPoint) checkpoints->resetPoint = lineResetPoint;
}

void FinishLineController::sectorPassed(int order, kv::GameObject* resetAt) {
  // With nextSector at 1, gates 0 and 2 change nothing, while gate 1 raises it to 2.
  if (order != nextSector) return;  // a gate out of order, or passed again
  nextSector += 1;
  if (CheckPointController* checkpoints = CheckPointController::instance.getIfAlive())
    if (resetAt) checkpoints->resetPoint = resetAt;
}

void LapSector::OnTriggerEnter(kv::Collider& other) {
  if (!other.gameObject().CompareTag("PlayerCollider")) return;
  // The target may be gone: the gate still counts then, and the earlier reset point stays.
  if (FinishLineController* line = FinishLineController::instance.getIfAlive()) line->sectorPassed(order, target.getIfAlive());
}

void LapGuide::Update() {
  CheckPointController* arrow = CheckPointController::instance.getIfAlive();
  FinishLineController* line = FinishLineController::instance.getIfAlive();
  LevelsManager* levels = LevelsManager::instance.getIfAlive();
  if (!arrow || !line || !levels) return;
  const auto next = static_cast<std::size_t>(std::max(line->nextSector, 0));
  // The arrow aims at the line before the first crossing, once the lap is driven, and when no
  // target is listed for the next gate. The last test also keeps the index below within
  // sectorTargets.
  const bool toLine = levels->PlayerLaps == 0 || line->lapDriven() || next >= sectorTargets.size();
  kv::GameObject* aim = toLine ? lineTarget.getIfAlive() : sectorTargets[next].getIfAlive();
  if (aim && arrow->targetCheckPoint.getIfAlive() != aim) arrow->targetCheckPoint = aim;
}

void FinishPointMechanism::OnTriggerEnter(kv::Collider& other) {
  FinishLineController* line = FinishLineController::instance.getIfAlive();
  LevelsManager* levels = LevelsManager::instance.getIfAlive();
  if (!line || !levels) return;
  if (other.gameObject().CompareTag("PlayerCollider")) {
    if (isfinishLineCorectChecker) {
      line->isValidFinishLineCrossing = true;
      if (hurdle) hurdle->SetActive(false);
    } else if (line->isValidFinishLineCrossing) {
      // Used up by this crossing, so rolling back and forth over the line counts nothing until the
      // checker is passed again.
      line->isValidFinishLineCrossing = false;
      // The first crossing is the start; after it only a lap driven through
      // every sector gate counts. Either way a new lap starts here.
      const bool counts = levels->PlayerLaps == 0 || line->lapDriven();
      line->startLap();
      if (!counts) return;
      levels->PlayerLaps += 1;
      // PlayerLaps is the lap being driven. In a 3-lap race the first crossing makes it 1, two
      // full laps make it 3, and the third full lap makes it 4, which ends the race.
      if (levels->PlayerLaps > levels->currentLevelsNumbersOfLaps) {
        // With two AI cars already finished, the player comes in at position 3.
        levels->PlayerPosition = levels->totalVehicleReachedBeforePlayer + 1;
        levels->SetEndTime();
        if (HudMenuManager::instance) HudMenuManager::instance->GameOver();
      }
    }
  } else if (other.gameObject().CompareTag("AICarCollider") && !isfinishLineCorectChecker) {
    // The tagged collider may sit below the car's own object, hence the search through its
    // parents. AI laps count on every crossing, without the checker or the sector gates.
    if (SAICSmartAICar* car = other.gameObject().GetComponentInParent<SAICSmartAICar>()) {
      car->currentLap += 1;
      if (car->currentLap > levels->currentLevelsNumbersOfLaps) {
        levels->totalVehicleReachedBeforePlayer += 1;
        car->inBrakeZone = true;
        car->endTime = static_cast<float>(engine().time().time);
      }
    }
  }
}
