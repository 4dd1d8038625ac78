#pragma once
// Bytes for the board: base64, the form a replay file takes in the store
// (through JSON, which carries text), and the hex names of the board.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace collector {

std::string base64Encode(std::string_view bytes);
// None when `text` is not base64 (padded, no line breaks).
std::optional<std::string> base64Decode(std::string_view text);
// The first 16 hex characters as a number (`text` checked by kv::isLowerHex).
std::uint64_t hexPrefix64(std::string_view text);

}  // namespace collector
