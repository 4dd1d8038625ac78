#pragma once
// The level scene's UI: the HUD (clock, health bar, pause and camera
// controls, reset prompt, start captions, mission briefing, loading cover),
// the result screen, the pause menu and the revive dialog, with their
// controls bound to the operations by name.
#include <string>

#include "content/level/level_look.h"
#include "engine/core/engine.h"
#include "engine/render/animation.h"
#include "engine/ui/ui.h"

class HudMenuManager;
class Timer;
class ReadyToGO;
class GameOverMenuManager;
class PauseMenuManager;
class ReviveMenuManager;
class RateUIMenuManager;
class VehicleSpawner;

namespace content::level {

// Canvas units the HUD's top-centre stack (clock, checkpoints, drive hint)
// keeps free above it: the banner the ads show at the top centre while
// driving sits there.
constexpr float kBannerClearance = 56;

struct LevelUi {
  HudMenuManager* hud = nullptr;
  Timer* timer = nullptr;
  ReadyToGO* ready = nullptr;
  GameOverMenuManager* result = nullptr;
  RateUIMenuManager* rate = nullptr;
  PauseMenuManager* pause = nullptr;
  ReviveMenuManager* revive = nullptr;
  kv::GameObject* resultRoot = nullptr;  // "ResultScreen"
  kv::GameObject* pauseRoot = nullptr;
  kv::GameObject* reviveRoot = nullptr;
  kv::GameObject* loading = nullptr;
  kv::Animator* resetAnim = nullptr;
  kv::Text* reviveText = nullptr;
  kv::Button* resetButton = nullptr;
  kv::Button* pauseButton = nullptr;
  kv::Button* cameraButton = nullptr;
  // The result screen's win and loss panels, with their time, cash and
  // experience labels (filled by the HUD's attempt summary).
  struct SummaryRow {
    kv::GameObject* panel = nullptr;
    kv::Text* time = nullptr;
    kv::Text* cash = nullptr;
    kv::Text* xp = nullptr;
  };
  SummaryRow summary[2];
  kv::Button* resumeButton = nullptr;    // on the pause menu
  kv::Button* controlsButton = nullptr;  // on the pause menu: shows the controls overlay
};

struct MissionText {
  std::string title;
  std::string briefing;
};

LevelUi buildLevelUi(kv::Engine& e, const LevelLook& look, const MissionText& mission);

// Binds the HUD's pause control and the reset prompt to the spawner, and the
// spawner's prompt fields to the HUD.
void bindSpawner(LevelUi& ui, VehicleSpawner& spawner);

}  // namespace content::level
