/*
 * Assembles the menu's shared pieces from the ui builder's groups, panels, labels and buttons.
 * Each function creates its objects under the parent it is given and returns the part a caller
 * goes on to fill in or bind. Screens and popups are switched off as soon as they are built, so
 * something else has to show them. Some child names matter outside: the out-of-cash popup looks up
 * "Title" and "Currency" by name.
 */
#include "content/menus/menu_widgets.h"

namespace content::menus {

namespace p = ui::palette;

MenuArt MenuArt::make() {
  MenuArt a;
  a.starEarned = iconTexture(Icon::Star, p::gold);
  a.starEmpty = iconTexture(Icon::Star, kv::Color{0.30f, 0.33f, 0.42f, 1});
  a.padlock = iconTexture(Icon::Padlock, kv::Color::white());
  a.coin = iconTexture(Icon::Coin, p::gold);
  a.cash = iconTexture(Icon::Cash, look::cash);
  a.play = iconTexture(Icon::Play, kv::Color::white());
  a.video = iconTexture(Icon::Video, kv::Color::white());
  // The two states are separate textures, so a choice is shown by swapping the sprite at index 0
  // for the one at index 1.
  const kv::Color off = look::muted, on = p::accent;
  a.buttons[0] = iconTexture(Icon::Buttons, off), a.buttons[1] = iconTexture(Icon::Buttons, on);
  a.tilt[0] = iconTexture(Icon::Tilt, off), a.tilt[1] = iconTexture(Icon::Tilt, on);
  a.wheel[0] = iconTexture(Icon::Wheel, off), a.wheel[1] = iconTexture(Icon::Wheel, on);
  return a;
}

kv::GameObject& screen(kv::Engine& e, kv::GameObject& canvas, const std::string& name) {
  auto& s = ui::group(e, canvas, name, ui::fill());
  s.SetActive(false);
  return s;
}

void backdrop(kv::Engine& e, kv::GameObject& parent) {
  auto& bg = ui::panel(e, parent, "Backdrop", ui::fill(), look::backdrop, 0);
  // Across the width, at a fixed place about the centre, so what the screens
  // lay out about the centre keeps its place on it at every window shape:
  // from just under the main menu's subtitle to under its row of buttons.
  ui::Rect band = ui::fill();
  // The anchors span the full width but meet at mid-height, so the height comes from size alone:
  // 350 about -125 runs from 50 above the centre to 300 below it.
  band.anchorMin = {0, 0.5f};
  band.anchorMax = {1, 0.5f};
  band.position = {0, -125};
  band.size = {0, 350};
  auto& b = ui::panel(e, bg.gameObject(), "Band", band, look::backdropBand, 0);
  b.raycastTarget = false;
}

kv::Image& icon(kv::Engine& e, kv::GameObject& parent, const std::string& name, ui::Rect r,
                std::shared_ptr<kv::Texture> picture, kv::Color tint) {
  // The picture may be null: the settings popup creates its three control icons empty.
  auto& img = ui::panel(e, parent, name, r, tint, 0);
  img.sprite = std::move(picture);
  img.raycastTarget = false;
  return img;
}

kv::Text& screenTitle(kv::Engine& e, kv::GameObject& screen, const std::string& text) {
  auto& t = ui::label(e, screen, "Title", ui::at(0.5f, 1, 0, -130, 800, 60), text, look::title);
  t.bold = true;
  return t;
}

// The operation is looked up by its text name, so renaming it in the hub means changing the string
// here too.
kv::Button& backButton(kv::Engine& e, kv::GameObject& screen, kv::Component& hub) {
  return ui::button(e, screen, "Back", ui::at(0, 1, 100, -130, 150, 64), "< BACK", look::neutral, &hub,
                    "handleBackMenu", {}, look::body);
}

Popup popup(kv::Engine& e, kv::GameObject& canvas, const std::string& name, const std::string& title, float width,
            float height) {
  Popup pop;
  // The dimmed backdrop takes every tap, so nothing below the popup can be used.
  auto& dim = ui::panel(e, canvas, name, ui::fill(), p::dim, 0);
  pop.root = &dim.gameObject();
  // The frame is 6 larger each way and the card is inset by 3, which leaves the card at exactly
  // width by height with a 3-wide edge.
  auto& edge = ui::panel(e, *pop.root, "Frame", ui::centered(0, 0, width + 6, height + 6), look::cardEdge, 22);
  auto& card = ui::panel(e, edge.gameObject(), "Card", ui::fill(3), look::card, 20);
  pop.card = &card.gameObject();
  auto& t = ui::label(e, *pop.card, "Title", ui::at(0.5f, 1, 0, -48, width - 40, 56), title, look::heading, p::accent);
  t.bold = true;
  pop.root->SetActive(false);
  return pop;
}

kv::Text& message(kv::Engine& e, kv::GameObject& card, const std::string& name, float y, const std::string& text,
                  float size, kv::Color color) {
  return ui::label(e, card, name, ui::centered(0, y, 580, size * 1.6f), text, size, color);
}

// Comes without a listener; callers add theirs with bind(). At x -130 and 130 two buttons of the
// default width cover -240 to -20 and 20 to 240, which leaves a gap of 40.
kv::Button& cardButton(kv::Engine& e, kv::GameObject& card, const std::string& name, float x,
                       const std::string& caption, kv::Color color, float width) {
  return ui::button(e, card, name, ui::at(0.5f, 0, x, 62, width, 72), caption, color, nullptr, "", {}, look::body);
}

kv::Text& price(kv::Engine& e, kv::GameObject& parent, const std::string& name, ui::Rect r,
                std::shared_ptr<kv::Texture> currency, float size) {
  auto& g = ui::group(e, parent, name, r);
  icon(e, g, "Currency", ui::at(0, 0.5f, size * 0.6f, 0, size, size), std::move(currency));
  ui::Rect text = ui::fill();
  // Keeps the amount clear of the icon. At size 34 the icon ends at 37.4; moving the text by 20.4
  // and narrowing it by 40.8 starts it at 40.8 and leaves its right edge in place.
  text.position = {size * 0.6f, 0};
  text.size = {-size * 1.2f, 0};
  auto& t = ui::label(e, g, "Amount", text, "0", size, p::text);
  t.bold = true;
  return t;
}

}  // namespace content::menus
