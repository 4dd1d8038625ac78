/*
 * Follows one pointer over the laid-out UI and turns its movements into clicks and into down and
 * up operations on scene objects. A press stores the control under it and the object that will get
 * the release; up() or cancel() then ends the press and clears both. stateOf() reads the same
 * fields to tell how a control should look.
 */
#include "frontend/ui_pointer.h"

namespace frontend {

namespace {

// The object itself or its nearest ancestor with a component offering `op`.
kv::GameObject* handlerOf(kv::GameObject* go, const char* op) {
  for (; go; go = go->parent())
    for (const auto& c : go->components())
      if (c->hasOperation(op)) return go;
  return nullptr;
}

void callAll(kv::GameObject& go, const char* op) {
  std::vector<kv::Ref<kv::Component>> targets;  // a call may add or remove components
  for (const auto& c : go.components())
    if (c->hasOperation(op)) targets.emplace_back(c.get());
  // Each handle is checked just before its call, since an earlier operation may have destroyed a
  // later target.
  for (auto& t : targets)
    if (auto* c = t.getIfAlive()) c->callOperation(op);
}

}  // namespace

kv::Component* UiPointer::controlOf(const UiHit& hit) {
  if (hit.button) return hit.button;
  return hit.toggle;
}

void UiPointer::move(kv::Vec2 p, const std::vector<CanvasLayout>& canvases) {
  hovered_ = controlOf(hitTest(canvases, p));
}

void UiPointer::leave() {
  hovered_ = nullptr;
  // During a press the control is kept, so a pointer that leaves, returns and is released over it
  // still clicks.
  if (!down_) pressed_ = nullptr;
}

bool UiPointer::down(kv::Vec2 p, const std::vector<CanvasLayout>& canvases) {
  UiHit hit = hitTest(canvases, p);
  down_ = true;
  kv::Component* control = controlOf(hit);
  hovered_ = control;
  pressed_ = control;
  upTarget_ = nullptr;
  if (hit.object) {
    if (kv::GameObject* target = handlerOf(hit.object, kPointerDownOp)) callAll(*target, kPointerDownOp);
    // The release has a search of its own, so an object offering only the up operation gets it
    // too.
    upTarget_ = handlerOf(hit.object, kPointerUpOp);
  }
  return hit.blocked;
}

void UiPointer::cancel() {
  down_ = false;
  pressed_ = nullptr;
  // Sending the up operation here lets a held control let go even though no click follows.
  if (kv::GameObject* target = upTarget_.getIfAlive()) callAll(*target, kPointerUpOp);
  upTarget_ = nullptr;
}

bool UiPointer::up(kv::Vec2 p, const std::vector<CanvasLayout>& canvases) {
  down_ = false;
  if (kv::GameObject* target = upTarget_.getIfAlive()) callAll(*target, kPointerUpOp);
  upTarget_ = nullptr;
  UiHit hit = hitTest(canvases, p);
  // Read after the up operation has run, which may have destroyed the control.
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
  // While the pointer is down no control shows as hovered, and the pressed one looks normal while
  // the pointer is off it.
  if (isHovered && !down_) return ControlState::Hovered;
  return ControlState::Normal;
}

}  // namespace frontend
