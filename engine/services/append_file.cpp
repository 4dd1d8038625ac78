#include "engine/services/append_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {
namespace {

// Opens without waiting (O_NONBLOCK: a pipe with no reader fails at once
// instead of blocking) and without following a link. Returns the descriptor,
// -1 with errno for a failure, or -2 when something other than a regular
// file is in the place.
int tryOpen(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0666);
  if (fd < 0) return errno == ELOOP || errno == ENXIO || errno == EISDIR || errno == EWOULDBLOCK ? -2 : -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -2;
  }
  // Writes to a regular file never wait anyway; the flag is dropped so that
  // the descriptor is an ordinary one.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

int openForAppend(const std::string& path, std::string& setAside, std::string& error) {
  setAside.clear();
  int fd = tryOpen(path);
  if (fd == -2) {
    setAside = moveAside(path, ".unreadable-" + localTimeStamp());
    if (setAside.empty()) {
      error = path + " is not a regular file and cannot be set aside: " + std::strerror(errno);
      return -1;
    }
    fd = tryOpen(path);
    if (fd == -2) {
      error = path + " is not a regular file";
      return -1;
    }
  }
  if (fd < 0) error = "cannot open " + path + ": " + std::strerror(errno);
  return fd;
}

AppendFile::AppendFile(std::string path, std::size_t maxBytes, int keep)
    : path_(std::move(path)), maxBytes_(maxBytes), keep_(keep < 1 ? 1 : keep) {}

AppendFile::~AppendFile() { close(); }

FileResult AppendFile::open(std::string& setAside) {
  close();
  std::string error;
  fd_ = openForAppend(path_, setAside, error);
  if (fd_ < 0) return FileResult::failure(error);
  rotationFailed_ = false;
  struct stat st {};
  size_ = ::fstat(fd_, &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
  return {};
}

void AppendFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
}

void AppendFile::rotate() {
  ::unlink((path_ + "." + std::to_string(keep_)).c_str());
  for (int i = keep_ - 1; i >= 1; --i) {
    const std::string from = path_ + "." + std::to_string(i);
    ::rename(from.c_str(), (path_ + "." + std::to_string(i + 1)).c_str());  // a gap in the numbers is fine
  }
  std::string setAside, error;
  const int fd = ::rename(path_.c_str(), (path_ + ".1").c_str()) == 0 ? openForAppend(path_, setAside, error) : -1;
  if (fd < 0) {
    rotationFailed_ = true;  // goes on growing rather than losing lines
    return;
  }
  ::close(fd_);
  fd_ = fd;
  size_ = 0;
}

FileResult AppendFile::append(std::string_view bytes) {
  if (fd_ < 0) return FileResult::failure(path_ + " is not open");
  if (size_ > 0 && size_ + bytes.size() > maxBytes_ && !rotationFailed_) rotate();
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      size_ += done;
      return FileResult::failure("cannot write to " + path_ + ": " + std::strerror(n < 0 ? errno : ENOSPC));
    }
    done += static_cast<std::size_t>(n);
  }
  size_ += done;
  return {};
}

}  // namespace kv
