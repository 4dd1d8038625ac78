#pragma once
// The menu scene's building blocks on top of content/ui: full-screen screens,
// popup cards over a dimmed backdrop, icons, balance pills and back buttons,
// in one palette and type scale so every screen looks of a piece.
#include <memory>
#include <string>
#include <vector>

#include "content/menus/menu_art.h"
#include "content/ui/ui_builder.h"

namespace content::menus {

namespace look {
constexpr kv::Color backdrop{0.06f, 0.08f, 0.13f, 1};
constexpr kv::Color backdropBand{0.10f, 0.14f, 0.22f, 1};
constexpr kv::Color card{0.12f, 0.15f, 0.22f, 0.98f};
constexpr kv::Color cardEdge{0.98f, 0.62f, 0.10f, 1};
constexpr kv::Color neutral{0.28f, 0.32f, 0.42f, 1};
constexpr kv::Color purple{0.52f, 0.30f, 0.85f, 1};
constexpr kv::Color cash{0.35f, 0.80f, 0.45f, 1};
constexpr kv::Color lockedShade{0.02f, 0.03f, 0.06f, 0.78f};
constexpr kv::Color muted{0.70f, 0.74f, 0.82f, 1};
constexpr float title = 44, heading = 34, body = 26, small = 20;
}  // namespace look

// The pictures the menus share, made once per scene.
struct MenuArt {
  std::shared_ptr<kv::Texture> starEarned, starEmpty, padlock, coin, cash, play, video;
  std::shared_ptr<kv::Texture> buttons[2], tilt[2], wheel[2];  // not chosen, chosen
  static MenuArt make();
};

// A screen: an object stretched over the canvas, inactive until the hub shows it.
kv::GameObject& screen(kv::Engine& e, kv::GameObject& canvas, const std::string& name);

// On a screen: closes a panel of the screen when the screen goes away.
class ClosesWithScreen : public kv::Component {
 public:
  kv::Ref<kv::GameObject> popup;
  void OnDisable() override {
    if (popup) popup->SetActive(false);
  }
};
// A full-screen backdrop with a lighter band, for screens that hide the 3D room.
void backdrop(kv::Engine& e, kv::GameObject& parent);
// A picture in an image that does not take taps.
kv::Image& icon(kv::Engine& e, kv::GameObject& parent, const std::string& name, ui::Rect r,
                std::shared_ptr<kv::Texture> picture, kv::Color tint = kv::Color::white());
// A title at the top of a screen, below the balances bar.
kv::Text& screenTitle(kv::Engine& e, kv::GameObject& screen, const std::string& text);
// The back button of a screen (the hub's one step back).
kv::Button& backButton(kv::Engine& e, kv::GameObject& screen, kv::Component& hub);

// A popup: a dimmed backdrop that takes every tap, and a card with a title.
struct Popup {
  kv::GameObject* root = nullptr;
  kv::GameObject* card = nullptr;
};
Popup popup(kv::Engine& e, kv::GameObject& canvas, const std::string& name, const std::string& title,
            float width = 640, float height = 400);
// A message line on a card (y from the card's centre).
kv::Text& message(kv::Engine& e, kv::GameObject& card, const std::string& name, float y, const std::string& text,
                  float size = look::body, kv::Color color = look::muted);
// A button on a card's bottom row; x from the card's centre.
kv::Button& cardButton(kv::Engine& e, kv::GameObject& card, const std::string& name, float x,
                       const std::string& caption, kv::Color color, float width = 220);
// A price with its coin or banknote: "[icon] 1500".
kv::Text& price(kv::Engine& e, kv::GameObject& parent, const std::string& name, ui::Rect r,
                std::shared_ptr<kv::Texture> currency, float size = look::heading);

// Adds a binding to a button: an operation of target, by name.
inline void bind(kv::Button& b, kv::Component& target, const std::string& op, kv::OpArg arg = {}) {
  b.addListener(target, op, std::move(arg));
}

}  // namespace content::menus
