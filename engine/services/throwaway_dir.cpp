/*
 * Creates a uniquely named temporary directory on construction and deletes it with its contents on
 * destruction.
 */
#include "engine/services/throwaway_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace kv {

ThrowawayDataDir::ThrowawayDataDir() {
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  std::string pattern = ((ec ? std::filesystem::path("/tmp") : base) / "korvath-demo-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  // mkdtemp writes the chosen name over the X's in place, so it needs a writable, null-terminated
  // buffer.
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data()))
    throw std::runtime_error("Cannot make a throwaway data directory in " + pattern + ": " + std::strerror(errno));
  path_ = buffer.data();
}

ThrowawayDataDir::~ThrowawayDataDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

}  // namespace kv
