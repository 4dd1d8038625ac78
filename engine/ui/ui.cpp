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
    b.target->callOperation(b.op, b.passValue ? value : b.arg);
  }
}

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
  if (isOn_ == on) return;
  setIsOnWithoutNotify(on);
  invokeBindings(engine(), onValueChanged, OpArg{on});
}

}  // namespace kv
