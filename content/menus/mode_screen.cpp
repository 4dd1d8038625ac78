// The mode screen: free drive, career and the mega-ramp series behind its lock.
#include "content/menus/ui_scene_build.h"
#include "game/menus/main_menu_manager.h"
#include "game/menus/mode_selection_menu.h"

namespace content::menus {

namespace p = ui::palette;

void buildModeScreen(MenuBuild& b) {
  auto& e = b.e;
  auto& s = screen(e, b.menuCanvas, "ModeSelection");
  b.screens[static_cast<int>(MenuNames::MODE_SELCT_MENU)] = &s;
  backdrop(e, s);
  screenTitle(e, s, "CHOOSE A MODE");
  backButton(e, s, b.hub);
  auto& menu = s.AddComponent<ModeSelectionMenu>();

  struct Card {
    const char* name;
    const char* caption;
    const char* blurb;
    kv::Color color;
    int mode;
  };
  const Card cards[] = {
      {"FreeDrive", "FREE DRIVE", "Roam the city's ramps\nwith no clock", p::blue, 1},
      {"Career", "CAREER", "15 levels against the clock\nfor up to three stars", p::good, 2},
      {"MegaRamp", "MEGA RAMP", "10 levels of giant ramps", look::purple, 3},
  };
  float x = -390;
  kv::GameObject* mega = nullptr;
  for (const Card& c : cards) {
    auto& button = ui::button(e, s, c.name, ui::centered(x, -40, 350, 400), "", c.color, &menu, "SelectMode", c.mode);
    auto& go = button.gameObject();
    auto& caption = ui::label(e, go, "Caption", ui::at(0.5f, 1, 0, -70, 320, 60), c.caption, look::title);
    caption.bold = true;
    ui::label(e, go, "Blurb", ui::centered(0, -40, 320, 120), c.blurb, look::body);
    icon(e, go, "Icon", ui::at(0.5f, 0, 0, 70, 70, 70), b.art.play);
    if (c.mode == 3) mega = &go;
    x += 390;
  }

  // The lock over the mega-ramp button: a tap explains it.
  // Opaque, so the card's own captions do not show through under the hint;
  // the lock names the mode itself.
  auto& overlay = ui::button(e, *mega, "LockOverlay", ui::fill(), "", kv::Color{0.06f, 0.07f, 0.11f, 1}, &menu,
                             "showEndlessLockInfo");
  bind(overlay, *b.sounds.locked, "Play");
  overlay.gameObject().GetComponent<kv::Image>()->cornerRadius = 14;
  auto& lockedTitle = ui::label(e, overlay.gameObject(), "Title", ui::at(0.5f, 1, 0, -70, 320, 60), "MEGA RAMP",
                                look::title, look::muted);
  lockedTitle.bold = true;
  icon(e, overlay.gameObject(), "Padlock", ui::centered(0, 30, 110, 110), b.art.padlock);
  ui::label(e, overlay.gameObject(), "Hint", ui::centered(0, -70, 320, 70), "Open career level 5\nto play", look::body);
  menu.lockOverlay = &overlay.gameObject();

  // The explanation dims the screen behind it and goes with its screen (a
  // back key or a screen change never leaves it up for the next visit).
  auto& info = ui::panel(e, s, "EndlessModeInfo", ui::fill(), p::dim, 0);
  auto& card = ui::panel(e, info.gameObject(), "Card", ui::centered(0, -40, 620, 300), look::card, 20);
  s.AddComponent<ClosesWithScreen>().popup = &info.gameObject();
  auto& infoTitle = ui::label(e, card.gameObject(), "Title", ui::at(0.5f, 1, 0, -50, 560, 50), "MEGA RAMP LOCKED",
                              look::heading, p::accent);
  infoTitle.bold = true;
  ui::label(e, card.gameObject(), "Text", ui::centered(0, 10, 560, 90),
            "Finish career level 4 to open\nthe mega ramp series.", look::body, look::muted);
  ui::button(e, card.gameObject(), "Ok", ui::at(0.5f, 0, 0, 60, 200, 70), "OK", p::accent, &menu,
             "hideEndlessLockInfo", {}, look::body);
  info.gameObject().SetActive(false);
  menu.endlessModeInfo = &info.gameObject();
}

}  // namespace content::menus
