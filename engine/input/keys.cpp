/*
 * Turns a key into its display name and back through a single table, so both directions agree.
 */
#include "engine/input/keys.h"

namespace kv {

const char* keyName(Key k) {
  // Entries follow the order of Key's enumerators, since the numeric value is the index.
  static const char* const names[kKeyCount] = {
      "", "Esc", "Enter", "Space", "Left Shift", "Right Shift", "Tab", "Backspace",
      "Up", "Down", "Left", "Right",
      "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U",
      "V", "W", "X", "Y", "Z",
      "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
      "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
      "Pause", "Pad A", "Pad X", "Pad Y"};
  const int i = static_cast<int>(k);
  return i >= 0 && i < kKeyCount ? names[i] : "";
}

std::optional<Key> keyFromName(std::string_view name) {
  if (name.empty()) return std::nullopt;
  // Starts at 1 to pass over Unknown, whose empty name was already refused.
  for (int i = 1; i < kKeyCount; ++i)
    if (name == keyName(static_cast<Key>(i))) return static_cast<Key>(i);
  return std::nullopt;
}

}  // namespace kv
