#pragma once
// The persistent data directory: where the player's files, the preference
// store and the analytics journal live. First match wins:
//   1. an explicit directory (--data-dir)
//   2. $KORVATH_DATA_DIR
//   3. $XDG_DATA_HOME/korvath (only an absolute XDG_DATA_HOME counts)
//   4. $HOME/.local/share/korvath
// A relative KORVATH_DATA_DIR or HOME is refused: it would put the player's
// files wherever the game happens to be started.
#include <memory>
#include <string>
#include <vector>

#include "engine/services/dir_lock.h"
#include "engine/services/system_info.h"

namespace kv {

class Log;

// The directory the rules above choose, made absolute; empty when none of
// them applies (no explicit value, no variables, no HOME). Throws
// std::runtime_error for a relative KORVATH_DATA_DIR or HOME.
std::string resolveDataDirectory(const std::string& explicitDir, const EnvironmentLookup& env);

class DataDirectory {
 public:
  // Resolves and creates the directory and takes its lock (one game per data
  // directory, see dir_lock.h) for the object's life. Throws
  // std::runtime_error when no directory can be chosen, it cannot be created,
  // or another game holds it. A directory that exists but cannot be written
  // is no error: see readOnly().
  DataDirectory(const std::string& explicitDir, Log& log,
                const EnvironmentLookup& env = processEnvironment());

  const std::string& path() const { return path_; }
  // The directory is there but this process cannot write in it (a read-only
  // mount, no write permission): the game plays and keeps nothing.
  bool readOnly() const { return readOnly_; }
  // What the player is told (once, in the log and on screen) when it is.
  std::string readOnlyNotice() const;
  // path() + "/" + name.
  std::string file(const std::string& name) const;

  // Removes the temporaries interrupted saves left of the files named (relative
  // to the directory; a name ending in '/' is a folder of the game's own
  // files, all of whose temporaries go). Any run holding the lock may do it,
  // whichever of those files it goes on to load.
  void removeStaleTemporaries(const std::vector<std::string>& owned) const;

 private:
  std::string path_;
  bool readOnly_ = false;
  std::unique_ptr<DirectoryLock> lock_;
};

}  // namespace kv
