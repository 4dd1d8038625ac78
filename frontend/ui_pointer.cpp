#include "frontend/ui_pointer.h"

namespace frontend {

kv::Component* UiPointer::controlOf(const UiHit& hit) {
  if (hit.button) return hit.button;
  return hit.toggle;
}

void UiPointer::move(kv::Vec2 p, const std::vector<CanvasLayout>& canvases) {
  hovered_ = controlOf(hitTest(canvases, p));
}

void UiPointer::leave() {
  hovered_ = nullptr;
  if (!down_) pressed_ = nullptr;
}

bool UiPointer::down(kv::Vec2 p, const std::vector<CanvasLayout>& canvases) {
  UiHit hit = hitTest(canvases, p);
  down_ = true;
  kv::Component* control = controlOf(hit);
  hovered_ = control;
  pressed_ = control;
  return hit.blocked;
}

bool UiPointer::up(kv::Vec2 p, const std::vector<CanvasLayout>& canvases) {
  down_ = false;
  UiHit hit = hitTest(canvases, p);
  kv::Component* pressed = pressed_.getIfAlive();
  pressed_ = nullptr;
  hovered_ = controlOf(hit);
  if (!pressed || pressed != controlOf(hit)) return false;
  if (hit.button) return hit.button->press();
  if (hit.toggle) return hit.toggle->press();
  return false;
}

ControlState UiPointer::stateOf(const kv::Component* control) const {
  if (!control) return ControlState::Normal;
  if (auto* b = dynamic_cast<const kv::Button*>(control); b && !b->interactable) return ControlState::Disabled;
  if (auto* t = dynamic_cast<const kv::Toggle*>(control); t && !t->interactable) return ControlState::Disabled;
  const bool isHovered = hovered_.getIfAlive() == control;
  const bool isPressed = pressed_.getIfAlive() == control;
  if (isPressed && isHovered) return ControlState::Pressed;
  if (isHovered && !down_) return ControlState::Hovered;
  return ControlState::Normal;
}

}  // namespace frontend
