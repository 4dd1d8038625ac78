#include "content/level/desktop_keys.h"

#include <cmath>

#include "game/menus/back_keys.h"
#include "game/play/hud_menu_manager.h"
#include "game/play/ready_to_go.h"
#include "game/replay/replay_recorder.h"
#include "game/play/vehicle_spawner.h"
#include "game/state/mconstants.h"
#include "vehicle/mobile_buttons.h"

namespace content::level {

ControlsOverlay::ControlsOverlay() {
  expose("Show", &ControlsOverlay::Show);
  expose("Hide", &ControlsOverlay::Hide);
  expose("Toggle", &ControlsOverlay::Toggle);
}

// The claim is held just while the component is enabled; the two calls must stay paired.
void DesktopKeys::OnEnable() { engine().input().claimPauseKey(true); }
void DesktopKeys::OnDisable() { engine().input().claimPauseKey(false); }

// An empty revive text means the prompt is down, even if its button exists.
bool DesktopKeys::resetPromptUp() const {
  const VehicleSpawner* s = spawner.getIfAlive();
  return s && s->reviveText && !s->reviveText->text.empty();
}

bool DesktopKeys::dialogUp() const {
  const HudMenuManager* h = hud.getIfAlive();
  if (!h) return false;
  auto up = [](const kv::Ref<kv::GameObject>& go) { return go && go->activeInHierarchy(); };
  return up(h->reviveMenu) || up(h->gameOverMenu);
}

// Esc closes what is open on top first: the leave question, the overlay,
// then the pause menu. A run is never left by this key; the pause menu's own
// control does that.
void DesktopKeys::pauseKey() {
  if (BackController* back = backKey.getIfAlive(); back && back->asking()) {
    back->Stay();
    return;
  }
  if (auto* overlay = controls.getIfAlive(); overlay && overlay->shown()) {
    overlay->Hide();
    return;
  }
  if (pauseMenu && pauseMenu->activeInHierarchy()) {
    if (auto* resume = resumeButton.getIfAlive()) resume->press();
    return;
  }
  if (dialogUp() || MConstants::isGameOver) return;
  if (auto* pause = pauseButton.getIfAlive()) pause->press();
}

void DesktopKeys::drivingInput() {
  vehicle::MobileButtons* buttons = drivingButtons.getIfAlive();
  if (!buttons) return;
  const kv::Input& in = engine().input();
  using kv::Key;
  for (kv::Action a : {kv::Action::Gas, kv::Action::Brake, kv::Action::SteerLeft, kv::Action::SteerRight,
                       kv::Action::Nitro, kv::Action::Handbrake})
    if (in.actionDown(a)) buttons->setDrivenByKeys(true);
  if (std::fabs(in.axisSteer()) > 0.2f || in.axisThrottle() > 0.2f || in.axisBrake() > 0.2f)
    buttons->setDrivenByKeys(true);
  for (const kv::Touch& t : in.touches())
    if (t.phase == kv::TouchPhase::Began && t.position.y < in.screenSize().y * drivingArea)
      buttons->setDrivenByKeys(false);
}

// The story plays on a delayed start; any key but the back, pause and
// function keys (a controller's A, X and Y arrive as keys) or a click starts
// it now instead.
void DesktopKeys::skipStory() {
  ReadyToGO* ready = startSequence.getIfAlive();
  if (!ready || !ready->storyPlaying()) return;
  // A replay being watched skips where its recording did, not on the viewer's keys.
  if (const ReplayRecorder* r = ReplayRecorder::instance.getIfAlive(); r && r->mode() != ReplayRecorder::Mode::Record)
    return;
  const kv::Input& in = engine().input();
  bool pressed = false;
  for (int k = static_cast<int>(kv::Key::Return); k < kv::kKeyCount; ++k) {
    const kv::Key key = static_cast<kv::Key>(k);
    const bool counts = key <= kv::Key::Num9 ? key != kv::Key::Backspace : key >= kv::Key::PadA;
    pressed = pressed || (counts && in.GetKeyDown(key));
  }
  for (const kv::Touch& t : in.touches()) pressed = pressed || t.phase == kv::TouchPhase::Began;
  if (!pressed || (pauseMenu && pauseMenu->activeInHierarchy())) return;
  ready->SkipStory();
}

void DesktopKeys::Update() {
  const kv::Input& in = engine().input();
  if (in.GetKeyDown(kv::Key::Pause)) pauseKey();
  if (in.GetKeyDown(kv::Key::F1))
    if (auto* overlay = controls.getIfAlive()) overlay->Toggle();
  // The same as tapping the prompt, and only while it asks for it.
  if (in.actionDown(kv::Action::Reset) && resetPromptUp())
    if (auto* prompt = resetPrompt.getIfAlive()) prompt->press();
  skipStory();
  drivingInput();
}

}  // namespace content::level
