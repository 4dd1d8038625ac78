#pragma once
// A file the game appends to for as long as it runs (the log, the analytics
// events). Opening never waits on what is in its place: anything but a
// regular file there (a pipe, a device, a directory, a link) is set aside as
// NAME.unreadable-<time>, as the files the game reads are, and a new file is
// made; when even that fails the file is reported and not used. It is
// rotated as it grows: past maxBytes NAME becomes NAME.1, NAME.1 becomes
// NAME.2 and so on, and the oldest beyond `keep` (at least 1) is removed.
// Not thread-safe: its owner serialises the calls.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/services/files.h"

namespace kv {

class AppendFile {
 public:
  AppendFile(std::string path, std::size_t maxBytes, int keep);
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // Opens (or creates) the file. `setAside` is the name a non-regular file in
  // its place was given, empty when there was none.
  FileResult open(std::string& setAside);
  bool isOpen() const { return fd_ >= 0; }
  // Writes all of bytes, rotating first when they would take the file past
  // maxBytes. A file that cannot be rotated goes on growing.
  FileResult append(std::string_view bytes);
  void close();
  const std::string& path() const { return path_; }

 private:
  void rotate();

  std::string path_;
  std::size_t maxBytes_;
  int keep_;
  int fd_ = -1;
  std::size_t size_ = 0;
  bool rotationFailed_ = false;
};

// Opens path for appending as AppendFile does (close-on-exec, never waiting
// on a pipe or device, never following a link). Returns the descriptor, or
// -1 with error set.
int openForAppend(const std::string& path, std::string& setAside, std::string& error);

}  // namespace kv
