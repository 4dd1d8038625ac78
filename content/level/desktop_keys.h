#pragma once
// The level scene's keys for a desktop player, beside the back key that the
// scene's own components read (Escape, which the frontend gives for
// Backspace and a controller's B or Back while this scene claims Esc):
//   Esc (the pause key)  pauses, and on the pause menu resumes; while the
//                        back key's "leave the run?" question is up, stays;
//   F1                   shows or hides the controls overlay;
//   R                    taps the reset prompt while it is up;
//   any key (or a click) while the level's story camera plays starts the
//                        drive at once, as the "Press any key" under the
//                        GET READY card says.
// Driving with keys or a controller hides the on-screen driving controls; a
// touch or mouse press on the driving area brings them back.
#include "engine/core/engine.h"
#include "engine/ui/ui.h"

class VehicleSpawner;
class HudMenuManager;
class BackController;
class ReadyToGO;

namespace vehicle {
class MobileButtons;
}

namespace content::level {

// The list of every key and controller button, over a dimmed scene.
class ControlsOverlay : public kv::Component {
 public:
  ControlsOverlay();
  void Show() { gameObject().SetActive(true); }
  void Hide() { gameObject().SetActive(false); }
  void Toggle() { gameObject().SetActive(!gameObject().activeSelf()); }
  bool shown() const { return gameObject().activeSelf(); }
};

class DesktopKeys : public kv::Component {
 public:
  kv::Ref<VehicleSpawner> spawner;
  kv::Ref<HudMenuManager> hud;
  kv::Ref<kv::Button> resetPrompt;
  kv::Ref<kv::Button> pauseButton;    // the HUD's pause control
  kv::Ref<kv::GameObject> pauseMenu;
  kv::Ref<kv::Button> resumeButton;   // the pause menu's resume control
  kv::Ref<ControlsOverlay> controls;
  kv::Ref<BackController> backKey;    // asks before the back key leaves the run
  kv::Ref<ReadyToGO> startSequence;   // its story can be skipped
  kv::Ref<vehicle::MobileButtons> drivingButtons;
  // Share of the window's height, from the bottom, where a press counts as
  // reaching for the on-screen driving controls.
  float drivingArea = 0.6f;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  bool resetPromptUp() const;
  bool dialogUp() const;  // the revive dialog or the result screen
  void pauseKey();
  void drivingInput();
  void skipStory();
};

}  // namespace content::level
