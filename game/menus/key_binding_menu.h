#pragma once
// The settings popup's KEYS panel: each driving action with its one or two
// keys. A press on a key's control waits for the next key ("Press a key",
// the menus' keys held back meanwhile) and binds it; a binding that would
// leave an action without a key, or takes a key kept for the menus, is
// refused with a message. Every change is saved in the preference store.
#include <array>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/key_bindings.h"
#include "engine/ui/ui.h"

class KeyBindingMenu : public kv::Component {
 public:
  // Per action, in kv::Action order: the captions of its two key controls.
  std::vector<std::array<kv::Ref<kv::Text>, kv::KeyBindings::kSlots>> slots;
  kv::Ref<kv::Text> message;
  kv::Color messageColour{0.96f, 0.96f, 0.98f, 1}, refusedColour{0.95f, 0.35f, 0.3f, 1};

  KeyBindingMenu();
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // The control of slot `code % 2` of action `code / 2` was pressed.
  void Listen(int code);
  void ResetDefaults();
  void Show() { gameObject().SetActive(true); }
  void Hide() { gameObject().SetActive(false); }

  bool listening() const { return listening_ >= 0; }

 private:
  void refresh();
  void stopListening();
  void say(const std::string& text, bool refused);
  int listening_ = -1;
};
