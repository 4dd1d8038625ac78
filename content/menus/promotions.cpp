// The cross-promotion in the menu scene: the promoted-game button on the
// main menu (the hub's own), the stand-alone one on the exit popup, and the
// cross-promotion panel with the main-menu button that opens it.
#include "content/menus/ui_scene_build.h"
#include "game/menus/main_menu_manager.h"
#include "game/promo/cross_promotion.h"
#include "game/promo/promo_click_controller.h"

namespace content::menus {

namespace p = ui::palette;

namespace {

// The order of the paths is kept, because the picture of game id n is looked for at position n -
// 1.
std::vector<std::shared_ptr<kv::Texture>> buttonPictures(const PromoContent& promo) {
  std::vector<std::shared_ptr<kv::Texture>> out;
  for (const std::string& path : promo.buttonPictures) out.push_back(promoPicture(path));
  return out;
}

// A promoted-game button: the picture is the button; the caption hides with it.
kv::Button& promoButton(kv::Engine& e, kv::GameObject& parent, ui::Rect r, float width, const std::string& caption) {
  // The width comes apart from the rect because the rect may stretch to its parent: the exit popup
  // passes ui::fill() with 140, the width of its holder. The caption is 80 wider than that, so 140
  // gives 220 and the main menu's 170 gives 250.
  auto& button = ui::button(e, parent, "PromoButton", r, "", kv::Color::white());
  button.gameObject().GetComponent<kv::Image>()->cornerRadius = 22;
  ui::label(e, button.gameObject(), "Caption", ui::at(0.5f, 0, 0, -22, width + 80, 30), caption, look::small,
            p::accent)
      .bold = true;
  return button;
}

// No picture is set on the button here; the hub gets its image and the list of pictures to choose
// from.
void mainMenuButton(MenuBuild& b, kv::GameObject& mainMenu) {
  auto& button = promoButton(b.e, mainMenu, ui::at(1, 0.5f, -150, 40, 170, 170), 170, "NEW GAME");
  bind(button, b.hub, "PromoteGame");
  b.hub.promoIcon = &button.gameObject();
  b.hub.promoImage = button.gameObject().GetComponent<kv::Image>();
  b.hub.promoSpriteList = buttonPictures(b.settings.promo);
}

void exitPopupButton(MenuBuild& b) {
  // The popup's slot must be filled and its card must sit at Frame/Card, since both pointers are
  // used unchecked. That is why this runs after buildPopups.
  kv::GameObject* card = b.popups[static_cast<int>(SubMenuNames::EXIT)]->find("Frame/Card");
  auto& holder = ui::group(b.e, *card, "Promo", ui::centered(0, 25, 140, 140));
  // The controller sits on the holder, one level above the button, so switching the button's
  // object off leaves the controller's object active.
  auto& controller = holder.AddComponent<PromoClickController>();
  auto& button = promoButton(b.e, holder, ui::fill(), 140, "TRY THIS ONE");
  bind(button, controller, "PromoteGame");
  controller.promoImage = button.gameObject().GetComponent<kv::Image>();
  controller.promoSpriteList = buttonPictures(b.settings.promo);
}

// The panel is not entered in b.popups, so the hub's popup list does not hold it; it has its own
// opener and its own close operation.
void panel(MenuBuild& b, kv::GameObject& mainMenu) {
  auto& e = b.e;
  Popup pop = popup(e, b.popupCanvas, "CrossPromotion", "MORE GAMES FROM US", 760, 520);
  auto& cross = pop.root->AddComponent<CrossPromotion>();
  // Only the common front part of the link is handed over; the package id of a catalogue entry
  // completes it.
  cross.storePagePrefix = b.settings.promo.storePagePrefix;
  kv::GameObject& card = *pop.card;
  cross.rectangleImage = &icon(e, card, "Banner", ui::centered(0, 80, 400, 200), nullptr);
  cross.rectangleImage->cornerRadius = 16;
  cross.myIconImage = &icon(e, card, "Icon", ui::centered(-270, -70, 110, 110), nullptr);
  cross.myIconImage->cornerRadius = 18;
  cross.gameName = &ui::label(e, card, "Name", ui::centered(60, -45, 540, 44), "", look::heading);
  cross.gameName->bold = true;
  cross.punchLine = &ui::label(e, card, "PunchLine", ui::centered(60, -90, 540, 34), "", look::small, look::muted);
  cross.rating = &ui::label(e, card, "Rating", ui::centered(-270, -145, 200, 30), "", look::small, p::accent);
  bind(cardButton(e, card, "Install", 130, "INSTALL", p::good), cross, "OnInstallClick");
  bind(cardButton(e, card, "Close", -130, "CLOSE", look::neutral), cross, "OnClose");

  auto& opener = ui::button(e, mainMenu, "OurGames", ui::at(0, 0.5f, 150, 40, 170, 170), "OUR\nGAMES", look::purple,
                            nullptr, "", {}, look::heading);
  opener.gameObject().GetComponent<kv::Image>()->cornerRadius = 22;
  auto& open = opener.gameObject().AddComponent<CrossPromotionButton>();
  // The opener holds the panel's root directly, so the panel has to be built before it.
  open.panel = pop.root;
  bind(opener, open, "Open");
}

}  // namespace

// The main menu's screen must already be in b.screens; its slot is null until then.
void buildPromotionPanel(MenuBuild& b) {
  kv::GameObject& mainMenu = *b.screens[static_cast<int>(MenuNames::MAIN_MENU)];
  mainMenuButton(b, mainMenu);
  panel(b, mainMenu);
}

void buildPromotions(MenuBuild& b) { exitPopupButton(b); }

}  // namespace content::menus
