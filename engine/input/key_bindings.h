#pragma once
// The player's keys for the driving actions: each action has one or two
// keyboard keys the player can change, and a controller button that stays.
// Kept in the preference store as one text per action ("KeyGas" = "Up,W").
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/keys.h"

namespace kv {

class PreferenceStore;

enum class Action { Gas, Brake, SteerLeft, SteerRight, Nitro, Handbrake, Reset, Ghost };
constexpr int kActionCount = 8;

class KeyBindings {
 public:
  static constexpr int kSlots = 2;  // keys an action can have

  KeyBindings();  // the defaults

  // What the player calls the action ("Gas", "Reset, restart"), its preference key.
  static const char* actionName(Action a);
  static std::string prefKey(Action a);
  // The controller button that does the action whatever the keys (Unknown: none).
  static Key padKey(Action a);
  // Keys a player may not take for an action: the back, pause and function keys.
  static bool reserved(Key k);

  const std::vector<Key>& keys(Action a) const { return keys_[static_cast<std::size_t>(a)]; }
  // The action a key does, if any.
  std::optional<Action> actionOf(Key k) const;
  // "Up / W" ("Shift" for both shift keys).
  std::string keysText(Action a) const;

  // Puts `key` in slot `slot` of `action`, taking it from any other action
  // that had it. Refused (the bindings unchanged, the reason returned) when
  // that would leave an action without a key or the key is reserved.
  std::optional<std::string> rebind(Action action, int slot, Key key);

  // From the preference store, each action that has a readable entry; a
  // stored set that would leave an action keyless or give one key to two
  // actions is left out for the defaults.
  static KeyBindings load(const PreferenceStore& prefs);
  void save(PreferenceStore& prefs) const;

  bool operator==(const KeyBindings&) const = default;

 private:
  std::array<std::vector<Key>, kActionCount> keys_;
};

}  // namespace kv
