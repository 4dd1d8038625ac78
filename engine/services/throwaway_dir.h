#pragma once
// A data directory for one run of the demo or a --play run that was given
// none, and for every replay: made empty under the system's temporary folder,
// removed at exit, so the player's own profile is never touched by them.
#include <string>

namespace kv {

class ThrowawayDataDir {
 public:
  ThrowawayDataDir();  // throws std::runtime_error when none can be made
  ~ThrowawayDataDir();
  ThrowawayDataDir(const ThrowawayDataDir&) = delete;
  ThrowawayDataDir& operator=(const ThrowawayDataDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace kv
