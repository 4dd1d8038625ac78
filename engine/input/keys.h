#pragma once
// The keys the engine knows, and their names as a player reads them.
#include <optional>
#include <string_view>

namespace kv {

enum class Key {
  Unknown, Escape, Return, Space, LeftShift, RightShift, Tab, Backspace,
  Up, Down, Left, Right,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  // A desktop's pause key (Esc while a scene claims it, a controller's Start).
  Pause,
  // A game controller's face buttons that drive (B and Back are the back key).
  PadA, PadX, PadY,
};
constexpr int kKeyCount = static_cast<int>(Key::PadY) + 1;

// "Up", "Left Shift", "W", "1", "F5", "Pad A"; "" for Unknown.
const char* keyName(Key k);
// The key of a name keyName gives; nothing for an unknown name.
std::optional<Key> keyFromName(std::string_view name);

}  // namespace kv
