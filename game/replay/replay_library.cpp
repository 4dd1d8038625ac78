#include "game/replay/replay_library.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace replay {

namespace {

// The number of an attempt file's name, or -1 when it is not one.
long attemptNumber(const std::string& name) {
  // Eight characters of prefix, six digits and four of extension make 18: attempt-000042.kvr gives
  // 42. The length is tested first, so substr(14) cannot start past the end.
  if (name.size() != 18 || name.rfind("attempt-", 0) != 0 || name.substr(14) != ".kvr") return -1;
  const std::string digits = name.substr(8, 6);
  // Without this, std::stol would also take a sign or leading spaces, and throw on letters.
  if (digits.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stol(digits);
}

}  // namespace

// A revived win is no best: its clock started again at the revive, and its
// ghost would stand through the ad. Wins are ranked on the whole drive.
bool better(const ReplayHeader& a, const ReplayHeader& b) {
  const bool aWon = a.outcome == Outcome::Won && !a.revived(), bWon = b.outcome == Outcome::Won && !b.revived();
  if (aWon != bWon) return aWon;
  if (!aWon) return false;  // a loss never becomes the ghost over another loss
  if (a.survival) return a.health > b.health || (a.health == b.health && a.driven < b.driven);
  return a.driven < b.driven;
}

bool worthKeeping(const ReplayHeader& h) {
  return h.outcome != Outcome::Unfinished || h.driven >= kShortestKeptSeconds;
}

std::string ReplayLibrary::ghostPath(GAME_MODES mode, int level) const {
  return dir_ + "/ghost-" + (mode == GAME_MODES::MEGA ? "mega-" : "career-") + std::to_string(level) + ".kvr";
}

void ReplayLibrary::settle() const {
  if (saves_) saves_->flush(dir_ + "/");
}

std::vector<std::string> ReplayLibrary::attempts() const {
  settle();
  std::vector<std::pair<long, std::string>> found;
  std::error_code ec;
  // A missing folder sets ec and gives an empty list instead of an exception.
  for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (const long n = attemptNumber(name); n >= 0) found.emplace_back(n, it->path().string());
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  for (auto& f : found) paths.push_back(std::move(f.second));
  return paths;
}

std::optional<Replay> ReplayLibrary::ghost(GAME_MODES mode, int level) const {
  settle();
  const std::string path = ghostPath(mode, level);
  // Anything in the ghost's place is read, and set aside when it is no
  // replay (a directory too: a new best could never be written over it).
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec))) return std::nullopt;
  Replay r;
  if (kv::FileResult read = readReplayFile(path, r); !read) {
    log_.warning("The ghost cannot be read, kept aside: " + read.error);
    kv::moveAside(path, ".unreadable-" + kv::localTimeStamp());
    return std::nullopt;
  }
  return r;
}

std::vector<ReplayHeader> ReplayLibrary::bests() const {
  settle();
  std::vector<ReplayHeader> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind("ghost-", 0) != 0 || it->path().extension() != ".kvr") continue;
    Replay r;
    if (readReplayFile(it->path().string(), r)) out.push_back(std::move(r.header));
  }
  std::sort(out.begin(), out.end(), [](const ReplayHeader& a, const ReplayHeader& b) {
    return std::pair(static_cast<int>(a.mode), a.level) < std::pair(static_cast<int>(b.mode), b.level);
  });
  return out;
}

void ReplayLibrary::write(const std::string& path, std::string bytes, const std::string& failure) {
  // The queue may call this after write has returned, so the failure text is copied; the log is
  // held by reference and must outlive the queued write.
  auto report = [&log = log_, failure](const kv::FileResult& r) {
    if (!r) log.error(failure + r.error);
  };
  if (saves_) saves_->submit(path, std::move(bytes), report);
  else report(kv::writeFileAtomically(path, bytes));
}

ReplayLibrary::Saved ReplayLibrary::save(const Replay& attempt) {
  Saved saved;
  if (!worthKeeping(attempt.header)) {
    // A restart straight after the start (R held through a few tries) keeps
    // no file: the last attempts are ones that were driven.
    log_.info("An attempt left after " + std::to_string(attempt.header.driven) + " s of driving is not kept");
    return saved;
  }
  if (!kv::makeDirectories(dir_)) {
    log_.error("The replays folder cannot be made: " + dir_);
    return saved;
  }
  const std::vector<std::string> before = attempts();
  const long next = before.empty() ? 1 : attemptNumber(fs::path(before.back()).filename().string()) + 1;
  char name[32];
  std::snprintf(name, sizeof name, "attempt-%06ld.kvr", next % 1000000);
  const std::string path = dir_ + "/" + name;
  // The ghost to beat is read before this attempt's files are handed to the
  // queue (attempts() has waited for earlier ones), so nothing here waits on
  // a write.
  bool newBest = false;
  if (attempt.header.mode != GAME_MODES::FREE) {
    const std::optional<Replay> old = ghost(attempt.header.mode, attempt.header.level);
    newBest = old ? better(attempt.header, old->header) : better(attempt.header, ReplayHeader{});
  }
  const std::string bytes = encode(attempt);
  write(path, bytes, "The attempt could not be recorded: ");
  saved.attemptPath = path;
  if (newBest) {
    write(ghostPath(attempt.header.mode, attempt.header.level), bytes,
          "The level's best attempt could not be kept: ");
    saved.newBest = true;
  }

  // The newest attempts stay; the numbering wraps only after a million. The
  // new one counts even while the queue still holds it.
  std::vector<std::string> all = before;
  all.push_back(path);
  while (all.size() > kAttemptsKept) {
    std::error_code ec;
    fs::remove(all.front(), ec);
    all.erase(all.begin());
  }
  return saved;
}

}  // namespace replay
