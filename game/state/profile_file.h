#pragma once
// GameState.Gd on disk: load with its outcome, and crash-safe save.
#include <string>

#include "engine/core/log.h"
#include "engine/services/files.h"
#include "game/common/nrbf/graph_file.h"
#include "game/state/player_data.h"

struct ProfileLoad {
  // Loaded: profile holds the file's profile. Missing: no file, a first run.
  // Unreadable: the file could not be read; it was moved aside (keptAs) and logged.
  using Status = nrbf::LoadStatus;
  Status status = Status::Missing;
  PlayerDataSerializeable profile;
  std::string error;
  std::string keptAs;
};

class ProfileFile {
 public:
  explicit ProfileFile(kv::Log& log);

  // Never throws: what cannot be read is kept aside and reported; the caller
  // then makes a new profile as on a first run.
  ProfileLoad load(const std::string& path);

  // Serializes to memory, reads that back as a check, then replaces the file
  // atomically. A failed save is logged and leaves the old file as it was.
  kv::FileResult save(const std::string& path, const PlayerDataSerializeable& profile);
  // The same, written by the queue; done hears the outcome.
  void save(const std::string& path, const PlayerDataSerializeable& profile, kv::SaveQueue& queue,
            kv::SaveQueue::Done done);

 private:
  nrbf::GraphFile file_;
};
