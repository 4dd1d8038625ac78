// The thirteen popups, in SubMenuNames order, and the board of bests, each
// over a dimmed backdrop with its confirm and close controls.
#include "content/menus/menu_dressing.h"

#include <cstdio>

#include "content/menus/quality_picker.h"
#include "content/menus/ui_scene_build.h"
#include "game/garage/vehicle_menu_manager.h"
#include "game/garage/vehicle_menu_manager_off_road.h"
#include "game/menus/bests_board.h"
#include "game/menus/car_unlock_popup_menu.h"
#include "game/menus/congrats_popup.h"
#include "game/menus/enviornment_selection_menu.h"
#include "game/menus/free_gold_popup.h"
#include "game/menus/level_selection_menu_manager.h"
#include "game/menus/level_up_menu_manager.h"
#include "game/menus/loading.h"
#include "game/menus/main_menu_manager.h"
#include "game/menus/no_video_alert_dialog_manager.h"
#include "game/menus/out_of_cash_menu.h"
#include "game/menus/key_binding_menu.h"
#include "game/menus/world_board_menu.h"
#include "game/menus/setting_menu_manger.h"

namespace content::menus {

namespace p = ui::palette;

namespace {

// The slot comes from the enum value, not from the order of the build calls, so a lookup by
// SubMenuNames finds the right root whichever popup was made first. Only the root is kept; a
// builder that needs the card again has to hold on to its own Popup.
void place(MenuBuild& b, SubMenuNames which, const Popup& pop) { b.popups[static_cast<int>(which)] = pop.root; }

// A close control: the hub's CloseSubMenu.
kv::Button& closeButton(MenuBuild& b, const Popup& pop, float x, const std::string& caption = "CLOSE",
                        float width = 220) {
  // The default width suits a pair of buttons at -130 and 130: the centres are 260 apart, so two
  // buttons 220 wide leave a gap of 40. A wider caption needs both x and width looked at again.
  auto& c = cardButton(b.e, *pop.card, "Close", x, caption, look::neutral, width);
  bind(c, b.hub, "CloseSubMenu");
  return c;
}

// KEYS on the settings card opens the player's keys over it: each action's
// two keys, a press on one waits for the new key.
void keysPanel(MenuBuild& b, const Popup& pop) {
  auto& e = b.e;
  // The settings card's bottom row holds three buttons: KEYS covers -330 to -130, WORLD BOARD -110
  // to 110 and CLOSE 130 to 330. That leaves gaps of 20 on a card that ends at 360 either side, so
  // none of them can grow alone.
  auto& open = cardButton(e, *pop.card, "KeysButton", -230, "KEYS", look::neutral, 200);
  // Opaque, so nothing of the settings shows through.
  auto& panel = ui::panel(e, *pop.card, "Keys", ui::fill(), {look::card.r, look::card.g, look::card.b, 1}, 20);
  auto& menu = panel.gameObject().AddComponent<KeyBindingMenu>();
  ui::label(e, panel.gameObject(), "Title", ui::at(0.5f, 1, 0, -48, 680, 56), "KEYS", look::heading, p::accent).bold =
      true;
  // One row per kv::Action, in enum order, so the row number is the action plus one. Rows are 44
  // high and 50 apart, the first at 226 and the eighth at -124. The message line stands at -180,
  // so a change to the count or the spacing has to keep the last row above it.
  for (int a = 0; a < kv::kActionCount; ++a) {
    const float y = 226 - 50.0f * static_cast<float>(a);
    const std::string row = "Row" + std::to_string(a + 1);
    ui::label(e, panel.gameObject(), row + "Action", ui::centered(-170, y, 280, 44),
              kv::KeyBindings::actionName(static_cast<kv::Action>(a)), look::small)
        .alignment = kv::TextAnchor::MiddleLeft;
    // This reference is used only within the same pass, before the next emplace_back can move the
    // list's elements. The keys below are assigned by index, not appended, so a new element must
    // already have room for kSlots entries.
    auto& slots = menu.slots.emplace_back();
    for (int s = 0; s < kv::KeyBindings::kSlots; ++s) {
      // Listen takes a single number, so action and slot are packed into one. With two keys per
      // action, the second key of action 3 sends 3 * 2 + 1 = 7; dividing by kSlots gives the
      // action back and the remainder gives the slot.
      auto& key = ui::button(e, panel.gameObject(), row + "Key" + std::to_string(s + 1),
                             ui::centered(70 + 170.0f * static_cast<float>(s), y, 150, 42), "-", look::neutral, &menu,
                             "Listen", a * kv::KeyBindings::kSlots + s, look::small);
      // The menu is given the caption inside the button, found by its child name "Text", so that
      // it can write the key's name in place of the "-".
      slots[static_cast<std::size_t>(s)] = key.gameObject().find("Text")->GetComponent<kv::Text>();
    }
  }
  menu.message = &message(e, panel.gameObject(), "Message", -180, "", look::small, look::muted);
  bind(cardButton(e, panel.gameObject(), "Defaults", -130, "DEFAULTS", look::neutral), menu, "ResetDefaults");
  bind(cardButton(e, panel.gameObject(), "Done", 130, "DONE", p::good), menu, "Hide");
  // The panel starts hidden, and the button that shows it stands on the card, outside the panel,
  // so it is there to press while the panel is off.
  panel.gameObject().SetActive(false);
  bind(open, menu, "Show");
}

// WORLD BOARD on the settings card opens, over it, the switch that sends the
// player's new bests to the world board and the name shown there.
void worldBoardPanel(MenuBuild& b, const Popup& pop) {
  auto& e = b.e;
  auto& open = cardButton(e, *pop.card, "WorldBoardButton", 0, "WORLD BOARD", look::neutral, 220);
  auto& panel =
      ui::panel(e, *pop.card, "WorldBoard", ui::fill(), {look::card.r, look::card.g, look::card.b, 1}, 20);
  // Built the same way as the keys panel: the menu component lives on the panel it hides, an
  // opaque panel covers the whole card, and the opening button stays outside it.
  auto& menu = panel.gameObject().AddComponent<WorldBoardMenu>();
  ui::label(e, panel.gameObject(), "Title", ui::at(0.5f, 1, 0, -48, 680, 56), "WORLD BOARD", look::heading,
            p::accent)
      .bold = true;
  message(e, panel.gameObject(), "About1", 210, "The world board reruns each new best you send", look::small);
  message(e, panel.gameObject(), "About2", 178, "and ranks the verified times of every player.", look::small);
  menu.uploads = &ui::toggle(e, panel.gameObject(), "Uploads", ui::centered(0, 100, 420, 60), "SEND MY NEW BESTS",
                             true, &menu, "SetUploads");
  ui::label(e, panel.gameObject(), "NameCaption", ui::centered(-200, 10, 160, 44), "NAME", look::small).alignment =
      kv::TextAnchor::MiddleLeft;
  // The name field is a button: its caption shows the current name and a press starts the editing.
  // menu.name below points at that caption, so the "-" is only what stands there until the menu
  // writes to it.
  auto& name = ui::button(e, panel.gameObject(), "Name", ui::centered(60, 10, 360, 56), "-", look::neutral, &menu,
                          "EditName", {}, look::body);
  menu.name = name.gameObject().find("Text")->GetComponent<kv::Text>();
  message(e, panel.gameObject(), "NameRule1", -50, "2 to 16 letters A-Z, digits, spaces and - _ .", look::small);
  message(e, panel.gameObject(), "NameRule2", -80, "Empty: your times show without a name.", look::small);
  menu.message = &message(e, panel.gameObject(), "Message", -160, "", look::small, look::muted);
  bind(cardButton(e, panel.gameObject(), "Done", 0, "DONE", p::good), menu, "Hide");
  panel.gameObject().SetActive(false);
  bind(open, menu, "Show");
}

// The card is laid out by fixed heights from its centre: the control choices at 90, the sound
// switch at -30, the three volume rows at -88, -132 and -176, and the graphics row at -226, with
// the bottom buttons under them. Adding or moving a row means shifting those below it by hand.
void settings(MenuBuild& b) {
  auto& e = b.e;
  Popup pop = popup(e, b.popupCanvas, "Settings", "SETTINGS", 720, 700);
  auto& menu = pop.root->AddComponent<SettingMenuManger>();
  message(e, *pop.card, "ControlsCaption", 190, "CONTROLS", look::small);
  struct Choice {
    const char* name;
    const char* caption;
    int index;
  };
  // The index does two jobs: it is the value ChangeController receives, and it decides below which
  // of the menu's image fields gets the picture. Reordering the entries only moves the buttons on
  // screen; changing an index changes the control scheme that is chosen.
  const Choice choices[] = {{"Buttons", "BUTTONS", 0}, {"Tilt", "TILT", 1}, {"Steering", "WHEEL", 2}};
  float x = -210;
  for (const Choice& c : choices) {
    auto& button = ui::button(e, *pop.card, c.name, ui::centered(x, 90, 180, 150), "", look::neutral, &menu,
                              "ChangeController", c.index);
    // No picture is given here, because each choice has two looks and the menu holds both of them.
    auto& picture = icon(e, button.gameObject(), "Icon", ui::centered(0, 14, 84, 84), nullptr);
    ui::label(e, button.gameObject(), "Caption", ui::at(0.5f, 0, 0, 22, 170, 30), c.caption, look::small);
    if (c.index == 0) menu.buttons = &picture;
    if (c.index == 1) menu.Tilt = &picture;
    if (c.index == 2) menu.Steering = &picture;
    x += 210;
  }
  // Each pair keeps MenuArt's order, not chosen first and chosen second. Swapping the two would
  // light up the wrong controls.
  menu.buttonsSprite = {b.art.buttons[0], b.art.buttons[1]};
  menu.TiltSprite = {b.art.tilt[0], b.art.tilt[1]};
  menu.SteeringSprite = {b.art.wheel[0], b.art.wheel[1]};
  menu.toggleSound = &ui::toggle(e, *pop.card, "Sound", ui::centered(0, -30, 300, 60), "SOUND", true, &menu,
                                 "ToggleSound");
  // The player's own levels under the sound switch, which stays the mute.
  buildSoundLevels(e, *pop.card, -88, 44);
  // Graphics: what the window spends on the 3D view.
  auto& graphics = ui::group(e, *pop.card, "Graphics", ui::centered(0, -226, 600, 44));
  auto& picker = graphics.AddComponent<QualityPicker>();
  ui::label(e, graphics, "Caption", ui::centered(-215, 0, 170, 44), "GRAPHICS", look::small).alignment =
      kv::TextAnchor::MiddleLeft;
  // AUTO leaves the choice to the window (what its renderer draws well).
  const char* levels[4] = {"AUTO", "LOW", "MEDIUM", "HIGH"};
  // These are the object names and the array above holds the captions; both are read with the same
  // i, so they must stay in the same order.
  const char* levelNames[4] = {"Auto", "Low", "Medium", "High"};
  for (int i = 0; i < 4; ++i) {
    // The value sent is one less than the button's place: AUTO sends -1, LOW 0, MEDIUM 1 and HIGH
    // 2. picker.buttons is filled by place, so the button for a quality q is at q + 1. The centres
    // run from -68 to 247, which puts the last edge at 297, just inside the group's half width of
    // 300.
    auto& button = ui::button(e, graphics, levelNames[i], ui::centered(-68 + 105.0f * i, 0, 100, 40), levels[i],
                              look::neutral, &picker, "SetQuality", i - 1, look::small);
    picker.buttons[static_cast<std::size_t>(i)] = button.gameObject().GetComponent<kv::Image>();
  }
  closeButton(b, pop, 230, "CLOSE", 200);
  keysPanel(b, pop);  // last: drawn over the card
  worldBoardPanel(b, pop);
  place(b, SubMenuNames::SETTING_MENU, pop);
}

// CAR_UNLOCK_POPUP / CAR_UPGRADE_POPUP: the price and the showroom's purchase.
void carPurchase(MenuBuild& b, bool upgrade) {
  // One builder makes both popups, so a change of layout reaches the two of them. The flag
  // switches the object name, the wording, the currency's picture, the showroom operation and the
  // slot the popup is stored in.
  auto& e = b.e;
  Popup pop = popup(e, b.popupCanvas, upgrade ? "CarUpgrade" : "CarUnlock",
                    upgrade ? "UPGRADE THIS VEHICLE?" : "BUY THIS VEHICLE?");
  auto& menu = pop.root->AddComponent<CarUnlockPopupMenu>();
  menu.isUpgrade = upgrade;
  message(e, *pop.card, "Text", 60, upgrade ? "Every figure rises by a tenth." : "It is yours for good.");
  menu.requiredCoins = &price(e, *pop.card, "Price", ui::centered(0, -10, 260, 56), upgrade ? b.art.cash : b.art.coin);
  auto& confirm = cardButton(e, *pop.card, "Confirm", -130, upgrade ? "UPGRADE" : "BUY", p::good);
  // The purchase, then the popup closes itself.
  if (b.showroom) bind(confirm, *b.showroom, upgrade ? "upgrade" : "Unlock");
  // The off-road showroom is bound for buying only; the upgrade popup never calls it. Either
  // showroom may be absent from the scene, hence the null checks.
  if (b.offRoadShowroom && !upgrade) bind(confirm, *b.offRoadShowroom, "Unlock");
  bind(confirm, *b.sounds.purchase, "Play");
  bind(confirm, b.hub, "CloseSubMenu");
  closeButton(b, pop, 130, "CANCEL");
  place(b, upgrade ? SubMenuNames::CAR_UPGRADE_POPUP : SubMenuNames::CAR_UNLOCK_POPUP, pop);
}

void outOfCash(MenuBuild& b) {
  auto& e = b.e;
  Popup pop = popup(e, b.popupCanvas, "OutOfCash", "NOT ENOUGH GOLD");
  auto& menu = pop.root->AddComponent<OutOfCashMenu>();
  message(e, *pop.card, "NeededCaption", 80, "You need this much more:", look::small);
  menu.requiredCoins = &price(e, *pop.card, "Needed", ui::centered(0, 36, 260, 50), b.art.coin);
  message(e, *pop.card, "HeldCaption", -16, "You hold:", look::small);
  menu.totalCoins = &price(e, *pop.card, "Held", ui::centered(0, -56, 260, 46), b.art.coin, look::body);
  // Gold or cash, by the purchase that fell short.
  menu.title = pop.card->find("Title")->GetComponent<kv::Text>();
  // price() hands back only the figure, so the icon is reached through the figure's parent, as the
  // sibling named "Currency". Renaming that child in price() would break this lookup. The icons
  // are stored with the needed amount first and the held amount second.
  for (kv::Text* figure : {menu.requiredCoins.get(), menu.totalCoins.get()})
    menu.currencyIcons.push_back(figure->gameObject().parent()->find("Currency")->GetComponent<kv::Image>());
  // Both icons are built with the coin; the two pictures are handed over so that the menu can show
  // either currency with the same card.
  menu.goldSprite = b.art.coin;
  menu.cashSprite = b.art.cash;
  auto& more = cardButton(e, *pop.card, "FreeGold", -130, "FREE GOLD", look::purple);
  bind(more, b.hub, "AdGold");
  closeButton(b, pop, 130);
  // With no lock mark and playOnShow set, the sound hangs on the root being shown and on nothing
  // else, which is why it goes on the root and not on a button.
  lockedSound(e, b.sounds, *pop.root, nullptr, true);  // a "no" as it shows
  place(b, SubMenuNames::OUT_OF_CASH, pop);
}

void environmentUnlock(MenuBuild& b) {
  auto& e = b.e;
  Popup pop = popup(e, b.popupCanvas, "EnvUnlock", "UNLOCK THIS PLACE?");
  auto& menu = pop.root->AddComponent<EnvironmentPopupManager>();
  message(e, *pop.card, "Text", 60, "Drive here whenever you like.");
  menu.requiredCoins = &price(e, *pop.card, "Price", ui::centered(0, -10, 260, 56), b.art.coin);
  // The purchase starts the level scene and opens the loading panel over this one.
  auto& confirm = cardButton(e, *pop.card, "Confirm", -130, "UNLOCK", p::good);
  // b.environments is used without a null check, so it must be set before buildPopups runs. Unlike
  // the vehicle purchase, no CloseSubMenu is bound here, because the loading panel comes up over
  // this popup.
  bind(confirm, *b.environments, "UnlockEnviornment");
  bind(confirm, *b.sounds.purchase, "Play");
  closeButton(b, pop, 130, "CANCEL");
  place(b, SubMenuNames::ENV_UNLOCK_POPUP, pop);
}

// Made from a plain panel instead of popup(): an opaque colour hides the whole screen, there is no
// card, and there is no control to close it with.
void loading(MenuBuild& b) {
  auto& e = b.e;
  // addMenuEffects finds this panel by the name "Loading" and its child by the name "Title" to
  // make the title blink. Renaming either one drops the effect without an error.
  auto& root = ui::panel(e, b.popupCanvas, "Loading", ui::fill(), look::backdrop, 0);
  auto& title = ui::label(e, root.gameObject(), "Title", ui::centered(0, 60, 600, 80), "LOADING", look::title, p::accent);
  title.bold = true;
  auto& loadingBar = root.gameObject().AddComponent<Loading>();
  loadingBar.fillBar = &ui::bar(e, root.gameObject(), "Bar", ui::centered(0, -20, 620, 28), p::accent, 0);
  ui::label(e, root.gameObject(), "Hint", ui::centered(0, -90, 800, 40), "Tip: land on all four wheels to keep your speed.",
            look::small, look::muted);
  // The bar is fed by time, a second and a half by default, and not by how far the scene has
  // actually loaded.
  auto& feed = root.gameObject().AddComponent<LoadingBarFeed>();
  feed.loading = &loadingBar;
  root.gameObject().SetActive(false);
  // Stored by hand because place() expects a Popup, and this panel has none. It must sit in the
  // LOADING slot like the others to be found by its enum value.
  b.popups[static_cast<int>(SubMenuNames::LOADING)] = &root.gameObject();
}

void congrats(MenuBuild& b) {
  auto& e = b.e;
  Popup pop = popup(e, b.popupCanvas, "Congrats", "CONGRATULATIONS!");
  auto& menu = pop.root->AddComponent<CongratsPopup>();
  message(e, *pop.card, "Text", 60, "Thanks for watching. Your reward:");
  menu.requiredCoins = &price(e, *pop.card, "Reward", ui::centered(0, -10, 240, 60), b.art.coin, look::title);
  auto& claim = cardButton(e, *pop.card, "Claim", 0, "CLAIM", p::good, 260);
  // CLAIM is the only control on this card, so the card itself offers no way past the reward.
  // Giving the reward is bound ahead of closing the popup.
  bind(claim, menu, "giveReward");
  bind(claim, b.hub, "CloseSubMenu");
  place(b, SubMenuNames::CONGRATS_POPUP, pop);
}

void freeGold(MenuBuild& b) {
  auto& e = b.e;
  Popup pop = popup(e, b.popupCanvas, "FreeGold", "FREE GOLD");
  auto& menu = pop.root->AddComponent<FreeGoldPopup>();
  icon(e, *pop.card, "Icon", ui::centered(0, 50, 90, 76), b.art.video);
  message(e, *pop.card, "Text", -30, "Watch a short video and earn gold.");
  auto& watch = cardButton(e, *pop.card, "Watch", -130, "WATCH", look::purple);
  // The close is bound ahead of the ad here, the reverse of the CLAIM buttons. If the ad call
  // brings up another popup, the close has already been dealt with and does not act on that one.
  bind(watch, b.hub, "CloseSubMenu");
  bind(watch, menu, "WatchAd");
  closeButton(b, pop, 130, "NO THANKS");
  place(b, SubMenuNames::FREE_GOLD_POPUP, pop);
}

void levelUp(MenuBuild& b) {
  auto& e = b.e;
  Popup pop = popup(e, b.popupCanvas, "LevelUp", "RANK UP!");
  auto& menu = pop.root->AddComponent<LevelUpMenuManager>();
  message(e, *pop.card, "RankCaption", 90, "Your new rank", look::small);
  // The "2" is sample text; the label is passed on as rankText so that the menu can write the rank
  // reached.
  auto& rank = message(e, *pop.card, "Rank", 40, "2", look::title, p::text);
  rank.bold = true;
  menu.rankText = &rank;
  menu.requiredCoins = &price(e, *pop.card, "Reward", ui::centered(0, -40, 240, 56), b.art.coin);
  auto& claim = cardButton(e, *pop.card, "Claim", 0, "CLAIM", p::good, 260);
  // As on the congratulations card, the reward is bound before the close, and there is no other
  // button.
  bind(claim, menu, "giveReward");
  bind(claim, b.hub, "CloseSubMenu");
  place(b, SubMenuNames::LEVEL_UP, pop);
}

void levelUnlock(MenuBuild& b) {
  auto& e = b.e;
  Popup pop = popup(e, b.popupCanvas, "LevelUnlock", "OPEN THE NEXT LEVEL");
  icon(e, *pop.card, "Icon", ui::centered(0, 50, 90, 76), b.art.video);
  message(e, *pop.card, "Text", -30, "Watch a short video to open it now.");
  auto& watch = cardButton(e, *pop.card, "Watch", -130, "WATCH", look::purple);
  bind(watch, b.hub, "CloseSubMenu");
  // The popup has no component of its own, so the level grid does the work, and b.grid must be set
  // before this runs. Bindings go by name: the string has to match the operation's spelling on the
  // grid exactly, odd as it looks.
  bind(watch, *b.grid, "UnlockLevelButtonClik");
  closeButton(b, pop, 130, "CANCEL");
  place(b, SubMenuNames::LEVEL_UNLOCK_POPUP, pop);
}

void noVideo(MenuBuild& b) {
  auto& e = b.e;
  Popup pop = popup(e, b.popupCanvas, "NoVideo", "NO VIDEO");
  auto& menu = pop.root->AddComponent<NoVideoAlertDialogManager>();
  // The menu keeps the description's label, so the text given here is a starting text that it can
  // replace.
  menu.description = &message(e, *pop.card, "Description", 20, "No video is ready right now.\nPlease try again later.");
  // Closed like any other popup: the hub keeps this object in its list.
  closeButton(b, pop, 0, "OK");
  place(b, SubMenuNames::NO_VIDEO_POPUP, pop);
}

// This card has no button, so the player cannot dismiss it from here; whatever opens it also has
// to see that it gets closed.
void viewingAd(MenuBuild& b) {
  auto& e = b.e;
  Popup pop = popup(e, b.popupCanvas, "ViewingAd", "ADVERTISEMENT", 560, 260);
  message(e, *pop.card, "Text", -10, "Your advertisement is starting...");
  place(b, SubMenuNames::VIEWING_AD, pop);
}

void exitPopup(MenuBuild& b) {
  auto& e = b.e;
  // Room between the question and the buttons for a promoted game.
  Popup pop = popup(e, b.popupCanvas, "Exit", "LEAVING SO SOON?", 640, 480);
  message(e, *pop.card, "Text", 130, "Do you want to quit the game?");
  bind(cardButton(e, *pop.card, "Quit", -130, "QUIT", p::bad), b.hub, "ApplicationQuit");
  closeButton(b, pop, 130, "STAY");
  place(b, SubMenuNames::EXIT, pop);
}

// The board of bests, opened by the leaderboard control after its event.
// MINE: the player's own bests in two columns of rows (level, best, stars,
// date, WATCH). WORLD: a level chooser and the world board's top ten (rank,
// name, time, date, WATCH, RACE), with what is raced on the level below.
void bestsBoard(MenuBuild& b) {
  // The board is not stored in b.popups, so it has no SubMenuNames value and addMenuEffects does
  // not reach it. It opens and closes through its own Open and Close instead of the hub's
  // CloseSubMenu.
  auto& e = b.e;
  // The 25 rows match the fifteen career and ten mega-ramp levels that the mode screen announces.
  // The first column takes 13 of them and the second the other 12.
  constexpr int kRows = 25, kPerColumn = 13;
  // The card is 2 * 540 + 60 = 1140 wide: two columns, with 20 to the left, between and to the
  // right of them.
  constexpr float kColumnW = 540, kRowH = 32, kCardW = 2 * kColumnW + 60;
  Popup pop = popup(e, b.popupCanvas, "BestsBoard", "YOUR BESTS", kCardW, 620);
  auto& board = pop.root->AddComponent<BestsBoard>();
  board.title = pop.card->find("Title")->GetComponent<kv::Text>();
  board.tabLit = look::purple;
  board.tabDim = look::neutral;
  board.rowText = p::text;
  board.mineText = p::accent;
  // Makes a tab and returns the button's own background image, which the board can colour with
  // tabLit or tabDim. x is measured from the card's left edge: centres at 95 and 235 with a width
  // of 130 leave 10 between the tabs.
  auto tab = [&](const char* name, float x, const char* caption, const char* op) -> kv::Image& {
    auto& button = ui::button(e, *pop.card, name, ui::at(0, 1, x, -48, 130, 50), caption, look::neutral, &board, op, {},
                              look::small);
    return *button.gameObject().GetComponent<kv::Image>();
  };
  board.mineTab = &tab("Mine", 95, "MINE", "ShowMine");
  board.worldTab = &tab("World", 235, "WORLD", "ShowWorld");
  for (int i = 0; i < kRows; ++i) {
    const int col = i / kPerColumn, line = i % kPerColumn;
    char n[16];
    std::snprintf(n, sizeof n, "%02d", i + 1);
    auto& row = ui::group(e, *pop.card, std::string("Row") + n,
                          ui::at(0, 1, 20 + kColumnW / 2 + col * (kColumnW + 20), -105 - line * kRowH, kColumnW, kRowH - 2));
    // x is the cell's left edge, while ui::at wants the centre, hence the added half width: "Best"
    // starts at 130, is 140 wide and is centred at 200. The four cells end at 460 and WATCH takes
    // the remaining 80 of the 540, so widening one cell means narrowing another.
    auto text = [&](const char* name, float x, float w, kv::Color color) -> kv::Text& {
      return ui::label(e, row, name, ui::at(0, 0.5f, x + w / 2, 0, w, kRowH - 2), "", look::small, color,
                       kv::TextAnchor::MiddleLeft);
    };
    BestsBoard::Row r;
    r.root = &row;
    r.level = &text("Level", 0, 130, p::text);
    r.best = &text("Best", 130, 140, p::text);
    r.stars = &text("Stars", 270, 80, p::accent);
    r.date = &text("Date", 350, 110, look::muted);
    // The button sends its row's index, not a level number, so the board has to know which best it
    // put in which row. Rows are therefore added to board.rows in the same order as i.
    ui::button(e, row, "Watch", ui::at(1, 0.5f, -40, 0, 80, kRowH - 4), "WATCH", look::purple, &board, "Watch", i, 16);
    row.SetActive(false);
    board.rows.push_back(r);
  }
  // The board gets the whole object and not its text, since this line is only shown or hidden.
  board.empty = &message(e, *pop.card, "Empty", 20, "No bests yet: win a level and its best attempt is kept here.").gameObject();

  // The WORLD view, one level at a time.
  constexpr float kWorldW = 1000, kWorldRowH = 30;
  // This group covers the card and holds everything that belongs to WORLD alone, so the view is
  // switched by one object. The title, the tabs and CLOSE stay on the card and serve both views.
  auto& world = ui::group(e, *pop.card, "WorldView", ui::fill());
  board.worldView = &world;
  ui::button(e, world, "Previous", ui::at(0.5f, 1, -200, -102, 60, 44), "\u25C0", look::neutral, &board, "PreviousLevel",
             {}, look::body);
  board.levelName = &ui::label(e, world, "Level", ui::at(0.5f, 1, 0, -102, 300, 44), "Career 1", look::heading, p::text);
  board.levelName->bold = true;
  ui::button(e, world, "Next", ui::at(0.5f, 1, 200, -102, 60, 44), "\u25B6", look::neutral, &board, "NextLevel", {},
             look::body);
  board.note = &ui::label(e, world, "Note", ui::at(0.5f, 1, 0, -145, kWorldW, 30), "", look::small, look::muted);
  // Like the cell helper above, x is the left edge. The parent is a parameter so that the header
  // and the rows share one helper and their columns line up.
  auto column = [&](kv::GameObject& parent, const char* name, float x, float w, const std::string& text, kv::Color color,
                    float size = look::small) -> kv::Text& {
    return ui::label(e, parent, name, ui::at(0, 0.5f, x + w / 2, 0, w, kWorldRowH - 2), text, size, color,
                     kv::TextAnchor::MiddleLeft);
  };
  // Shared by the header and every row. The cells cover 10 to 70, 80 to 410, 420 to 570 and 580 to
  // 730; in the rows WATCH follows at 790 to 890 and RACE at 900 to 1000, the full width.
  constexpr float kRankX = 10, kNameX = 80, kTimeX = 420, kDateX = 580;
  auto& header = ui::group(e, world, "Header", ui::at(0.5f, 1, 0, -182, kWorldW, kWorldRowH));
  column(header, "Rank", kRankX, 60, "#", look::muted, 18);
  column(header, "Name", kNameX, 330, "NAME", look::muted, 18);
  column(header, "Time", kTimeX, 150, "TIME", look::muted, 18);
  column(header, "Date", kDateX, 150, "DATE", look::muted, 18);
  for (int i = 0; i < world_board::kTopRows; ++i) {
    // The names repeat those of the MINE rows, Row01 onwards, but under WorldView instead of the
    // card, so a search by name has to start from the right parent.
    char n[16];
    std::snprintf(n, sizeof n, "Row%02d", i + 1);
    auto& row = ui::group(e, world, n, ui::at(0.5f, 1, 0, -214 - i * kWorldRowH, kWorldW, kWorldRowH - 2));
    BestsBoard::WorldRow r;
    r.root = &row;
    r.rank = &column(row, "Rank", kRankX, 60, "", p::text);
    r.name = &column(row, "Name", kNameX, 330, "", p::text);
    r.time = &column(row, "Time", kTimeX, 150, "", p::text);
    r.date = &column(row, "Date", kDateX, 150, "", look::muted);
    // A separate operation from the MINE rows' "Watch", because this i counts in board.worldRows
    // and not in board.rows.
    ui::button(e, row, "Watch", ui::at(1, 0.5f, -160, 0, 100, kWorldRowH - 4), "WATCH", look::purple, &board,
               "WatchWorld", i, 16);
    auto& race = ui::button(e, row, "Race", ui::at(1, 0.5f, -50, 0, 100, kWorldRowH - 4), "RACE", p::good, &board,
                            "RaceWorld", i, 16);
    // The caption is kept as well, so the board can change what the button says row by row.
    r.race = race.gameObject().find("Text")->GetComponent<kv::Text>();
    row.SetActive(false);
    board.worldRows.push_back(r);
  }
  // The status line lies over the middle of the rows, which start hidden, and begins with the
  // loading text.
  board.status = &message(e, world, "Status", -40, BestsBoard::kLoading);
  // Centred at 330 and 260 wide, it starts at 200 and so stays clear of CLOSE, which shares the
  // bottom row and ends at 110.
  auto& own = cardButton(e, world, "RaceOwn", 330, "RACE MY OWN", look::neutral, 260);
  bind(own, board, "RaceOwn");
  board.raceOwn = &own.gameObject();
  world.SetActive(false);

  bind(cardButton(e, *pop.card, "Close", 0, "CLOSE", look::neutral), board, "Close");
  // The leaderboard control is optional; without it nothing here opens the board.
  if (b.leaderboard) bind(*b.leaderboard, board, "Open");
  // The level counts come from the grid, so the board and the level screen agree. Without a grid
  // the board keeps its own defaults.
  board.careerLevels = b.grid ? b.grid->careerLevels : board.careerLevels;
  board.megaLevels = b.grid ? b.grid->megaLevels : board.megaLevels;
  board.grid = b.grid;
}

}  // namespace

// b.environments, b.grid and the purchase sound must be set before this call, while the showrooms
// and the leaderboard control may be missing. Later objects are drawn over earlier ones on the
// same canvas, so the loading panel has to be built after the environment popup that it covers.
void buildPopups(MenuBuild& b) {
  settings(b);
  carPurchase(b, false);
  carPurchase(b, true);
  outOfCash(b);
  environmentUnlock(b);
  loading(b);
  congrats(b);
  freeGold(b);
  levelUp(b);
  levelUnlock(b);
  noVideo(b);
  viewingAd(b);
  exitPopup(b);
  bestsBoard(b);
}

}  // namespace content::menus
