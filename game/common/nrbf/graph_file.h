#pragma once
// Loading and saving a file that holds one object graph, so that a player's
// file is never lost: saves check their own bytes and replace the file
// atomically; a file that exists but cannot be read is moved aside (never
// deleted or overwritten) and reported, and the caller starts afresh.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/services/files.h"
#include "engine/services/save_queue.h"

namespace nrbf {

enum class LoadStatus { Loaded, Missing, Unreadable };

struct FileLoad {
  LoadStatus status = LoadStatus::Missing;
  std::string error;   // Unreadable: why
  std::string keptAs;  // Unreadable: where the file now is (empty if it could not be moved)
};

class GraphFile {
 public:
  // Decodes bytes into the caller's record; throws on bytes it cannot use.
  using Decode = std::function<void(std::string_view bytes)>;
  // Checks freshly serialized bytes; throws if they do not read back as meant.
  using Check = std::function<void(std::string_view bytes)>;

  GraphFile(kv::Log& log, std::string label);

  // Removes temporaries an interrupted save left (the caller holds the data
  // directory's lock), then reads path. A missing file is Missing; one that
  // cannot be read or decoded is renamed to path + ".unreadable-<local time>",
  // logged, and reported Unreadable. One that cannot be moved aside either is
  // marked kept out for the run (kv::markKeptOut).
  FileLoad load(const std::string& path, const Decode& decode);

  // Checks bytes, then replaces path atomically. On failure the old file is
  // untouched and the failure is logged. An unreadable file that a load (by
  // this object or any other) could not move aside is never replaced.
  kv::FileResult save(const std::string& path, std::string_view bytes, const Check& check);
  // The same through a save queue: the bytes are checked here and written by
  // the queue, which reports the outcome to done (and logs a failure). Bytes
  // that do not read back are refused at once; a file kept out, by the queue.
  void save(const std::string& path, std::string bytes, const Check& check, kv::SaveQueue& queue,
            kv::SaveQueue::Done done);

 private:
  // Why bytes may not be saved (they do not read back), or success.
  kv::FileResult refusal(std::string_view bytes, const Check& check) const;
  static void logFailure(kv::Log& log, const std::string& label, const std::string& path,
                         const kv::FileResult& result);

  kv::Log& log_;
  std::string label_;
};

}  // namespace nrbf
