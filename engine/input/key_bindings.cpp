/*
 * Keeps a short list of keyboard keys for each driving action and a fixed pad button beside it. A
 * static table indexed by the action's value supplies the names, preference keys and defaults, and
 * a new object starts from those defaults. Rebinding and loading both work on a copy of the key
 * lists and assign it at the end, so a refused change leaves the object as it was. Saving joins
 * key names with commas, the form that loading splits again.
 */
#include "engine/input/key_bindings.h"

#include <algorithm>

#include "engine/services/prefs.h"

namespace kv {

namespace {

struct ActionInfo {
  const char* name;
  const char* pref;
  std::vector<Key> defaults;
  Key pad;
};

const ActionInfo& info(Action a) {
  // Rows are picked by the numeric value of Action, so their order must match the enum's.
  static const ActionInfo table[kActionCount] = {
      {"Gas", "KeyGas", {Key::Up, Key::W}, Key::Unknown},
      {"Brake, reverse", "KeyBrake", {Key::Down, Key::S}, Key::Unknown},
      {"Steer left", "KeySteerLeft", {Key::Left, Key::A}, Key::Unknown},
      {"Steer right", "KeySteerRight", {Key::Right, Key::D}, Key::Unknown},
      {"Nitro", "KeyNitro", {Key::LeftShift, Key::RightShift}, Key::PadX},
      {"Handbrake", "KeyHandbrake", {Key::Space}, Key::PadA},
      {"Reset, restart", "KeyReset", {Key::R}, Key::PadY},
      {"Ghost on/off", "KeyGhost", {Key::G}, Key::Unknown},
  };
  return table[static_cast<std::size_t>(a)];
}

// One key for each action at most, and every action with a key.
bool sound(const std::array<std::vector<Key>, kActionCount>& keys) {
  // Shared by all the lists, so a key repeated within one action fails as well as one given to two
  // actions.
  std::vector<Key> seen;
  for (const auto& list : keys) {
    if (list.empty()) return false;
    for (Key k : list) {
      if (KeyBindings::reserved(k) || std::find(seen.begin(), seen.end(), k) != seen.end()) return false;
      seen.push_back(k);
    }
  }
  return true;
}

}  // namespace

KeyBindings::KeyBindings() {
  for (int i = 0; i < kActionCount; ++i) keys_[static_cast<std::size_t>(i)] = info(static_cast<Action>(i)).defaults;
}

const char* KeyBindings::actionName(Action a) { return info(a).name; }
std::string KeyBindings::prefKey(Action a) { return info(a).pref; }
Key KeyBindings::padKey(Action a) { return info(a).pad; }

bool KeyBindings::reserved(Key k) {
  // The range tests rest on the declaration order of Key: whatever is declared from PadA onwards
  // counts as reserved.
  return k == Key::Unknown || k == Key::Escape || k == Key::Backspace || k == Key::Pause ||
         (k >= Key::F1 && k <= Key::F12) || k >= Key::PadA;
}

std::optional<Action> KeyBindings::actionOf(Key k) const {
  for (int i = 0; i < kActionCount; ++i) {
    const auto& list = keys_[static_cast<std::size_t>(i)];
    if (std::find(list.begin(), list.end(), k) != list.end()) return static_cast<Action>(i);
  }
  return std::nullopt;
}

std::string KeyBindings::keysText(Action a) const {
  const auto& list = keys(a);
  // Both shift keys read as one.
  if (list.size() == 2 && std::count(list.begin(), list.end(), Key::LeftShift) == 1 &&
      std::count(list.begin(), list.end(), Key::RightShift) == 1)
    return "Shift";
  std::string out;
  for (Key k : keys(a)) out += (out.empty() ? "" : " / ") + std::string(keyName(k));
  return out;
}

std::optional<std::string> KeyBindings::rebind(Action action, int slot, Key key) {
  if (reserved(key)) return std::string(keyName(key)) + " is kept for the menus and the window";
  if (slot < 0 || slot >= kSlots) return std::string("No such key slot");
  // The other action loses its key before the check for an empty list, so that refusal must drop a
  // copy, not keys_. Space for Gas ends this way, by default, as Handbrake has no second key.
  auto next = keys_;
  auto& mine = next[static_cast<std::size_t>(action)];
  if (const std::optional<Action> owner = actionOf(key); owner && *owner != action) {
    auto& theirs = next[static_cast<std::size_t>(*owner)];
    theirs.erase(std::remove(theirs.begin(), theirs.end(), key), theirs.end());
    if (theirs.empty())
      return std::string(keyName(key)) + " is the only key for " + actionName(*owner) + ": give it another first";
  }
  // The key goes in the slot (a new second slot is added); if it was already
  // this action's other key, the two swap places.
  const auto at = std::find(mine.begin(), mine.end(), key);
  // Clamped so that slot 1 of a one-key action means append: with R alone, min(1, 1) is 1, the
  // list's size. Giving R itself for that slot changes nothing and still succeeds.
  const std::size_t s = std::min(static_cast<std::size_t>(slot), mine.size());
  if (at != mine.end()) {
    if (s < mine.size()) std::iter_swap(at, mine.begin() + static_cast<std::ptrdiff_t>(s));
  } else if (s < mine.size()) {
    mine[s] = key;
  } else {
    mine.push_back(key);
  }
  keys_ = std::move(next);
  return std::nullopt;
}

KeyBindings KeyBindings::load(const PreferenceStore& prefs) {
  KeyBindings b;
  auto keys = b.keys_;
  for (int i = 0; i < kActionCount; ++i) {
    const Action a = static_cast<Action>(i);
    const std::string text = prefs.GetString(prefKey(a));
    if (text.empty()) continue;
    std::vector<Key> list;
    std::size_t from = 0;
    while (from <= text.size() && static_cast<int>(list.size()) < kSlots) {
      // With no comma left, the end of the text closes the last name, and from then passes the
      // size and ends the loop. Unreadable names are skipped without using up a slot.
      const std::size_t comma = std::min(text.find(',', from), text.size());
      if (const std::optional<Key> k = keyFromName(text.substr(from, comma - from))) list.push_back(*k);
      from = comma + 1;
    }
    if (!list.empty()) keys[static_cast<std::size_t>(i)] = std::move(list);
  }
  // Checked once all actions are merged, because a stored key can clash with another's default:
  // Gas read as S while Brake keeps Down and S rejects the whole set.
  if (sound(keys)) b.keys_ = std::move(keys);
  return b;
}

void KeyBindings::save(PreferenceStore& prefs) const {
  for (int i = 0; i < kActionCount; ++i) {
    std::string text;
    for (Key k : keys_[static_cast<std::size_t>(i)]) text += (text.empty() ? "" : ",") + std::string(keyName(k));
    prefs.SetString(prefKey(static_cast<Action>(i)), text);
  }
}

}  // namespace kv
