#include "engine/services/files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace kv {
namespace {

constexpr const char* kTempMarker = ".tmp-";

// Reads errno, so call it before close, unlink or anything else that may change it.
std::string errnoText(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// A bare name such as prefs.json has an empty parent, which becomes "." so that it can be opened
// as a directory.
std::string directoryOf(const std::string& path) {
  fs::path p(path);
  auto parent = p.parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

// Makes different spellings agree: with /data as the working directory, ./x/../prefs.json and
// prefs.json both give /data/prefs.json. This works on the text alone, so symbolic links are not
// resolved.
std::string keyOf(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  return (ec ? fs::path(path) : p).lexically_normal().string();
}

// The paths marked for this run. A process-wide set: the mark must outlive
// every object that reads or writes the file.
struct KeptOut {
  std::mutex mutex;
  std::set<std::string> paths;
};
KeptOut& keptOut() {
  static KeptOut k;
  return k;
}

// Creates path + kTempMarker + six letters or digits, exclusively, close-on-exec,
// with 0666 less the umask (the kernel applies it). Returns the descriptor or -1.
int createTemporary(const std::string& path, std::string& name) {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device rd;
  std::mt19937 gen(rd());
  // sizeof counts the terminating zero: 62 characters give 63, and 63 - 2 = 61 is the last valid
  // index.
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof letters) - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = path + kTempMarker;
    for (int i = 0; i < 6; ++i) name += letters[pick(gen)];
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name clash is worth another try. Any other error returns at once, with errno intact
    // for the caller's message.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

bool fileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

FileResult readWholeFile(const std::string& path, std::string& out, std::size_t maxBytes) {
  // O_NONBLOCK: a pipe or device at path must not hang the open; it is refused below.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return FileResult::failure(errnoText("cannot open", path));
  struct stat st {};
  // Checks the open descriptor, not the path, so the answer is about the very file that will be
  // read.
  if (::fstat(fd, &st) != 0) {
    auto r = FileResult::failure(errnoText("cannot stat", path));
    ::close(fd);
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return FileResult::failure(path + " is not a regular file");
  }
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    ::close(fd);
    return FileResult::failure(path + " is larger than " + std::to_string(maxBytes) + " bytes");
  }
  out.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      auto r = FileResult::failure(errnoText("cannot read", path));
      ::close(fd);
      return r;
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
    // The file may have grown since fstat, so the limit is enforced on what was really read.
    if (out.size() > maxBytes) {
      ::close(fd);
      return FileResult::failure(path + " is larger than " + std::to_string(maxBytes) + " bytes");
    }
  }
  ::close(fd);
  return {};
}

FileResult writeFileAtomically(const std::string& path, std::string_view bytes) {
  if (isKeptOut(path)) return FileResult::failure(path + " holds an unreadable file that could not be kept aside");
  const std::string dir = directoryOf(path);
  std::string tmpl;
  int fd = createTemporary(path, tmpl);
  if (fd < 0) return FileResult::failure(errnoText("cannot create a temporary file for", path));
  auto fail = [&](const char* what) {
    auto r = FileResult::failure(errnoText(what, tmpl));
    if (fd >= 0) ::close(fd);
    ::unlink(tmpl.c_str());
    return r;
  };
  // The file replaced keeps its permissions (a profile made private stays private).
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) && ::fchmod(fd, old.st_mode & 07777) != 0)
    return fail("cannot set the permissions of");
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("cannot write");
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return fail("cannot flush");
  int closing = fd;
  fd = -1;
  if (::close(closing) != 0) return fail("cannot close");
  if (::rename(tmpl.c_str(), path.c_str()) != 0) {
    // Named by the file it was to replace: the temporary is gone with it.
    auto r = FileResult::failure(errnoText("cannot replace", path));
    ::unlink(tmpl.c_str());
    return r;
  }
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);  // best effort: the file itself is already complete
    ::close(dfd);
  }
  return {};
}

void markKeptOut(const std::string& path) {
  KeptOut& k = keptOut();
  std::lock_guard lock(k.mutex);
  k.paths.insert(keyOf(path));
}

bool isKeptOut(const std::string& path) {
  KeptOut& k = keptOut();
  std::lock_guard lock(k.mutex);
  return k.paths.count(keyOf(path)) != 0;
}

std::string moveAside(const std::string& path, const std::string& suffix) {
  for (int i = 0; i < 1000; ++i) {
    const std::string target = i == 0 ? path + suffix : path + suffix + "-" + std::to_string(i);
    // Both ways below refuse to replace an existing file, so a name taken in
    // the meantime is never overwritten: the next counter is tried instead.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return target;
    if (errno == EEXIST) continue;
    // These two errors mean the call or its flag is not supported; any other is a real failure.
    if (errno != EINVAL && errno != ENOSYS) return {};
    // The file system cannot rename without replacing: link, then unlink.
    if (::link(path.c_str(), target.c_str()) == 0) {
      ::unlink(path.c_str());
      return target;
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

std::string localTimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

namespace {

// Removes the entries of dir named FILE + kTempMarker + six letters or digits,
// for the FILE names owned() takes.
template <class Owned>
void removeTemporaries(const std::string& dir, Owned owned) {
  const std::size_t tail = std::strlen(kTempMarker) + 6;
  std::error_code ec;
  for (auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() <= tail || name.compare(name.size() - tail, std::strlen(kTempMarker), kTempMarker) != 0) continue;
    if (!std::all_of(name.end() - 6, name.end(), [](unsigned char c) { return std::isalnum(c); })) continue;
    std::error_code removed;
    if (owned(std::string_view(name).substr(0, name.size() - tail))) fs::remove(entry.path(), removed);
  }
}

}  // namespace

void removeStaleTemporaries(const std::string& path) {
  const std::string file = fs::path(path).filename().string();
  removeTemporaries(directoryOf(path), [&](std::string_view name) { return name == file; });
}

void removeStaleTemporariesIn(const std::string& dir) {
  removeTemporaries(dir, [](std::string_view) { return true; });
}

bool makeDirectories(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  // The result comes from this check, so a directory that already existed counts as success.
  return fs::is_directory(dir, ec);
}

}  // namespace kv
