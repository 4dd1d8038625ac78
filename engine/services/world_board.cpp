#include "engine/services/world_board.h"

#include <cstdlib>

#include "engine/core/log.h"

namespace kv {
namespace {

bool isHttpAddress(const std::string& url) {
  const bool scheme = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
  if (!scheme || url.size() > 2048) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c >= 0x7f) return false;
  return true;
}

}  // namespace

std::string originOf(const std::string& url) {
  if (!isHttpAddress(url)) return {};
  const std::size_t hostStart = url.find("://") + 3;
  std::size_t hostEnd = url.find_first_of("/?#", hostStart);
  if (hostEnd == std::string::npos) hostEnd = url.size();
  std::string authority = url.substr(hostStart, hostEnd - hostStart);
  if (const std::size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
  if (authority.empty()) return {};
  return url.substr(0, hostStart) + authority;
}

std::string resolveWorldBoard(const std::string& option, const std::string& analyticsCollector, Log& log) {
  std::string base = option;
  std::string from = "--world-board";
  if (base.empty()) {
    if (const char* v = std::getenv("KORVATH_WORLD_BOARD")) {
      base = v;
      from = "KORVATH_WORLD_BOARD";
    }
  }
  if (base.empty()) return originOf(analyticsCollector);
  // A query or fragment in the base would swallow the paths appended to it.
  if (!isHttpAddress(base) || originOf(base).empty() || base.find_first_of("?#") != std::string::npos) {
    log.warning("World board \"" + base + "\" (" + from + ") ignored: expected an http or https address");
    return {};
  }
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

}  // namespace kv
