#pragma once
// File primitives for the player's files: whole-file reads, crash-safe
// replacement and keeping unreadable files aside.
#include <string>
#include <string_view>

namespace kv {

struct FileResult {
  bool ok = true;
  std::string error;  // empty when ok
  explicit operator bool() const { return ok; }
  static FileResult failure(std::string message) { return {false, std::move(message)}; }
};

bool fileExists(const std::string& path);

// Reads the whole file. Refuses files larger than maxBytes.
FileResult readWholeFile(const std::string& path, std::string& out,
                         std::size_t maxBytes = 64u * 1024u * 1024u);

// Replaces path with bytes so that a crash or a full disk never leaves a torn
// or empty file: a temporary file in the same directory is written in full,
// flushed to disk and renamed over path, then the directory is flushed. On any
// failure the old file stays as it was and the temporary file is removed.
// A replaced file keeps its permission bits; a new one gets 0666 less the umask.
// A path marked to be kept out (below) is refused.
FileResult writeFileAtomically(const std::string& path, std::string_view bytes);

// A file that could not be read and could not be moved aside either is never
// replaced for the rest of the run, whichever part of the game saves it next:
// the mark belongs to the path (made absolute), not to one reader or writer.
void markKeptOut(const std::string& path);
bool isKeptOut(const std::string& path);

// Renames path to path + suffix (never overwriting: a counter is appended if
// that name is taken). Returns the new path, or an empty string on failure.
std::string moveAside(const std::string& path, const std::string& suffix);

// Local time as YYYYMMDD-HHMMSS, for names of files kept aside.
std::string localTimeStamp();

// Removes temporary files that an interrupted writeFileAtomically of path left
// behind. Only the holder of the data directory's lock (DataDirectoryLock) may
// call it: another game's temporary may be a save in progress.
void removeStaleTemporaries(const std::string& path);
// The same for every file in dir: for a folder only the game writes in.
void removeStaleTemporariesIn(const std::string& dir);

// Creates the directory and its parents. Returns false if it cannot.
bool makeDirectories(const std::string& dir);

}  // namespace kv
