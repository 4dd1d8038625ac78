/*
 * Finds the first regular file for a path: an absolute one is tested alone, a relative one in dirs
 * order, then against the working directory; no match gives an empty string.
 */
#include "frontend/asset_paths.h"

#include <filesystem>

namespace frontend {

std::string findAsset(const std::string& path, const std::vector<std::string>& dirs) {
  namespace fs = std::filesystem;
  // Makes failed lookups count as not found instead of throwing.
  std::error_code ec;
  if (path.empty()) return {};
  if (fs::path(path).is_absolute()) return fs::is_regular_file(path, ec) ? path : std::string();
  for (const auto& dir : dirs) {
    const fs::path p = fs::path(dir) / path;
    if (fs::is_regular_file(p, ec)) return p.string();
  }
  return fs::is_regular_file(path, ec) ? path : std::string();
}

}  // namespace frontend
