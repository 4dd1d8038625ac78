#pragma once
// The pause menu and the revive dialog: both slow the game almost to a stop
// and mute it while they are up.
#include "engine/core/engine.h"

// Time scale of a dialog that stops the action.
constexpr float kDialogTimeScale = 0.001f;

// Volume back to 1 when the profile says the sound is on; otherwise unchanged.
void restoreSound(kv::Engine& engine);

// A pause menu, the revive dialog or the back key's leave question is up: it owns the time scale and the volume
// until it closes, and nobody else gives them back meanwhile.
bool actionStoppedByDialog(kv::Engine& engine);
// Time scale 1 and the sound restored, unless a dialog still stops the action.
void resumeTheAction(kv::Engine& engine);

class PauseMenuManager : public kv::Component {
 public:
  PauseMenuManager();
  void OnEnable() override;

  void Resume();
  void Continue();
  void Retry();
  void showAd();
};

class ReviveMenuManager : public kv::Component {
 public:
  ReviveMenuManager();
  void OnEnable() override;

  void YesRevive();
  void NoRevive();
};
