/*
 * Turns one captured key press into a binding. Listen stores the waiting control as a single
 * number and switches input capture on; Update then polls until a key goes down, ends the capture
 * and tries the rebind. listening_ ties the steps together: -1 means idle, and any other value
 * tells refresh which caption shows the dots.
 */
#include "game/menus/key_binding_menu.h"

#include "engine/services/prefs.h"
#include "engine/services/services.h"

KeyBindingMenu::KeyBindingMenu() {
  expose("Listen", &KeyBindingMenu::Listen);
  expose("ResetDefaults", &KeyBindingMenu::ResetDefaults);
  expose("Show", &KeyBindingMenu::Show);
  expose("Hide", &KeyBindingMenu::Hide);
}

void KeyBindingMenu::OnEnable() {
  refresh();
  say("Click a key to change it.", false);
}

// Closing the panel in the middle of a capture has to end it, or the menus would stay cut off from
// the keys.
void KeyBindingMenu::OnDisable() { stopListening(); }

void KeyBindingMenu::say(const std::string& text, bool refused) {
  if (kv::Text* m = message.getIfAlive()) {
    m->text = text;
    m->color = refused ? refusedColour : messageColour;
  }
}

void KeyBindingMenu::refresh() {
  const kv::KeyBindings& b = engine().input().bindings();
  for (std::size_t a = 0; a < slots.size() && a < static_cast<std::size_t>(kv::kActionCount); ++a) {
    const auto& keys = b.keys(static_cast<kv::Action>(a));
    for (std::size_t s = 0; s < slots[a].size(); ++s)
      if (kv::Text* t = slots[a][s].getIfAlive())
        t->text = static_cast<int>(a * kv::KeyBindings::kSlots + s) == listening_ ? "..."
                  : s < keys.size()                                             ? kv::keyName(keys[s])
                                                                                : "-";
  }
}

void KeyBindingMenu::Listen(int code) {
  if (code < 0 || code >= kv::kActionCount * kv::KeyBindings::kSlots) return;
  // A second press on a control while one is waiting simply replaces the code, and refresh moves
  // the dots to the new caption.
  listening_ = code;
  // The menus do not see the key that answers (Esc among them).
  engine().input().setCaptured(true);
  refresh();
  say(std::string("Press a key for ") + kv::KeyBindings::actionName(static_cast<kv::Action>(code / 2)) +
          " (Esc: keep it)",
      false);
}

void KeyBindingMenu::stopListening() {
  if (listening_ < 0) return;
  // Cleared before refresh, so the waiting caption goes back to its key name.
  listening_ = -1;
  engine().input().setCaptured(false);
  refresh();
}

void KeyBindingMenu::ResetDefaults() {
  // Ends a pending capture first, so the next key press cannot change the restored defaults.
  stopListening();
  engine().input().bindings() = kv::KeyBindings();
  if (const auto& prefs = engine().services().prefs) {
    engine().input().bindings().save(*prefs);
    prefs->Save();
  }
  refresh();
  say("Every key is back as it was.", false);
}

void KeyBindingMenu::Update() {
  if (listening_ < 0) return;
  const kv::Input& in = engine().input();
  kv::Key pressed = kv::Key::Unknown;
  // The scan stops at the first hit, so of several keys going down together the lowest-numbered
  // one counts.
  for (int k = 1; k < kv::kKeyCount && pressed == kv::Key::Unknown; ++k)
    if (in.capturedKeyDown(static_cast<kv::Key>(k))) pressed = static_cast<kv::Key>(k);
  if (pressed == kv::Key::Unknown) return;
  // Both are worked out before stopListening resets listening_: code 5 gives action 2, slot 1.
  const kv::Action action = static_cast<kv::Action>(listening_ / 2);
  const int slot = listening_ % 2;
  stopListening();
  if (pressed == kv::Key::Escape || pressed == kv::Key::Pause) {
    say("Kept as it was.", false);
    return;
  }
  kv::KeyBindings& b = engine().input().bindings();
  // A returned string is the reason for a refusal; it is shown in the refusal colour and nothing
  // is saved.
  if (std::optional<std::string> refused = b.rebind(action, slot, pressed)) {
    say(*refused + ".", true);
    return;
  }
  if (const auto& prefs = engine().services().prefs) {
    b.save(*prefs);
    prefs->Save();
  }
  refresh();
  say(std::string(kv::KeyBindings::actionName(action)) + ": " + b.keysText(action), false);
}
