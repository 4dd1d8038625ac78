/*
 * Builds the level's HUD, result screen, pause menu, revive offer and leave confirmation, each on
 * its own canvas. Every builder creates its objects, connects buttons to the manager on its own
 * canvas where there is one, and records in LevelUi what other code needs. buildLevelUi runs them
 * in turn and then links the HUD to the result and revive screens. Some buttons are left without a
 * handler because their receivers do not exist yet; bindSpawner, bindBackKey and the scene builder
 * connect those afterwards. All screens but the HUD start hidden.
 */
#include "content/level/level_ui.h"

#include "content/level/scene_parts.h"
#include "content/ui/ui_builder.h"
#include "game/ads/custom_native_controller.h"
#include "game/menus/back_keys.h"
#include "game/play/course_triggers.h"
#include "game/play/game_over_menu_manager.h"
#include "game/play/hud_menu_manager.h"
#include "game/play/pause_menu_manager.h"
#include "game/play/rate_ui_menu_manager.h"
#include "game/play/ready_to_go.h"
#include "game/play/timer.h"
#include "game/play/vehicle_spawner.h"

namespace content::level {

namespace ui = content::ui;
using ui::at;
using ui::centered;
using ui::fill;
namespace pal = ui::palette;

namespace {

// Returns the inner box, where the caller puts its texts and buttons. The full-screen shade behind
// it carries the given name and is the box's parent, so hiding the whole dialog means hiding the
// parent, not the returned object.
kv::GameObject& dialog(kv::Engine& e, kv::GameObject& parent, const std::string& name, float w, float h,
                       const std::string& title) {
  auto& shade = ui::panel(e, parent, name, fill(), pal::dim, 0);
  auto& box = ui::panel(e, shade.gameObject(), "Box", centered(0, 0, w, h), pal::panel, 18);
  ui::label(e, box.gameObject(), "Title", at(0.5f, 1, 0, -50, w - 40, 60), title, 40, pal::accent);
  return box.gameObject();
}

void buildHud(kv::Engine& e, const LevelLook& look, const MissionText& mission, LevelUi& out) {
  auto& hud = ui::canvas(e, "HUD", 0);
  out.hud = &hud.AddComponent<HudMenuManager>();

  // The status card at the top left: the clock first; the checkpoints, the
  // distance to the next gate and the ghost's splits go under it.
  namespace hl = hud_layout;
  // The first two numbers of at() choose the anchor on the parent, the next two the offset to the
  // element's centre. Adding half the width to 16 therefore puts the card's left edge 16 from the
  // screen's edge.
  auto& status = ui::panel(e, hud, "Status",
                           at(0, 1, 16 + hl::kStatusWidth / 2, -hl::kStatusTop - hl::kStatusHeight / 2,
                              hl::kStatusWidth, hl::kStatusHeight),
                           pal::panel, 14);
  out.status = &status.gameObject();
  auto& clock = ui::label(e, status.gameObject(), "TimerLabel", at(0.5f, 1, 0, -28, hl::kStatusWidth - 10, 50),
                          "00 : 00", 38, pal::text);
  // The Timer sits on the label's own object and writes to it through timerLabel.
  out.timer = &clock.gameObject().AddComponent<Timer>();
  out.timer->timerLabel = &clock;

  // Health, above it.
  ui::label(e, hud, "HealthCaption", at(0, 1, 110, -22, 200, 28), "HEALTH", 20, pal::text, kv::TextAnchor::MiddleLeft);
  // Centred at 136 and 240 wide, so its left edge is at 16, in line with the status card. It
  // starts full.
  out.hud->PlayerHealth = &ui::bar(e, hud, "HealthBar", at(0, 1, 16 + 120, -48, 240, 22), pal::good, 1);

  // Pause and camera controls side by side at the top right (the spawner and
  // rig are bound later); the course map goes under them.
  out.pauseButton = &ui::button(e, hud, "PauseButton", at(1, 1, -60, -50, 80, 80), "II", pal::panelLight);
  out.cameraButton = &ui::button(e, hud, "CameraButton", at(1, 1, -155, -50, 80, 80), "CAM", pal::panelLight, nullptr,
                                 "", {}, 22);
  out.hud->buttonsToHide.push_back(&out.cameraButton->gameObject());

  // Race position (hidden while opponents are hidden).
  auto& position = ui::label(e, hud, "PositionIndicator",
                             at(0, 1, 110, -hud_layout::kStatusTop - hud_layout::kStatusHeight - 24, 200, 36),
                             "POS 1/4", 28, pal::gold, kv::TextAnchor::MiddleLeft);
  position.gameObject().AddComponent<IndicatorController>();

  // Reset prompt: always a small control; after a fall it pulses with its caption.
  out.resetButton = &ui::button(e, hud, "ResetPrompt", at(0, 0.5f, 120, 60, 200, 90), "RESET", pal::blue, nullptr, "",
                                {}, 26);
  kv::GameObject& prompt = out.resetButton->gameObject();
  // Starts disabled so that the button stands still. The same animator goes to PromptPulse here
  // and to the spawner in bindSpawner.
  out.resetAnim = &prompt.AddComponent<kv::Animator>();
  out.resetAnim->setEnabled(false);
  auto& pulse = prompt.AddComponent<PromptPulse>();
  pulse.animator = out.resetAnim;
  // A child of the button, so it moves and hides with it. The text stays empty until other code
  // fills it.
  out.reviveText = &ui::label(e, prompt, "ReviveText", at(0.5f, 0, 0, -30, 320, 36), "", 24, pal::gold);

  // Start sequence: captions, black cover, mission briefing.
  auto& ready = e.createObject("ReadyToGo", &hud);
  out.ready = &ready.AddComponent<ReadyToGO>();
  auto& black = ui::panel(e, hud, "BlackImage", fill(), kv::Color::black(), 0);
  black.gameObject().SetActive(false);
  out.ready->blackImage = &black.gameObject();
  // Left active, unlike the black cover and the mission card, which both start hidden. Its "Press
  // any key" line is a child and disappears with it.
  auto& caption = ui::label(e, hud, "ReadyCaption", centered(0, 130, 700, 90), "GET READY", 72, pal::accent);
  // What the card waits for: a key skips the story (or it ends by itself).
  ui::label(e, caption.gameObject(), "PressAnyKey", at(0.5f, 0, 0, -26, 600, 40), "Press any key", 30, pal::text);
  out.ready->TextArray.push_back(&caption.gameObject());
  auto& info = ui::panel(e, hud, "MissionInfo", centered(0, -160, 760, 200), pal::panel, 18);
  ui::label(e, info.gameObject(), "Title", at(0.5f, 1, 0, -40, 720, 50), mission.title, 36, pal::accent);
  ui::label(e, info.gameObject(), "Briefing", at(0.5f, 0.5f, 0, -20, 720, 110), mission.briefing, 26, pal::text);
  info.gameObject().SetActive(false);
  out.ready->MissionInfo = &info.gameObject();

  // Loading cover, shown just before a scene load.
  auto& loading = ui::panel(e, hud, "Loading", fill(), kv::Color{0.05f, 0.06f, 0.09f, 1}, 0);
  ui::label(e, loading.gameObject(), "Text", centered(0, 0, 600, 80), "LOADING...", 48, pal::text);
  loading.gameObject().SetActive(false);
  out.loading = &loading.gameObject();
  // The HUD manager and the scene's effects both get this one cover, so there is a single object
  // to show before a load.
  out.hud->loading = out.loading;
  (void)look;
}

// The attempt's figures in four columns about height y of a result panel:
// time, cash, experience and the gold (the label returned).
kv::Text& rewardsRow(kv::Engine& e, kv::GameObject& panel, float y, LevelUi::SummaryRow& row,
                     const std::string& goldName) {
  struct Column {
    const char* name;
    const char* caption;
    kv::Color color;
  } const columns[] = {
      {"Time", "TIME", pal::text}, {"Cash", "CASH", pal::text}, {"Xp", "XP", pal::text}, {"Gold", "GOLD", pal::gold}};
  kv::Text* values[4] = {};
  for (int i = 0; i < 4; ++i) {
    const Column& c = columns[i];
    // Columns sit at -255, -85, 85 and 255, symmetric about the panel's centre; labels 160 wide
    // leave 10 between them.
    const float x = -255.0f + 170.0f * static_cast<float>(i);
    ui::label(e, panel, std::string(c.name) + "Caption", at(0.5f, 0.5f, x, y + 22, 160, 34), c.caption, 22, c.color);
    // Only the gold label's name differs between the panels: GoldReward on the win panel,
    // FreeModeGold on the loss panel.
    const std::string valueName = i == 3 ? goldName : std::string(c.name) + "Value";
    values[i] = &ui::label(e, panel, valueName, at(0.5f, 0.5f, x, y - 18, 160, 44), "0", 32, c.color);
  }
  // The row takes three figures, while gold goes back to the caller, which stores it in a
  // different manager field for each panel. The caller also has to set row.panel itself.
  row.time = values[0];
  row.cash = values[1];
  row.xp = values[2];
  return *values[3];
}

void buildResult(kv::Engine& e, const LevelLook& look, LevelUi& out) {
  auto& root = ui::canvas(e, "ResultScreen", 30);
  // The root is hidden before anything is added to it, so nothing of the result screen shows until
  // the game activates it.
  root.SetActive(false);
  out.resultRoot = &root;
  auto& r = root.AddComponent<GameOverMenuManager>();
  out.result = &r;
  // Order matters to whoever reads the list by index: earned is 0, empty is 1.
  r.starsSpriteList = {look.starEarned, look.starEmpty};

  auto& shade = ui::panel(e, root, "GameOverMenu", fill(), pal::dim, 0);
  r.GameOverMenu = &shade.gameObject();
  // Win panel.
  auto& win = ui::panel(e, shade.gameObject(), "WinUI", centered(0, 0, 720, 520), pal::panelOpaque, 20);
  r.WinUI = &win.gameObject();
  ui::label(e, win.gameObject(), "Title", at(0.5f, 1, 0, -55, 680, 70), "LEVEL COMPLETE", 48, pal::good);
  for (int i = 0; i < 3; ++i) {
    auto& star = ui::panel(e, win.gameObject(), "Star" + std::to_string(i + 1),
                           at(0.5f, 1, -150.0f + 150.0f * static_cast<float>(i), -160, 120, 120), kv::Color::white(), 0);
    // All three stars start empty; the manager gets them in starsList from left to right.
    star.sprite = look.starEmpty;
    r.starsList.push_back(&star);
  }
  // Index 0 is the win panel and 1 the loss panel. The scene builder goes through both rows to add
  // the WATCH buttons.
  LevelUi::SummaryRow& winRow = out.summary[0];
  winRow.panel = &win.gameObject();
  r.goldReward = &rewardsRow(e, win.gameObject(), -50, winRow, "GoldReward");
  ui::button(e, win.gameObject(), "NextButton", at(0.5f, 0, 220, 70, 200, 80), "NEXT", pal::good, &r, "NextLevel");
  ui::button(e, win.gameObject(), "RetryButton", at(0.5f, 0, 0, 70, 200, 80), "RETRY", pal::blue, &r, "Retry");
  ui::button(e, win.gameObject(), "MenuButton", at(0.5f, 0, -220, 70, 200, 80), "MENU", pal::panelLight, &r, "Continue");
  // Win and loss panels both start hidden under the shared shade, so activating the shade alone
  // shows neither.
  win.gameObject().SetActive(false);
  // Loss panel.
  auto& fail = ui::panel(e, shade.gameObject(), "FailUI", centered(0, 0, 720, 520), pal::panelOpaque, 20);
  r.FailUI = &fail.gameObject();
  ui::label(e, fail.gameObject(), "Title", at(0.5f, 1, 0, -55, 680, 70), "LEVEL FAILED", 48, pal::bad);
  // The manager keeps the object here, not the label, so it can show or hide the reason as a
  // whole.
  r.failedReason = &ui::label(e, fail.gameObject(), "FailedReason", at(0.5f, 1, 0, -140, 660, 80),
                              "The clock ran out or your vehicle was wrecked.", 26, pal::text)
                        .gameObject();
  LevelUi::SummaryRow& failRow = out.summary[1];
  failRow.panel = &fail.gameObject();
  // This row is higher than on the win panel, 10 instead of -50, to clear the skip button. The
  // figures end 230 above the panel's bottom and the button's top is at 205; at -50 they would end
  // at 170 and overlap it.
  r.freeMode = &rewardsRow(e, fail.gameObject(), 10, failRow, "FreeModeGold");
  ui::button(e, fail.gameObject(), "RetryButton", at(0.5f, 0, 110, 70, 200, 80), "RETRY", pal::blue, &r, "Retry");
  ui::button(e, fail.gameObject(), "MenuButton", at(0.5f, 0, -110, 70, 200, 80), "MENU", pal::panelLight, &r,
             "Continue");
  // Hidden until the manager shows it through skipButton. The price of 500 is plain text here and
  // again in the confirmation, so the two must be changed together.
  auto& skip = ui::button(e, fail.gameObject(), "SkipButton", at(0.5f, 0, 0, 170, 320, 70), "SKIP LEVEL  500 GOLD",
                          pal::gold, &r, "skipButtonClick", {}, 24);
  skip.gameObject().SetActive(false);
  r.skipButton = &skip.gameObject();
  fail.gameObject().SetActive(false);

  // Skip confirmation.
  auto& skipBox = dialog(e, root, "SkipUI", 620, 300, "SKIP THIS LEVEL?");
  ui::label(e, skipBox, "Text", centered(0, 10, 560, 80), "Pay 500 gold to open the next level.", 28);
  ui::button(e, skipBox, "YesButton", at(0.5f, 0, 120, 60, 200, 76), "YES", pal::good, &r, "skipLevelYesClick");
  ui::button(e, skipBox, "NoButton", at(0.5f, 0, -120, 60, 200, 76), "NO", pal::bad, &r, "skipLevelNoClick");
  // The parent is the full-screen shade, so the dim background and the box appear and vanish
  // together.
  r.SkipUI = skipBox.parent();
  r.SkipUI->SetActive(false);

  // Rate prompt in two steps.
  auto& rateShade = ui::panel(e, root, "RateUsUI", fill(), pal::dim, 0);
  // This manager sits on the shade and handles only the first YES; the other four buttons of the
  // prompt go to the result manager.
  out.rate = &rateShade.gameObject().AddComponent<RateUIMenuManager>();
  r.RateUsUI = &rateShade.gameObject();
  auto& step1 = ui::panel(e, rateShade.gameObject(), "Step1", centered(0, 0, 640, 300), pal::panel, 18);
  ui::label(e, step1.gameObject(), "Title", at(0.5f, 1, 0, -60, 600, 70), "ENJOYING THE GAME?", 40, pal::accent);
  ui::button(e, step1.gameObject(), "YesButton", at(0.5f, 0, 130, 60, 220, 76), "YES!", pal::good, out.rate,
             "enjoyingGame");
  ui::button(e, step1.gameObject(), "NotReallyButton", at(0.5f, 0, -130, 60, 220, 76), "NOT REALLY", pal::panelLight,
             &r, "closeRateUs", {}, 24);
  auto& step2 = ui::panel(e, rateShade.gameObject(), "Step2", centered(0, 0, 700, 320), pal::panel, 18);
  ui::label(e, step2.gameObject(), "Title", at(0.5f, 1, 0, -60, 660, 70), "PLEASE RATE US", 40, pal::accent);
  ui::label(e, step2.gameObject(), "Text", centered(0, 20, 640, 60), "Five stars keep the ramps coming!", 26);
  ui::button(e, step2.gameObject(), "RateButton", at(0.5f, 0, 220, 60, 200, 76), "RATE", pal::good, &r, "RateUSURL");
  ui::button(e, step2.gameObject(), "LaterButton", at(0.5f, 0, 0, 60, 200, 76), "LATER", pal::panelLight, &r,
             "closeRateUs");
  ui::button(e, step2.gameObject(), "NeverButton", at(0.5f, 0, -220, 60, 200, 76), "NEVER", pal::bad, &r,
             "NeverShoRateUS");
  out.rate->UI1 = &step1.gameObject();
  out.rate->UI2 = &step2.gameObject();
  // Step 1 stays active under the hidden shade, so activating the shade opens the prompt on its
  // first question. UI1 and UI2 give the manager what it needs to move on to the second.
  step2.gameObject().SetActive(false);
  rateShade.gameObject().SetActive(false);

  // Interstitial cover.
  auto& cover = ui::panel(e, root, "ViewAdvertisment", fill(), kv::Color{0.02f, 0.02f, 0.03f, 1}, 0);
  ui::label(e, cover.gameObject(), "Text", centered(0, 0, 700, 80), "ADVERTISEMENT", 44, pal::text);
  cover.gameObject().SetActive(false);
  r.ViewAdvertisment = &cover.gameObject();
}

void buildPause(kv::Engine& e, LevelUi& out) {
  auto& root = ui::canvas(e, "PauseMenu", 20);
  out.pause = &root.AddComponent<PauseMenuManager>();
  auto& box = dialog(e, root, "Panel", 520, 540, "PAUSED");
  out.resumeButton =
      &ui::button(e, box, "ResumeButton", centered(0, 100, 320, 76), "RESUME", pal::good, out.pause, "Resume");
  ui::button(e, box, "RetryButton", centered(0, 10, 320, 76), "RETRY", pal::blue, out.pause, "Retry");
  // No handler is set here, and the button is kept in LevelUi so that the code owning the controls
  // overlay can reach it.
  out.controlsButton = &ui::button(e, box, "ControlsButton", centered(0, -80, 320, 76), "Controls", pal::panelLight);
  ui::button(e, box, "MenuButton", centered(0, -170, 320, 76), "MENU", pal::panelLight, out.pause, "Continue");
  // Room at the bottom left for the native banner; the game's own card shows
  // there while none has loaded.
  auto& placeholder = ui::panel(e, root, "NativeAdPlaceholder", at(0, 0, 180, 150, 300, 250), pal::panelLight);
  ui::label(e, placeholder.gameObject(), "Title", at(0.5f, 1, 0, -60, 280, 50), "KORVATH", 40, pal::accent).bold = true;
  ui::label(e, placeholder.gameObject(), "Text", at(0.5f, 0.5f, 0, -20, 280, 90),
            "Free gold for a video\nin the garage", 24);
  // The controller sits on the pause root and holds the card, so it can swap the card for a
  // banner.
  root.AddComponent<CustomNativeController>().CustomNativeAd = &placeholder.gameObject();
  // Only the root is hidden. The dialog inside stays active, so one SetActive on the root opens
  // the whole menu; the revive and leave screens work the same way.
  root.SetActive(false);
  out.pauseRoot = &root;
}

void buildRevive(kv::Engine& e, LevelUi& out) {
  auto& root = ui::canvas(e, "ReviveMenu", 25);
  out.revive = &root.AddComponent<ReviveMenuManager>();
  auto& box = dialog(e, root, "Panel", 640, 340, "CONTINUE?");
  ui::label(e, box, "Text", centered(0, 20, 580, 80), "Watch a video to keep going from the last checkpoint.", 26);
  ui::button(e, box, "YesButton", at(0.5f, 0, 130, 60, 220, 80), "WATCH", pal::good, out.revive, "YesRevive");
  ui::button(e, box, "NoButton", at(0.5f, 0, -130, 60, 220, 80), "NO THANKS", pal::bad, out.revive, "NoRevive", {},
             24);
  root.SetActive(false);
  out.reviveRoot = &root;
}

// This canvas has no manager of its own, so both buttons do nothing until bindBackKey connects
// them. NO wears the good colour and YES the bad one, since YES gives up the attempt.
void buildLeaveConfirm(kv::Engine& e, LevelUi& out) {
  auto& root = ui::canvas(e, "LeaveConfirm", 35);
  auto& box = dialog(e, root, "Panel", 620, 320, "LEAVE THE RUN?");
  ui::label(e, box, "Text", centered(0, 15, 560, 80), "Back to the menus: this attempt is lost.", 26);
  out.leaveYes = &ui::button(e, box, "YesButton", at(0.5f, 0, 120, 60, 200, 76), "YES", pal::bad);
  out.leaveNo = &ui::button(e, box, "NoButton", at(0.5f, 0, -120, 60, 200, 76), "NO", pal::good);
  root.SetActive(false);
  out.leaveRoot = &root;
}

}  // namespace

LevelUi buildLevelUi(kv::Engine& e, const LevelLook& look, const MissionText& mission) {
  LevelUi out;
  buildHud(e, look, mission, out);
  buildResult(e, look, out);
  buildPause(e, out);
  buildRevive(e, out);
  buildLeaveConfirm(e, out);
  // These links need the roots that buildResult and buildRevive stored, so they come after both;
  // any earlier they would be unset.
  out.hud->gameOverMenu = out.resultRoot;
  out.hud->reviveMenu = out.reviveRoot;
  return out;
}

// Call it after buildLevelUi, once the back key's object exists. It hands over the dialog to open
// and connects its two answers, YES to Leave and NO to Stay.
void bindBackKey(LevelUi& ui, BackController& back) {
  back.confirm = ui.leaveRoot;
  ui.leaveYes->addListener(back, "Leave");
  ui.leaveNo->addListener(back, "Stay");
}

// Gives the spawner the objects it shows, and makes it the receiver of the pause and reset
// buttons. Calling this twice would add the listeners a second time, so it belongs once in the
// scene's construction.
void bindSpawner(LevelUi& ui, VehicleSpawner& spawner) {
  ui.pauseButton->addListener(spawner, "PauseGame");
  ui.resetButton->addListener(spawner, "ResetCar");
  spawner.PauseMenu = ui.pauseRoot;
  spawner.resetAnim = ui.resetAnim;
  spawner.reviveText = ui.reviveText;
}

}  // namespace content::level
