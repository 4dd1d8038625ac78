/*
 * Opens the lock file, for writing if it can and otherwise for reading, then tries flock on it
 * without waiting; the open descriptor carries the lock, so fd_ is the object's whole state.
 */
#include "engine/services/dir_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

namespace kv {

DirectoryLock::DirectoryLock(const std::string& dir, bool readOnly) {
  const std::string path = dir + "/" + kFileName;
  fd_ = readOnly ? -1 : ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0 && (readOnly || errno == EACCES || errno == EROFS || errno == EPERM)) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Leaves fd_ at -1, which the destructor takes as nothing to close.
    if (fd_ < 0 && readOnly) return;
  }
  if (fd_ < 0) throw std::runtime_error("Cannot open the lock file " + path + ": " + std::strerror(errno));
  int rc;
  do {
    rc = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // Saved because close may change errno; closed here because a constructor that throws never
    // gets its destructor run.
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    if (error == EWOULDBLOCK)
      throw std::runtime_error("Another Korvath game is using the data directory " + dir +
                               "; close it first (or pass another --data-dir)");
    throw std::runtime_error("Cannot lock " + path + ": " + std::strerror(error));
  }
}

DirectoryLock::~DirectoryLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace kv
