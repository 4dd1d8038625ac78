#pragma once
// Reruns uploaded replay files with the game's own simulation, in worker
// processes: `game --headless --verify FILE` (and the content folder when
// set), each confined (see limited_process.h: CPU, address space, open
// files, file size, its own process group, a minimal environment, a
// wall-clock limit) and handed the file in a private folder (0700) that is
// removed afterwards. The service never parses an uploaded file itself: the
// game does, and the pool reads only the game's one-line verdict.
//
// A file recorded by another game version is rerun by that version's game
// when one is configured, else refused. At most `workers` reruns run at once
// and `queueLimit` wait; beyond that, and while the pool stops, the answer
// is Busy (undecided: try later).
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kv {
class Log;
}

namespace collector {

struct RerunLimits {
  double cpuSeconds = 60;                 // RLIMIT_CPU of a worker
  double wallSeconds = 120;               // killed (SIGKILL, whole process group) after this
  std::size_t memoryBytes = 2ull << 30;   // RLIMIT_AS (none in a sanitizer build: its shadow memory needs more)
};

struct RerunConfig {
  std::string game;                              // the korvath binary that reruns (its own version)
  std::map<std::string, std::string> versions;   // other game versions: version -> korvath binary
  std::string contentDir;                        // passed as the game's content option when not empty (not to `versions`)
  std::string workDir;                           // private folder (0700) for the files handed to workers
  int workers = 2;                               // reruns at once
  std::size_t queueLimit = 64;                   // reruns waiting at most; beyond: busy
  RerunLimits limits;
};

struct Verdict {
  enum class Status { Verified, Refused, Busy };  // Busy: not decided now (queue full, stopping): try later
  Status status = Status::Refused;
  std::string reason;  // Refused / Busy: why
  // Verified: what the rerun computed
  std::string version, build, mode;  // mode "career" or "mega"
  int level = 0, vehicle = 0, upgrade = 0, stars = 0;
  bool survival = false;
  float driven = 0, clock = 0, health = 0;
  std::uint32_t steps = 0;
  std::int64_t recordedAt = 0;
  std::vector<float> splits;
  // The drive itself (64 lowercase hex): the same for files that differ only
  // in what a rerun does not check, so a copy of another's drive is known.
  std::string drive;
};

struct RerunStats {
  std::uint64_t verified = 0, refused = 0, busy = 0, killed = 0;
};

class RerunPool {
 public:
  // An empty workDir: a private folder under the system's temporary folder,
  // removed with the pool. Throws std::runtime_error when the folder cannot be made.
  RerunPool(kv::Log& log, RerunConfig config);
  ~RerunPool();  // stops: waiting calls get Busy, running workers are killed
  RerunPool(const RerunPool&) = delete;
  RerunPool& operator=(const RerunPool&) = delete;

  Verdict verify(std::string_view bytes);  // blocking, thread-safe; the bytes never parsed in-process
  RerunStats stats() const;

 private:
  // One worker on the file in `folder`, with this game binary.
  Verdict rerun(const std::string& game, const std::string& folder, std::string& otherVersion);
  Verdict runOnce(std::string_view bytes);
  void count(const Verdict& v);

  kv::Log& log_;
  const RerunConfig config_;
  std::string workDir_;
  bool ownWorkDir_ = false;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int running_ = 0;
  std::size_t waiting_ = 0;
  bool stopping_ = false;
  std::set<pid_t> groups_;  // process groups of the workers running now
  RerunStats stats_;
};

}  // namespace collector
