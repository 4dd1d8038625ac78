/*
 * Builds the desktop additions to the level screen: an overlay listing the controls, an object
 * that links keys to existing buttons and menus, and the guides shown on the HUD. The functions
 * create objects and connect pointers; the components they add do the work afterwards. The overlay
 * has to be built before the keys, which take a reference to it, and both later functions need a
 * LevelUi that is already filled in.
 */
#include "content/level/desktop_hud.h"

#include <iterator>

#include "content/level/level_ui.h"
#include "content/ui/ui_builder.h"
#include "game/play/hud_menu_manager.h"
#include "game/play/vehicle_spawner.h"
#include "vehicle/mobile_buttons.h"

namespace content::level {

namespace ui = content::ui;
using ui::at;
using ui::centered;
using ui::fill;
namespace pal = ui::palette;

// Rows appear in the overlay in this order, and the count below follows the array. Space is
// limited, though: the eleventh row already sits at y -480 in a box 600 high, with the close
// button near its bottom.
const ControlLine kKeyboardControls[] = {
    {"Up / W", "Gas"},
    {"Down / S", "Brake, reverse"},
    {"Left / A", "Steer left"},
    {"Right / D", "Steer right"},
    {"Shift", "Nitro"},
    {"Space", "Handbrake"},
    {"R", "Reset after a fall"},
    {"Esc", "Pause, resume"},
    {"Backspace", "Back to the menus"},
    {"F1", "These controls"},
    {"F11", "Fullscreen"},
};
const int kKeyboardControlCount = static_cast<int>(std::size(kKeyboardControls));

const ControlLine kControllerControls[] = {
    {"Left stick", "Steer"},
    {"RT", "Gas"},
    {"LT", "Brake, reverse"},
    {"X", "Nitro"},
    {"A", "Handbrake"},
    {"Y", "Reset after a fall"},
    {"Start", "Pause, resume"},
    {"B / Back", "Back to the menus"},
};
const int kControllerControlCount = static_cast<int>(std::size(kControllerControls));

namespace {

// Writes one titled column around x, a pair of labels per row. For the keyboard column at x -220,
// the key is right-aligned at -325 and its meaning left-aligned at -125, so the two texts meet
// near the middle. Row objects are numbered from 1, as in "Keyboard1Press".
void column(kv::Engine& e, kv::GameObject& box, const std::string& name, float x, const std::string& title,
            const ControlLine* lines, int count) {
  constexpr float kTop = -120, kRow = 36;
  ui::label(e, box, name + "Title", at(0.5f, 1, x, -85, 400, 40), title, 28, pal::accent);
  for (int i = 0; i < count; ++i) {
    const float y = kTop - kRow * static_cast<float>(i);
    const std::string row = name + std::to_string(i + 1);
    auto& press = ui::label(e, box, row + "Press", at(0.5f, 1, x - 105, y, 170, kRow), lines[i].press, 22, pal::gold,
                            kv::TextAnchor::MiddleRight);
    press.bold = true;
    ui::label(e, box, row + "Does", at(0.5f, 1, x + 95, y, 210, kRow), lines[i].does, 22, pal::text,
              kv::TextAnchor::MiddleLeft);
  }
}

}  // namespace

// Everything hangs under one canvas object that also carries the ControlsOverlay, so switching
// that object on or off shows or hides the lot. The close button calls "Hide" by its name, so
// renaming that method means changing the text here as well.
ControlsOverlay& buildControlsOverlay(kv::Engine& e) {
  auto& root = ui::canvas(e, "ControlsOverlay", 40);
  auto& overlay = root.AddComponent<ControlsOverlay>();
  auto& shade = ui::panel(e, root, "Shade", fill(), pal::dim, 0);
  auto& box = ui::panel(e, shade.gameObject(), "Box", centered(0, 0, 900, 600), pal::panelOpaque, 18);
  ui::label(e, box.gameObject(), "Title", at(0.5f, 1, 0, -40, 860, 50), "CONTROLS", 38, pal::accent);
  column(e, box.gameObject(), "Keyboard", -220, "KEYBOARD", kKeyboardControls, kKeyboardControlCount);
  column(e, box.gameObject(), "Controller", 220, "CONTROLLER", kControllerControls, kControllerControlCount);
  ui::button(e, box.gameObject(), "CloseButton", at(0.5f, 0, 0, 50, 220, 64), "CLOSE", pal::panelLight, &overlay,
             "Hide", {}, 24);
  // Switched off last, once the tree is complete, so the level does not open with the list on
  // screen.
  root.SetActive(false);
  return overlay;
}

// Only stores pointers to things built elsewhere, so the spawner, the menus, the overlay and the
// buttons have to outlive the returned object.
DesktopKeys& buildDesktopKeys(kv::Engine& e, LevelUi& ui, VehicleSpawner& spawner, ControlsOverlay& overlay,
                              vehicle::MobileButtons& buttons) {
  auto& keys = e.createObject("DesktopKeys").AddComponent<DesktopKeys>();
  keys.spawner = &spawner;
  keys.hud = ui.hud;
  keys.resetPrompt = ui.resetButton;
  keys.pauseButton = ui.pauseButton;
  keys.pauseMenu = ui.pauseRoot;
  keys.resumeButton = ui.resumeButton;
  keys.controls = &overlay;
  keys.drivingButtons = &buttons;
  // The controls button is optional. Without one this link is skipped and the rest of the wiring
  // still stands.
  if (ui.controlsButton) ui.controlsButton->addListener(overlay, "Show");
  return keys;
}

// Needs ui.hud to be set, as it is dereferenced at once. The guide components share one object
// under the HUD, and the pointers returned refer to components owned by the scene.
HudGuides buildHudGuides(kv::Engine& e, LevelUi& ui, vehicle::MobileButtons& buttons) {
  HudGuides out;
  kv::GameObject& hud = ui.hud->gameObject();
  auto& guides = e.createObject("HudGuides", &hud);

  // Checkpoints, under the clock.
  out.progress = &guides.AddComponent<CourseProgress>();
  auto& counterBack =
      ui::panel(e, hud, "CheckpointsBack", at(0.5f, 1, 0, -kBannerClearance - 98, 420, 40), pal::panel, 12);
  out.progress->counter =
      &ui::label(e, counterBack.gameObject(), "CheckpointsLabel", fill(4), "CHECKPOINTS 0/0", 22, pal::text);
  // Built in advance and hidden; CourseProgress gets the object as its missedNotice, so it can be
  // shown without building anything during play.
  auto& missed = ui::panel(e, hud, "MissedCheckpoint", centered(0, 150, 520, 70), pal::bad, 16);
  ui::label(e, missed.gameObject(), "Text", fill(6), "Missed checkpoint", 36, pal::text);
  missed.gameObject().SetActive(false);
  out.progress->missedNotice = &missed.gameObject();

  // Nitro, at the bottom between the driving controls.
  out.nitro = &guides.AddComponent<NitroGauge>();
  auto& plate = ui::panel(e, hud, "NitroGauge", at(0.5f, 0, 0, 46, 300, 56), pal::panel, 14);
  ui::label(e, plate.gameObject(), "Caption", at(0, 0.5f, 50, 0, 90, 40), "NITRO", 22, pal::text);
  out.nitro->caption = &plate;
  // The bar takes its colour from the gauge's idle value, so the NitroGauge component has to be
  // added before this line.
  out.nitro->fill = &ui::bar(e, plate.gameObject(), "Tank", at(0, 0.5f, 190, 0, 180, 22), out.nitro->idle, 1);
  if (buttons.nitroButton) out.nitro->nitroButton = buttons.nitroButton->gameObject().GetComponent<kv::Image>();

  // The result screen's time, cash and experience.
  auto& summary = guides.AddComponent<AttemptSummary>();
  // A row without a panel is dropped; the remaining rows keep their order.
  for (const LevelUi::SummaryRow& row : ui.summary)
    if (row.panel) summary.rows.push_back({row.panel, row.time, row.cash, row.xp});

  // The countdown and its sounds.
  out.countdown = &guides.AddComponent<StartCountdown>();
  out.countdown->caption = &ui::label(e, hud, "Countdown", centered(0, 60, 400, 200), "", 150, pal::accent);
  out.countdown->caption->bold = true;
  out.countdown->caption->gameObject().SetActive(false);
  // Gives each sound its own object and source, so the tick and the go signal do not share one.
  // The clip made here carries just a name, and the highest priority keeps the countdown from
  // losing out to other sounds.
  auto sound = [&](const char* name) {
    auto& go = e.createObject(std::string("CountdownSound_") + name, &guides);
    auto& source = go.AddComponent<kv::AudioSource>();
    source.clip = std::make_shared<kv::AudioClip>();
    source.clip->name = name;
    source.priority = kv::AudioSource::kHighestPriority;
    return &source;
  };
  out.countdown->tick = sound("countdown");
  out.countdown->go = sound("go");
  return out;
}

}  // namespace content::level
