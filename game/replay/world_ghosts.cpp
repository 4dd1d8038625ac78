/*
 * Keeps downloaded ghosts in a folder where a file's name is the hash of its contents, and
 * remembers which one to race on each level. keep checks bytes before they are written and cached
 * checks them again on reading, so a damaged file is dropped rather than raced. The choice lives
 * apart in the preferences and holds only an id and a name: it does not show that the file is
 * still there.
 */
#include "game/replay/world_ghosts.h"

#include <filesystem>

#include "engine/services/files.h"
#include "engine/services/prefs.h"
#include "engine/services/sha256.h"

namespace fs = std::filesystem;

namespace replay {

namespace {

// Every mode other than MEGA gets the career key: level 3 gives "RaceGhost-career-3" with the id
// prefix.
std::string levelKey(const char* prefix, GAME_MODES mode, int level) {
  return std::string(prefix) + (mode == GAME_MODES::MEGA ? "mega-" : "career-") + std::to_string(level);
}

constexpr const char* kIdKey = "RaceGhost-";
constexpr const char* kNameKey = "RaceGhostName-";

}  // namespace

// A checked id holds hex digits only, no separators or dots, so the path always names a file
// directly in dir_.
std::string WorldGhosts::path(std::string_view id) const {
  if (!kv::isSha256Hex(id)) return {};
  return dir_ + "/" + std::string(id) + ".kvr";
}

std::optional<Replay> WorldGhosts::cached(std::string_view id) const {
  const std::string file = path(id);
  std::error_code ec;
  // symlink_status looks at the link itself, so a link in the folder counts as no ghost and is
  // left alone.
  if (file.empty() || !fs::is_regular_file(fs::symlink_status(file, ec))) return std::nullopt;
  std::string bytes;
  // An empty error means the file passed, which is why a decoder refusal without a reason is given
  // a text of its own.
  std::string error;
  Replay r;
  if (kv::FileResult read = kv::readWholeFile(file, bytes, kMaxFileBytes); !read)
    error = read.error;
  else if (kv::sha256Hex(bytes) != id)
    error = "its bytes do not match its name";
  else if (!decode(bytes, r, error) && error.empty())
    error = "the replay reader refuses it";
  if (error.empty()) return r;
  log_.warning("A downloaded ghost is removed, " + error + ": " + file);
  // The error code form does not throw on a file system failure, and the caller gets no ghost
  // either way.
  fs::remove(file, ec);
  return std::nullopt;
}

bool WorldGhosts::keep(std::string_view id, std::string_view bytes, Replay& out, std::string& error) const {
  if (!kv::isSha256Hex(id)) return error = "not a ghost id", false;
  if (kv::sha256Hex(bytes) != id) return error = "the download does not match the ghost asked for", false;
  Replay r;
  // Decoding goes into a local replay, so out is changed only when everything has succeeded.
  if (!decode(bytes, r, error)) return false;
  if (!kv::makeDirectories(dir_)) return error = "the folder of downloaded ghosts cannot be made: " + dir_, false;
  if (kv::FileResult written = kv::writeFileAtomically(path(id), bytes); !written)
    return error = "the ghost cannot be kept: " + written.error, false;
  out = std::move(r);
  return true;
}

std::optional<RaceGhost> chosenRaceGhost(const kv::PreferenceStore& prefs, GAME_MODES mode, int level) {
  RaceGhost g{prefs.GetString(levelKey(kIdKey, mode, level)), prefs.GetString(levelKey(kNameKey, mode, level))};
  // Whatever is stored, an id that is not a hash counts as no choice.
  if (!kv::isSha256Hex(g.id)) return std::nullopt;
  return g;
}

void chooseRaceGhost(kv::PreferenceStore& prefs, GAME_MODES mode, int level, const RaceGhost& ghost) {
  prefs.SetString(levelKey(kIdKey, mode, level), ghost.id);
  prefs.SetString(levelKey(kNameKey, mode, level), ghost.name);
  prefs.Save();
}

void raceOwnGhost(kv::PreferenceStore& prefs, GAME_MODES mode, int level) {
  prefs.DeleteKey(levelKey(kIdKey, mode, level));
  prefs.DeleteKey(levelKey(kNameKey, mode, level));
  prefs.Save();
}

bool racesOn(const ReplayHeader& h, GAME_MODES mode, int level) {
  return h.mode == mode && h.level == level && h.outcome == Outcome::Won && !h.revived();
}

}  // namespace replay
