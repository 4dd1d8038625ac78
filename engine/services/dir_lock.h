#pragma once
// One game per data directory: an advisory lock (flock) on korvath.lock in
// the directory, held for as long as the object lives. A second game, or the
// profile tool writing a file there, finds it held and stops with a message
// instead of both writing the same files (one game's clean-up of stale
// temporaries would delete the other's save in progress).
#include <string>

namespace kv {

class DirectoryLock {
 public:
  static constexpr const char* kFileName = "korvath.lock";

  // Takes the lock on dir without waiting. Throws std::runtime_error naming the
  // directory when another process holds it or the lock file cannot be made.
  // In a directory the game cannot write (readOnly) the lock file is opened
  // for reading, which flock allows too, and none is made: with no lock file
  // there is no lock, and this game writes nothing there anyway.
  explicit DirectoryLock(const std::string& dir, bool readOnly = false);
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace kv
