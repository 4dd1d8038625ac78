// The main menu and the balances bar over every screen.
#include <string>

#include "content/menus/ui_scene_build.h"
#include "game/menus/main_menu_manager.h"

namespace content::menus {

namespace p = ui::palette;

void buildTopBar(MenuBuild& b) {
  auto& e = b.e;
  // The anchors run from the top left to the top right corner, so a width of 0 means no more than
  // the full width of the canvas. With the pivot on the top edge, the 84 units of height hang down
  // from it.
  ui::Rect r;
  r.anchorMin = {0, 1};
  r.anchorMax = {1, 1};
  r.pivot = {0.5f, 1};
  r.size = {0, 84};
  auto& bar = ui::panel(e, b.menuCanvas, "TopBar", r, kv::Color{0.04f, 0.05f, 0.09f, 0.85f}, 0);
  // The bar, the rank panel and the balance pills let taps pass through; only the free gold button
  // is meant to take them.
  bar.raycastTarget = false;
  auto& top = bar.gameObject();

  auto& rank = ui::panel(e, top, "Rank", ui::at(0, 0.5f, 130, 0, 210, 58), look::neutral, 29);
  rank.raycastTarget = false;
  ui::label(e, rank.gameObject(), "Caption", ui::at(0, 0.5f, 52, 0, 90, 40), "RANK", look::small, look::muted);
  auto& rankValue = ui::label(e, rank.gameObject(), "Value", ui::at(1, 0.5f, -55, 0, 100, 44), "1", look::heading);
  rankValue.bold = true;
  b.hub.PlayerRankText = &rankValue;

  // x is measured from the bar's right edge to the pill's centre. Gold at -430 covers -530 to
  // -330, the 52 wide free gold button at -292 covers -318 to -266, and cash at -140 covers -240
  // to -40, so the three do not overlap.
  auto pill = [&](const char* name, float x, std::shared_ptr<kv::Texture> currency) -> kv::Text& {
    auto& back = ui::panel(e, top, name, ui::at(1, 0.5f, x, 0, 200, 58), kv::Color{0, 0, 0, 0.45f}, 29);
    back.raycastTarget = false;
    return price(e, back.gameObject(), "Balance", ui::fill(6), std::move(currency), look::heading - 4);
  };
  b.hub.PlayerGoldText = &pill("Gold", -430, b.art.coin);
  // Free gold for a watched ad, at the gold's side.
  ui::button(e, top, "FreeGold", ui::at(1, 0.5f, -292, 0, 52, 52), "+", p::good, &b.hub, "AdGold", {}, look::heading);
  b.hub.PlayerCashText = &pill("Cash", -140, b.art.cash);
}

void buildMainMenu(MenuBuild& b) {
  auto& e = b.e;
  auto& s = screen(e, b.menuCanvas, "MainMenu");
  b.screens[static_cast<int>(MenuNames::MAIN_MENU)] = &s;
  backdrop(e, s);

  auto& title = ui::label(e, s, "Title", ui::centered(0, 170, 900, 120), "KORVATH", 104, p::accent);
  title.bold = true;
  ui::label(e, s, "Subtitle", ui::centered(0, 95, 900, 44), "MEGA RAMP STUNTS", look::heading, look::muted);

  auto& play = ui::button(e, s, "Play", ui::centered(0, -25, 380, 120), "PLAY", p::good, &b.hub, "StartMenuDrive", {},
                          56);
  // Relies on ui::button keeping its caption in a child object named "Text".
  play.gameObject().find("Text")->GetComponent<kv::Text>()->bold = true;

  // The row of smaller buttons.
  struct Item {
    const char* name;
    const char* caption;
    // The name, as text, of the operation called on the hub, so it must match the hub's spelling.
    const char* op;
  };
  const Item row[] = {
      {"Settings", "SETTINGS", "openSettings"}, {"Rate", "RATE US", "RateUs"},
      {"MoreGames", "MORE GAMES", "MoreGames"}, {"Social", "FOLLOW US", "FB"},
      {"Share", "SHARE", "WhatsApp"},            {"Leaderboard", "LEADERBOARD", "ShowLeaderBoard"},
  };
  // The 6 is the number of entries in row and has to change with it. The row is 6 * 186 + 5 * 14 =
  // 1186 wide, so the centres run from -500 to 500 in steps of 200.
  const float width = 186, gap = 14;
  float x = -(6 * width + 5 * gap) / 2 + width / 2;
  for (const Item& it : row) {
    auto& button = ui::button(e, s, it.name, ui::centered(x, -250, width, 66), it.caption, look::neutral, &b.hub, it.op,
                              {}, look::small);
    // The std::string makes this compare the letters; two char pointers would compare addresses.
    if (std::string(it.name) == "Leaderboard") b.leaderboard = &button;
    x += width + gap;
  }
}

}  // namespace content::menus
