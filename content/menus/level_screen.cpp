// The environment and level screen: three environment buttons with their
// locks and prices, and the career (15) and mega-ramp (10) level grids.
#include <string>

#include "content/content_cache.h"
#include "content/menus/menu_dressing.h"
#include "content/menus/ui_scene_build.h"
#include "game/menus/enviornment_selection_menu.h"
#include "game/menus/level_selection_menu_manager.h"
#include "game/menus/main_menu_manager.h"

namespace content::menus {

namespace p = ui::palette;

namespace {

// The level counts size the grids and also go to LevelSelectionMenuManager, so the cells built and
// the levels managed agree.
constexpr int kCareerLevels = 15, kMegaLevels = 10, kColumns = 5;
constexpr float kCellW = 150, kCellH = 132, kGap = 16;

// Pads 0 to 9 only: 7 gives "07", 12 stays "12", and a negative number is left as it is.
std::string twoDigits(int n) {
  std::string digits = std::to_string(n);
  if (n >= 0 && n < 10) digits.insert(digits.begin(), '0');
  return digits;
}

// One level button with its four looks, number and stars.
LevelUIController& levelCell(MenuBuild& b, kv::GameObject& grid, int id, ui::Rect r) {
  // The cell holds four faces stacked over its full area, and the LevelUIController gets a pointer
  // to each so that it can choose which one shows. The texts and stars are siblings of the faces,
  // not children, so they do not vanish when a face is switched off.
  auto& e = b.e;
  auto& cell = ui::group(e, grid, "Level" + twoDigits(id), r);
  auto& level = cell.AddComponent<LevelUIController>();
  level.levelID = id;
  // Each face is wired to the same OnClick, so the controller gets the tap whichever face is
  // showing.
  auto face = [&](const char* name, kv::Color color) -> kv::Button& {
    auto& button = ui::button(e, cell, name, ui::fill(), "", color, &level, "OnClick");
    return button;
  };
  level.levelButton = &face("Button", p::blue);
  level.levelButtonCurrent = &face("Current", p::accent);
  auto& padlock = face("Padlock", look::neutral);
  icon(e, padlock.gameObject(), "Icon", ui::centered(0, -6, 36, 36), b.art.padlock, kv::Color{1, 1, 1, 0.8f});
  level.lockImage = &padlock.gameObject();
  bind(padlock, *b.sounds.locked, "Play");  // the padlock face shows only while the level is locked
  auto& badge = face("AdBadge", look::purple);
  icon(e, badge.gameObject(), "Icon", ui::centered(0, -6, 40, 34), b.art.video);
  level.freeLockedImage = &badge.gameObject();

  auto& number = ui::label(e, cell, "Number", ui::at(0.5f, 1, 0, -30, 120, 44), std::to_string(id), 36);
  number.bold = true;
  level.levelNoText = &number;
  // Under the number the player's best; under each star the time (or on a
  // survival mission the health) it takes.
  level.bestText = &ui::label(e, cell, "Best", ui::at(0.5f, 0, 0, 62, 144, 22), "", 18, look::muted);
  auto& stars = ui::group(e, cell, "Stars", ui::at(0.5f, 0, 0, 36, 148, 26));
  auto& needs = ui::group(e, cell, "StarTimes", ui::at(0.5f, 0, 0, 12, 148, 20));
  // Star i + 1 goes to index i of both lists, and both use the same x (-48, 0, 48), so the
  // requirement text stands right under its star.
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 1);
    level.starsList.push_back(&icon(e, stars, "Star" + n, ui::centered(-48.0f + 48 * i, 0, 26, 26), b.art.starEmpty));
    level.starTimesList.push_back(&ui::label(e, needs, "Star" + n, ui::centered(-48.0f + 48 * i, 0, 52, 20), "", 16));
  }
  // The order counts: earned is index 0 and empty is index 1.
  level.starsSpriteList = {b.art.starEarned, b.art.starEmpty};
  return level;
}

// Appends its cells to b.grid->levelsList, so b.grid must be set before the call.
kv::GameObject& levelGrid(MenuBuild& b, kv::GameObject& s, const char* name, int levels) {
  // Rounds up, so a part-filled last row still gets its height: 15 levels give 3 rows and 10 give
  // 2. With 5 columns the width is 5 * 150 + 4 * 16 = 814, and 3 rows are 3 * 132 + 2 * 16 = 428
  // high.
  const int rows = (levels + kColumns - 1) / kColumns;
  const float w = kColumns * kCellW + (kColumns - 1) * kGap, h = rows * kCellH + (rows - 1) * kGap;
  auto& grid = ui::group(b.e, s, name, ui::centered(190, -60, w, h));
  for (int id = 1; id <= levels; ++id) {
    // Ids count from 1, so one is taken off first. Level 7 lands in column 1, row 1, with its
    // centre at x = 75 + 166 = 241 and y = -66 - 148 = -214 from the grid's top left corner.
    const int col = (id - 1) % kColumns, row = (id - 1) / kColumns;
    ui::Rect r = ui::at(0, 1, kCellW / 2 + col * (kCellW + kGap), -kCellH / 2 - row * (kCellH + kGap), kCellW, kCellH);
    b.grid->levelsList.push_back(&levelCell(b, grid, id, r));
  }
  return grid;
}

}  // namespace

