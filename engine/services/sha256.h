#pragma once
// SHA-256 of a byte string, as 64 lowercase hex digits: the name a verified
// replay file goes by on the world board.
#include <string>
#include <string_view>

namespace kv {

std::string sha256Hex(std::string_view bytes);
// Exactly 64 lowercase hex digits, as sha256Hex gives them.
bool isSha256Hex(std::string_view text);
// Exactly `length` lowercase hex digits.
bool isLowerHex(std::string_view text, std::size_t length);

}  // namespace kv
