#pragma once
// Where the world board is: the base address its requests are made under
// (e.g. "http://127.0.0.1:8123"; "/board/top?…" and the rest are appended).
#include <string>

namespace kv {

class Log;

// The world board's base address, from the first of: the --world-board
// option, KORVATH_WORLD_BOARD, and the analytics collector's origin
// (scheme://host:port of `analyticsCollector`, already resolved from its own
// option and variable). Empty: the world board is offline. An address that
// is not http(s) is logged and taken as none. Trailing slashes are dropped.
std::string resolveWorldBoard(const std::string& option, const std::string& analyticsCollector, Log& log);

// scheme://host[:port] of an http(s) address, without credentials, path,
// query or fragment; empty when the address is not one.
std::string originOf(const std::string& url);

}  // namespace kv
