/*
 * Builds the desktop additions to the level's interface: the controls help, the keyboard handler,
 * and the HUD's guides from checkpoint labels to countdown. The builders create objects in code
 * and hand their components pointers to each other and to the parts in LevelUi. The overlay has to
 * be built before the keys, which take it as an argument. RestartHold at the end is the one piece
 * here that runs per frame, copying the quick restart's progress into its bar.
 */
#include "content/level/desktop_hud.h"

#include <iterator>

#include "content/level/course_map.h"
#include "content/level/level_ui.h"
#include "content/ui/ui_builder.h"
#include "game/play/hud_menu_manager.h"
#include "game/play/quick_restart.h"
#include "game/play/ready_to_go.h"
#include "game/play/vehicle_spawner.h"
#include "vehicle/mobile_buttons.h"

namespace content::level {

namespace ui = content::ui;
using ui::at;
using ui::centered;
using ui::fill;
namespace pal = ui::palette;

// Rows for rebindable actions take their text from the bindings at the moment of the call. The
// Esc, Backspace, F1 and F11 rows are fixed text and must be kept in step by hand with whatever
// handles those keys.
std::vector<ControlLine> keyboardControls(const kv::KeyBindings& keys) {
  using kv::Action;
  auto of = [&](Action a) { return keys.keysText(a); };
  return {
      {of(Action::Gas), "Gas"},
      {of(Action::Brake), "Brake, reverse"},
      {of(Action::SteerLeft), "Steer left"},
      {of(Action::SteerRight), "Steer right"},
      {of(Action::Nitro), "Nitro"},
      {of(Action::Handbrake), "Handbrake"},
      {of(Action::Reset), "Reset after a fall"},
      {of(Action::Reset) + " (hold)", "Quick restart"},
      {of(Action::Ghost), "Ghost on, off"},
      {"Esc", "Pause, resume"},
      {"Backspace", "Back to the menus"},
      {"F1", "These controls"},
      {"F11", "Fullscreen"},
  };
}

// All fixed text, unlike the keyboard list: a change to the pad's mapping has to be repeated here.
std::vector<ControlLine> controllerControls() {
  return {
      {"Left stick", "Steer"},
      {"RT", "Gas"},
      {"LT", "Brake, reverse"},
      {"X", "Nitro"},
      {"A", "Handbrake"},
      {"Y", "Reset after a fall"},
      {"Y (hold)", "Quick restart"},
      {"Start", "Pause, resume"},
      {"B / Back", "Back to the menus"},
  };
}

namespace {

// x is the column's middle, measured from the middle of the box. The key text ends 20 left of it
// and the description starts 10 left of it, so the two meet without overlapping.
void column(kv::Engine& e, kv::GameObject& box, const std::string& name, float x, const std::string& title,
            const std::vector<ControlLine>& lines) {
  constexpr float kTop = -118, kRow = 31;
  const int count = static_cast<int>(lines.size());
  ui::label(e, box, name + "Title", at(0.5f, 1, x, -85, 400, 40), title, 28, pal::accent);
  for (int i = 0; i < count; ++i) {
    // Rows step down from the box's top edge: the first is at -118 and the thirteenth, the last of
    // the keyboard list, at -490. A longer list runs on towards the close button, as nothing here
    // scrolls or shrinks.
    const float y = kTop - kRow * static_cast<float>(i);
    const std::string row = name + std::to_string(i + 1);
    auto& press = ui::label(e, box, row + "Press", at(0.5f, 1, x - 105, y, 170, kRow), lines[i].press, 22, pal::gold,
                            kv::TextAnchor::MiddleRight);
    press.bold = true;
    ui::label(e, box, row + "Does", at(0.5f, 1, x + 95, y, 210, kRow), lines[static_cast<std::size_t>(i)].does, 21,
              pal::text,
              kv::TextAnchor::MiddleLeft);
  }
}

}  // namespace

ControlsOverlay& buildControlsOverlay(kv::Engine& e) {
  auto& root = ui::canvas(e, "ControlsOverlay", 40);
  auto& overlay = root.AddComponent<ControlsOverlay>();
  auto& shade = ui::panel(e, root, "Shade", fill(), pal::dim, 0);
  auto& box = ui::panel(e, shade.gameObject(), "Box", centered(0, 0, 900, 660), pal::panelOpaque, 18);
  ui::label(e, box.gameObject(), "Title", at(0.5f, 1, 0, -40, 860, 50), "CONTROLS", 38, pal::accent);
  column(e, box.gameObject(), "Keyboard", -220, "KEYBOARD", keyboardControls(e.input().bindings()));
  column(e, box.gameObject(), "Controller", 220, "CONTROLLER", controllerControls());
  // The button finds its handler by the name "Hide", so renaming that method means changing this
  // string as well.
  ui::button(e, box.gameObject(), "CloseButton", at(0.5f, 0, 0, 50, 220, 64), "CLOSE", pal::panelLight, &overlay,
             "Hide", {}, 24);
  // Starts hidden, and is switched off only after both columns are in place.
  root.SetActive(false);
  return overlay;
}

// Gathers what the key handler acts on. The objects belong to the level's interface, the spawner
// and the driving controls; only the DesktopKeys object is created here.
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
  keys.startSequence = ui.ready;
  keys.drivingButtons = &buttons;
  // The on-screen button is optional. Where it exists it opens the same overlay that the handler
  // was given, again by method name.
  if (ui.controlsButton) ui.controlsButton->addListener(overlay, "Show");
  return keys;
}

