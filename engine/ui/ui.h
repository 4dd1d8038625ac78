#pragma once
// UI model, data only: canvases, rectangles with anchors, labels, images,
// buttons and toggles whose controls call operations by name. The frontend
// lays it out and draws it; tests press the controls.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/render.h"

namespace kv {

// One call a control makes when used: an operation of a component, by name.
struct UiBinding {
  Ref<Component> target;
  std::string op;
  OpArg arg;
  // For toggles: pass the new isOn value instead of arg.
  bool passValue = false;
};

// Runs a list of bindings; dead targets are skipped with a log line.
void invokeBindings(Engine& engine, const std::vector<UiBinding>& bindings, const OpArg& value = {});

// Pointer handlers: a component on a UI object that publishes the operations
// "OnPointerDown" / "OnPointerUp" hears the pointer going down on the object
// and coming up again (held controls such as the driving buttons).
// Returns true when some component of the object handled it.
bool sendPointerDown(GameObject& target);
bool sendPointerUp(GameObject& target);

class Canvas : public Component {
 public:
  // Layout reference size: positions and sizes are in these units and the
  // canvas scales to the window, matching height.
  Vec2 referenceResolution{1280, 720};
  int sortingOrder = 0;
};

// The rectangle of a UI object inside its parent's rectangle.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Text : public Component {
 public:
  std::string text;
  float fontSize = 28;
  Color color = Color::white();
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool bold = false;
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Component {
 public:
  std::shared_ptr<Texture> sprite;
  Color color = Color::white();
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  float cornerRadius = 0;  // drawing hint, in canvas units
  bool raycastTarget = true;

  float fillAmount() const { return fillAmount_; }
  // Clamped to 0..1.
  void setFillAmount(float f) { fillAmount_ = clamp01(f); }

 private:
  float fillAmount_ = 1;
};

class Button : public Component {
 public:
  std::vector<UiBinding> onClick;
  bool interactable = true;
  // Runs the bindings when the control can be used (active, enabled, interactable).
  bool press();
  void addListener(Component& target, std::string op, OpArg arg = {}) {
    onClick.push_back({Ref<Component>(target), std::move(op), std::move(arg), false});
  }
};

class Toggle : public Component {
 public:
  std::vector<UiBinding> onValueChanged;
  bool interactable = true;
  Ref<GameObject> graphic;  // the check mark, shown while isOn
  bool isOn() const { return isOn_; }
  // Sets the value and, when it changes, runs the bindings.
  void setIsOn(bool on);
  void setIsOnWithoutNotify(bool on);
  bool press() {
    if (!usable()) return false;
    setIsOn(!isOn_);
    return true;
  }
  void addListener(Component& target, std::string op) {
    onValueChanged.push_back({Ref<Component>(target), std::move(op), {}, true});
  }

 private:
  bool usable() const;
  bool isOn_ = false;
};

// A slider-like bar the showroom and loading screen fill (drawn as an image).
class Slider : public Component {
 public:
  float minValue = 0, maxValue = 1;
  float value = 0;
};

}  // namespace kv
