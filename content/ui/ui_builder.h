#pragma once
// Small helpers the scene builders use to make UI objects: canvases, panels,
// labels, buttons and toggles with their controls bound by name.
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace content::ui {

// Where a rectangle sits in its parent: anchors (0..1), pivot, offset and size
// in canvas units (the canvas is 1280x720 units, scaled to the window).
struct Rect {
  kv::Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
  kv::Vec2 position{0, 0}, size{100, 100};
};

// A rectangle of a fixed size at an anchor point of the parent (0..1 each way).
Rect at(float ax, float ay, float x, float y, float w, float h);
// Centred in the parent.
inline Rect centered(float x, float y, float w, float h) { return at(0.5f, 0.5f, x, y, w, h); }
// Stretched over the whole parent, inset by a margin.
Rect fill(float margin = 0);

namespace palette {
constexpr kv::Color panel{0.09f, 0.11f, 0.16f, 0.92f};
constexpr kv::Color panelOpaque{0.09f, 0.11f, 0.16f, 1};
constexpr kv::Color panelLight{0.16f, 0.19f, 0.27f, 0.95f};
constexpr kv::Color accent{0.98f, 0.62f, 0.10f, 1};
constexpr kv::Color good{0.20f, 0.72f, 0.35f, 1};
constexpr kv::Color bad{0.85f, 0.22f, 0.22f, 1};
constexpr kv::Color blue{0.16f, 0.45f, 0.85f, 1};
constexpr kv::Color gold{1.0f, 0.80f, 0.18f, 1};
constexpr kv::Color text{0.96f, 0.96f, 0.98f, 1};
constexpr kv::Color dim{0.0f, 0.0f, 0.0f, 0.6f};
}  // namespace palette

kv::GameObject& canvas(kv::Engine& e, const std::string& name, int sortingOrder = 0, kv::GameObject* parent = nullptr);
// An empty rectangle (a group).
kv::GameObject& group(kv::Engine& e, kv::GameObject& parent, const std::string& name, Rect r);
kv::Image& panel(kv::Engine& e, kv::GameObject& parent, const std::string& name, Rect r, kv::Color color,
                 float cornerRadius = 12);
kv::Text& label(kv::Engine& e, kv::GameObject& parent, const std::string& name, Rect r, const std::string& text,
                float fontSize = 28, kv::Color color = palette::text,
                kv::TextAnchor align = kv::TextAnchor::MiddleCenter);
// A button with a caption; bound to target's operation when target is given.
kv::Button& button(kv::Engine& e, kv::GameObject& parent, const std::string& name, Rect r, const std::string& caption,
                   kv::Color color = palette::accent, kv::Component* target = nullptr, const std::string& op = "",
                   kv::OpArg arg = {}, float fontSize = 28);
kv::Toggle& toggle(kv::Engine& e, kv::GameObject& parent, const std::string& name, Rect r, const std::string& caption,
                   bool isOn, kv::Component* target = nullptr, const std::string& op = "");
// A horizontal bar filled to a fraction (a Filled image over a background).
kv::Image& bar(kv::Engine& e, kv::GameObject& parent, const std::string& name, Rect r, kv::Color fillColor,
               float fraction);

}  // namespace content::ui
