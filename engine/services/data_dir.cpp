/*
 * Chooses the data directory from an explicit value or the environment, creates it and holds its
 * lock while the object lives. Choosing makes no directory; the constructor then creates it, tests
 * for write access, locks and logs, in that order. The write test is made once, and its result
 * decides later whether stale temporaries are removed.
 */
#include "engine/services/data_dir.h"

#include <filesystem>
#include <stdexcept>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/services/files.h"

namespace fs = std::filesystem;

namespace kv {
namespace {

std::string absoluteForm(const std::string& dir) {
  std::error_code ec;
  fs::path p = fs::absolute(dir, ec);
  if (ec) p = dir;
  p = p.lexically_normal();
  // "/data/save/" becomes "/data/save", so file() does not double the slash; "/" has no relative
  // part and stays whole.
  if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();  // no trailing slash
  return p.string();
}

std::optional<std::string> nonEmpty(const EnvironmentLookup& env, const char* name) {
  auto v = env(name);
  // A variable set to nothing counts as unset, so the next rule gets its turn.
  if (v && v->empty()) return std::nullopt;
  return v;
}

}  // namespace

std::string resolveDataDirectory(const std::string& explicitDir, const EnvironmentLookup& env) {
  // A relative path is fine here and is resolved against the working directory, unlike one from a
  // variable.
  if (!explicitDir.empty()) return absoluteForm(explicitDir);
  auto absolute = [](const char* name, const std::string& value) {
    if (!fs::path(value).is_absolute())
      throw std::runtime_error(std::string(name) + " is not an absolute path (" + value +
                               "); set it to one or pass --data-dir");
    return value;
  };
  if (auto dir = nonEmpty(env, "KORVATH_DATA_DIR")) return absoluteForm(absolute("KORVATH_DATA_DIR", *dir));
  // The XDG rules ignore a relative XDG_DATA_HOME.
  if (auto xdg = nonEmpty(env, "XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute())
    return absoluteForm(*xdg + "/korvath");
  if (auto home = nonEmpty(env, "HOME")) return absoluteForm(absolute("HOME", *home) + "/.local/share/korvath");
  return {};
}

DataDirectory::DataDirectory(const std::string& explicitDir, Log& log, const EnvironmentLookup& env)
    : path_(resolveDataDirectory(explicitDir, env)) {
  if (path_.empty())
    throw std::runtime_error("No data directory: pass --data-dir or set KORVATH_DATA_DIR (HOME is not set)");
  if (!makeDirectories(path_)) throw std::runtime_error("Cannot create the data directory " + path_);
  // Tested after the creation, so a new directory gets a true answer, and before the lock, which
  // takes the result.
  readOnly_ = ::access(path_.c_str(), W_OK) != 0;
  lock_ = std::make_unique<DirectoryLock>(path_, readOnly_);
  log.info("Data directory: " + path_);
  if (readOnly_) log.warning(readOnlyNotice());
}

std::string DataDirectory::file(const std::string& name) const { return path_ + "/" + name; }

std::string DataDirectory::readOnlyNotice() const {
  return "Progress will not be saved: the data directory " + path_ + " is read-only";
}

void DataDirectory::removeStaleTemporaries(const std::vector<std::string>& owned) const {
  if (readOnly_) return;
  for (const std::string& name : owned) {
    // "replays/" clears the temporaries in the whole folder, its slash cut off first; "prefs.json"
    // clears only that file's. The kv:: below is needed because this method hides the free
    // function of the same name.
    if (!name.empty() && name.back() == '/')
      removeStaleTemporariesIn(file(name.substr(0, name.size() - 1)));
    else
      kv::removeStaleTemporaries(file(name));
  }
}

}  // namespace kv