// Requires ui.hud, which is dereferenced untested. The status card and reset button may be
// missing, in which case their additions hang on the HUD itself; a missing nitro button is
// skipped. The components sit on the HudGuides object, apart from CourseMap, which sits on its own
// panel.
HudGuides buildHudGuides(kv::Engine& e, LevelUi& ui, vehicle::MobileButtons& buttons) {
  HudGuides out;
  kv::GameObject& hud = ui.hud->gameObject();
  auto& guides = e.createObject("HudGuides", &hud);

  // Checkpoints and the distance to the next one, on the status card under the clock.
  namespace hl = hud_layout;
  out.progress = &guides.AddComponent<CourseProgress>();
  kv::GameObject& status = ui.status ? *ui.status : hud;
  out.progress->counter = &ui::label(e, status, "CheckpointsLabel", at(0.5f, 1, 0, -66, hl::kStatusWidth - 10, 28),
                                     CourseProgress::counterText(0, 0), 20, pal::text);
  out.progress->distance = &ui::label(e, status, "DistanceLabel", at(0.5f, 1, 0, -94, hl::kStatusWidth - 10, 28),
                                      CourseProgress::distanceText(0), 20, pal::gold);
  // A miss pops up as a toast at the bottom, clear of the road ahead.
  auto& missed = ui::panel(e, hud, "MissedCheckpoint",
                           at(0.5f, 0, 0, hl::kMissedToastY, hl::kToastWidth - 80, hl::kToastHeight), pal::bad, 14);
  ui::label(e, missed.gameObject(), "Text", fill(4), "Missed checkpoint", 28, pal::text);
  missed.gameObject().SetActive(false);
  // Handed over already hidden, so no notice shows before the progress component raises one.
  out.progress->missedNotice = &missed.gameObject();

  // The course map at the top right, under the pause and camera controls.
  auto& mapBack = ui::panel(e, hud, "CourseMap",
                            at(1, 1, -20 - hl::kMapSize / 2, -hl::kMapTop - hl::kMapSize / 2, hl::kMapSize, hl::kMapSize),
                            kv::Color{0.06f, 0.08f, 0.12f, 0.72f}, 14);
  out.map = &mapBack.gameObject().AddComponent<CourseMap>();
  // The map asks this same component for the next gate, so its marker and the distance label
  // follow one source.
  out.map->progress = out.progress;
  auto& line = ui::panel(e, mapBack.gameObject(), "Line", fill(6), kv::Color::white(), 0);
  line.raycastTarget = false;
  out.map->picture = &line;
  // Markers are children of the line's panel, not of the plate round it, so their 0..1 anchors
  // span exactly the drawn picture. The centre anchor given here is only a start; CourseMap
  // replaces it. A corner radius of half the size makes them round.
  auto marker = [&](const char* name, float size, kv::Color color) {
    auto& m = ui::panel(e, line.gameObject(), name, at(0.5f, 0.5f, 0, 0, size, size), color, size / 2);
    m.raycastTarget = false;
    return m.gameObject().GetComponent<kv::RectTransform>();
  };
  out.map->gate = marker("NextGate", 16, pal::good);
  out.map->heading = marker("Heading", 7, pal::accent);
  out.map->car = marker("Car", 13, pal::accent);

  // The quick restart's fill: a bar filling along the foot of the reset
  // prompt while its key is held.
  auto& restart = guides.AddComponent<RestartHold>();
  // As a child of the reset prompt the bar can show only while the prompt does. RestartHold itself
  // sits on the guides, so switching the plate off does not stop the updates that switch it back
  // on.
  kv::GameObject& prompt = ui.resetButton ? ui.resetButton->gameObject() : hud;
  auto& hold = ui::group(e, prompt, "RestartHold", at(0.5f, 0, 0, 14, 184, 14));
  restart.plate = &hold;
  restart.fill = &ui::bar(e, hold, "Fill", fill(), pal::accent, 0);
  hold.SetActive(false);

  // Nitro, at the bottom between the driving controls.
  out.nitro = &guides.AddComponent<NitroGauge>();
  auto& plate = ui::panel(e, hud, "NitroGauge", at(0.5f, 0, 0, 46, 300, 56), pal::panel, 14);
  ui::label(e, plate.gameObject(), "Caption", at(0, 0.5f, 50, 0, 90, 40), "NITRO", 22, pal::text);
  out.nitro->caption = &plate;
  // The bar starts full and in the gauge's own idle colour, so it looks right before the first
  // update.
  out.nitro->fill = &ui::bar(e, plate.gameObject(), "Tank", at(0, 0.5f, 190, 0, 180, 22), out.nitro->idle, 1);
  if (buttons.nitroButton) out.nitro->nitroButton = buttons.nitroButton->gameObject().GetComponent<kv::Image>();

  // The result screen's time, cash and experience.
  auto& summary = guides.AddComponent<AttemptSummary>();
  // Rows without a panel are dropped, so every row the summary holds has one.
  for (const LevelUi::SummaryRow& row : ui.summary)
    if (row.panel) summary.rows.push_back({row.panel, row.time, row.cash, row.xp});

  // The countdown and its sounds.
  out.countdown = &guides.AddComponent<StartCountdown>();
  // The number sits low in the view: above it the start arch's banner shows the level's name.
  out.countdown->caption = &ui::label(e, hud, "Countdown", centered(0, -40, 400, 200), "", 150, pal::accent);
  out.countdown->caption->bold = true;
  out.countdown->caption->gameObject().SetActive(false);
  // Each sound gets its own object and source, so the tick and the go signal can overlap. The clip
  // is given only a name here, and the highest priority is meant to keep it from giving way to
  // other sounds.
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

// The restart is looked up afresh each frame, so it may appear or vanish at any time; without one
// the progress is 0. The plate shows only once progress passes showAfter, which keeps a short tap
// of the reset key from flashing the bar.
void RestartHold::LateUpdate() {
  const QuickRestart* restart = engine().findObjectOfType<QuickRestart>();
  const float done = restart ? restart->progress() : 0;
  if (plate) plate->SetActive(done > showAfter);
  if (fill) fill->setFillAmount(done);
}

}  // namespace content::level
