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
class BackController;

namespace content::level {

// Canvas units the HUD keeps free at the top centre: the banner the ads show
// there while driving sits there.
constexpr float kBannerClearance = 56;

// Where the HUD puts things (canvas units, 1280x720). The middle of the view
// is the road's and the guide arrow's, and at the start the top centre shows
// the start arch's banner: the HUD keeps to the corners (the status card of
// clock, checkpoints, distance and splits at the top left, the course map at
// the top right) and to the bottom edge, where messages pop up as toasts in
// their own rows above the nitro gauge.
namespace hud_layout {
constexpr float kStatusWidth = 190, kStatusTop = 66, kStatusHeight = 146;
constexpr float kMapSize = 180, kMapTop = 104;
constexpr float kToastWidth = 520, kToastHeight = 50;
// Rows from the bottom edge: the drive hint, then the missed-checkpoint notice.
constexpr float kHintToastY = 112, kMissedToastY = 168;
}  // namespace hud_layout

struct LevelUi {
  HudMenuManager* hud = nullptr;
  kv::GameObject* status = nullptr;  // the status card (clock first), top left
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
  // Asked when the back key would leave the run: YES leaves, NO stays.
  kv::GameObject* leaveRoot = nullptr;
  kv::Button* leaveYes = nullptr;
  kv::Button* leaveNo = nullptr;
  kv::Button* resumeButton = nullptr;    // on the pause menu
  kv::Button* controlsButton = nullptr;  // on the pause menu: shows the controls overlay
};

struct MissionText {
  std::string title;
  std::string briefing;
};

LevelUi buildLevelUi(kv::Engine& e, const LevelLook& look, const MissionText& mission);

// Binds the leave question's YES and NO to the back key's controller.
void bindBackKey(LevelUi& ui, BackController& back);

// Binds the HUD's pause control and the reset prompt to the spawner, and the
// spawner's prompt fields to the HUD.
void bindSpawner(LevelUi& ui, VehicleSpawner& spawner);

}  // namespace content::level
