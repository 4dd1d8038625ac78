/*
 * Start either plays the level's story, with the driving camera off and the buttons hidden, or
 * goes straight to StartGame. StartGame is reached directly, from the story timer or from a skip
 * carried out in FixedUpdate. It sets isGameStarted, which the level clock waits for, gives the
 * view back to the driving camera and lets Counter return the buttons.
 */
#include "game/play/ready_to_go.h"

#include "game/play/levels_manager.h"
#include "game/state/mconstants.h"

ReadyToGO::ReadyToGO() {
  expose("StartGame", &ReadyToGO::StartGame);
  expose("readyToGo", &ReadyToGO::readyToGo);
  expose("Counter", &ReadyToGO::Counter);
}

void ReadyToGO::Start() {
  // Counter does nothing at 3 or below, so 5 lets its first call hand over the controls.
  count = 5;
  if (rcMobileButton) {
    rcMobileButton->HideButtons();
    rcMobileButton->setEnabled(false);
  }
  // The story camera is asked for in free drive too, but there StartGame follows at once and calls
  // HideStoryCamera.
  const bool story = LevelsManager::instance && LevelsManager::instance->ShowStoryCamera();
  if (story && MConstants::CurrentGameMode != GAME_MODES::FREE) {
    MConstants::isGameStarted = false;
    if (MissionInfo) MissionInfo->SetActive(true);
    if (CameraRig* rig = drivingCameraRig(engine())) setRigCameraEnabled(*rig, false);
    InvokeOnFixedStep("StartGame", kStorySeconds);
    return;
  }
  StartGame();
}

void ReadyToGO::SkipStory() {
  if (!storyPlaying()) return;
  // Removing the timer also makes storyPlaying() false, so a second skip returns early and
  // StartGame does not run again when the story time is up.
  CancelInvoke("StartGame");
  skipPending_ = true;
}

void ReadyToGO::FixedUpdate() {
  if (!skipPending_) return;
  skipPending_ = false;
  StartGame();
}

void ReadyToGO::StartGame() {
  MConstants::isGameStarted = true;
  if (CameraRig* rig = drivingCameraRig(engine())) setRigCameraEnabled(*rig, true);
  if (MissionInfo) MissionInfo->SetActive(false);
  if (LevelsManager::instance) LevelsManager::instance->HideStoryCamera();
  readyToGo();
}

void ReadyToGO::readyToGo() {
  if (blackImage) blackImage->SetActive(true);
  Counter();
}

void ReadyToGO::Counter() {
  if (count <= 3) return;
  for (auto& caption : TextArray)
    if (caption) caption->SetActive(false);
  if (rcMobileButton) {
    rcMobileButton->setEnabled(true);
    rcMobileButton->ShowButtons();
  }
  if (blackImage) blackImage->SetActive(false);
}
