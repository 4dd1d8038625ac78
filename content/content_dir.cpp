/*
 * Finds the folder the designer data is read from and checks the candidates for the marker file.
 * resolveContentDir takes its inputs as arguments, including the environment lookup and the
 * executable's path, and contentDir later gives the folder recorded in the engine's services.
 */
#include "content/content_dir.h"

#include <filesystem>
#include <stdexcept>

#include "engine/services/services.h"

namespace fs = std::filesystem;

namespace content {
namespace {

// The file every content folder has; the others are checked as they are read.
constexpr const char* kMarkerFile = "vehicles.json";

// The error_code overloads turn a file system error, such as a folder that may not be searched,
// into false instead of an exception.
bool isContentFolder(const std::string& dir) {
  std::error_code ec;
  return fs::is_directory(dir, ec) && fs::exists(fs::path(dir) / kMarkerFile, ec);
}

// Removes "." and ".." by text alone, without following links; if the absolute path cannot be
// formed, the path is kept as given.
std::string absoluteForm(const std::string& dir) {
  std::error_code ec;
  fs::path p = fs::absolute(dir, ec);
  if (ec) p = dir;
  return p.lexically_normal().string();
}

std::string checked(const std::string& dir, const std::string& origin) {
  if (!isContentFolder(dir))
    throw std::runtime_error(origin + " " + dir + " is not a content folder (it has no " + kMarkerFile + ")");
  return absoluteForm(dir);
}

}  // namespace

std::string builtInContentDir() { return KORVATH_CONTENT_DIR; }

std::string executablePath() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

std::string resolveContentDir(const std::string& explicitDir, const kv::EnvironmentLookup& env,
                              const std::string& executable) {
  if (!explicitDir.empty()) return checked(explicitDir, "--content-dir");
  if (auto dir = env("KORVATH_CONTENT_DIR"); dir && !dir->empty()) return checked(*dir, "KORVATH_CONTENT_DIR");
  if (!executable.empty()) {
    // For /opt/game/bin/korvath this gives /opt/game/share/korvath once absoluteForm has folded
    // the "..".
    const fs::path installed = fs::path(executable).parent_path() / ".." / "share" / "korvath";
    if (isContentFolder(installed.string())) return absoluteForm(installed.string());
  }
  if (isContentFolder(builtInContentDir())) return builtInContentDir();
  throw std::runtime_error("No content folder: none beside the executable (../share/korvath) nor at " +
                           builtInContentDir() + "; pass --content-dir DIR");
}

std::string contentDir(kv::Engine& engine) {
  const std::string& chosen = engine.services().contentDir;
  return chosen.empty() ? builtInContentDir() : chosen;
}

}  // namespace content