void buildLevelScreen(MenuBuild& b) {
  auto& e = b.e;
  auto& s = screen(e, b.menuCanvas, "LevelSelection");
  b.screens[static_cast<int>(MenuNames::ENVIORNMENT_SELECTION)] = &s;
  backdrop(e, s);
  auto& title = screenTitle(e, s, "CAREER");
  backButton(e, s, b.hub);

  auto& environments = s.AddComponent<EnviornmentSelectionMenu>();
  environments.menuManger = &b.hub;
  b.environments = &environments;
  auto& grid = s.AddComponent<LevelSelectionMenuManager>();
  grid.menuManger = &b.hub;
  grid.careerLevels = kCareerLevels;
  grid.megaLevels = kMegaLevels;
  // Adds one rule per career course in the courses' order; the mega-ramp levels get none here.
  for (const level::Course& c : contentCache(e).levels().career) {
    LevelStarRule rule;
    rule.budget = c.time;
    // Survival differs from Open, so a survival course has both timed and survival set.
    rule.timed = c.mission != level::Mission::Open;
    rule.survival = c.mission == level::Mission::Survival;
    // Without health stars on the course, the rule keeps its default limits.
    if (c.healthStars) rule.threeStarHealth = c.healthStars->three, rule.twoStarHealth = c.healthStars->two;
    grid.starRules.push_back(rule);
  }
  // Has to come before the levelGrid calls below, which reach the manager through this pointer.
  b.grid = &grid;

  // Environment buttons: straight into the level scene with the selected vehicle.
  ui::label(e, s, "EnvironmentsCaption", ui::centered(-470, 166, 300, 30), "QUICK PLAY", look::small, look::muted);
  // The buttons are 130 high and 145 apart, at y = 86, -59 and -204, which leaves 15 between them.
  // The id is also the argument handed to SelectEnviornMent.
  for (int id = 1; id <= 3; ++id) {
    auto& button = ui::button(e, s, "Env" + std::to_string(id), ui::centered(-470, 86.0f - 145 * (id - 1), 300, 130),
                              "", look::neutral, &environments, "SelectEnviornMent", id);
    auto& go = button.gameObject();
    // parseMenus accepts exactly three names, matching the three ids; with a shorter list, at()
    // throws.
    auto& name = ui::label(e, go, "Name", ui::centered(0, 18, 280, 50),
                           b.settings.environmentNames.at(static_cast<std::size_t>(id - 1)), look::heading);
    name.bold = true;
    ui::label(e, go, "Hint", ui::centered(0, -30, 280, 30), "PLAY HERE", look::small, look::muted);
    auto& lock = go.AddComponent<EnvironmentLockController>();
    lock.EnvironmentId = id;
    // Over the lower half, so the name stays readable.
    ui::Rect lower = ui::fill();
    lower.anchorMax = {1, 0.5f};
    // Opaque: the hint under it must not show through between the coin and the price.
    auto& overlay = ui::panel(e, go, "LockOverlay", lower, kv::Color{0.03f, 0.04f, 0.08f, 1}, 14);
    overlay.raycastTarget = false;  // the tap goes to the button, which offers the purchase
    icon(e, overlay.gameObject(), "Padlock", ui::at(0, 0.5f, 40, 0, 36, 36), b.art.padlock);
    lock.priceText = &price(e, overlay.gameObject(), "Price", ui::centered(20, 0, 170, 40), b.art.coin, look::body);
    lock.lockOverLay = &overlay.gameObject();
  }

  // LevelGridSwitch::OnEnable uses both grids without a null test, so they must be assigned before
  // it runs; the title may be null.
  auto& switcher = s.AddComponent<LevelGridSwitch>();
  // The career grid goes first, so levelsList holds the career cells at 0 to 14 and the mega-ramp
  // cells at 15 to 24. Ids start again at 1 in each grid, so an id alone does not tell which
  // series a cell belongs to.
  switcher.careerGrid = &levelGrid(b, s, "CareerGrid", kCareerLevels);
  switcher.megaGrid = &levelGrid(b, s, "MegaGrid", kMegaLevels);
  switcher.title = &title;
}

}  // namespace content::menus
