/*
 * Turns presses and value changes of controls into named operations on components. Buttons and
 * toggles go through their binding lists, pointer events straight to the components of the target
 * object. Both work on copies, because an operation may change what is being iterated.
 */
#include "engine/ui/ui.h"

#include "engine/core/engine.h"

namespace kv {

void invokeBindings(Engine& engine, const std::vector<UiBinding>& bindings, const OpArg& value) {
  // Copy: a binding may destroy or rebuild the control that owns the list.
  auto list = bindings;
  for (auto& b : list) {
    if (!b.target) {
      engine.log().warning("Control bound to a destroyed component (operation '" + b.op + "')");
      continue;
    }
    // With passValue a toggle switched on sends true; otherwise the fixed arg goes out.
    b.target->callOperation(b.op, b.passValue ? value : b.arg);
  }
}

namespace {
bool sendPointer(GameObject& target, const char* op) {
  if (!target.activeInHierarchy()) return false;
  bool handled = false;
  // Copy: a handler may add or remove components.
  std::vector<Ref<Component>> comps;
  for (auto& c : target.components()) comps.emplace_back(c.get());
  // Each Ref is tested just before its call, since an earlier handler may have destroyed or
  // disabled that component.
  for (auto& c : comps)
    if (c && c->isActiveAndEnabled() && c->hasOperation(op)) {
      c->callOperation(op);
      handled = true;
    }
  return handled;
}
}  // namespace

bool sendPointerDown(GameObject& target) { return sendPointer(target, "OnPointerDown"); }
bool sendPointerUp(GameObject& target) { return sendPointer(target, "OnPointerUp"); }

bool Button::press() {
  if (!interactable || !isActiveAndEnabled()) return false;
  invokeBindings(engine(), onClick);
  return true;
}

bool Toggle::usable() const { return interactable && isActiveAndEnabled(); }

void Toggle::setIsOnWithoutNotify(bool on) {
  isOn_ = on;
  if (graphic) graphic->SetActive(on);
}

void Toggle::setIsOn(bool on) {
  // Setting the same value again runs no bindings, which also ends loops of bindings that set the
  // toggle back.
  if (isOn_ == on) return;
  setIsOnWithoutNotify(on);
  invokeBindings(engine(), onValueChanged, OpArg{on});
}

}  // namespace kv
