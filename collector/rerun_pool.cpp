/*
 * Reruns an attempt in a child process and makes a Verdict from what that process prints and how
 * it ends. verify() takes a worker slot or queues for one, runOnce() puts the bytes in a folder of
 * their own, and rerun() starts the game there and reads its answer. If that game names another
 * version, runOnce() tries once more with the game configured for it. mutex_ guards the counters,
 * the stop flag and the set of running process groups, and is not held while a child runs.
 */
#include "collector/rerun_pool.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "collector/limited_process.h"
#include "engine/core/log.h"
#include "engine/services/sha256.h"

namespace collector {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "attempt.kvr";

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerBuild = true;  // its game reserves terabytes of shadow memory
#else
constexpr bool kSanitizerBuild = false;
#endif

Verdict busy(std::string why) {
  Verdict v;
  v.status = Verdict::Status::Busy;
  v.reason = std::move(why);
  return v;
}

Verdict refused(std::string why) {
  Verdict v;
  v.status = Verdict::Status::Refused;
  v.reason = std::move(why);
  return v;
}

// Text a worker printed, made fit for a reason: one line, at most `max`
// bytes, cut between two characters (never inside a UTF-8 sequence).
std::string plain(const std::string& text, std::size_t max) {
  std::size_t end = text.size();
  if (end > max) {
    // text[end] is the first byte cut off; while it is a continuation byte the cut moves back.
    // With max 4 and a two-byte letter at bytes 3 and 4, end goes from 4 to 3 and the letter is
    // left out whole.
    end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  }
  std::string out = text.substr(0, end);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return out;
}

// The last line the worker printed that is a JSON object, or a discarded value.
nlohmann::json verdictLine(const std::string& output) {
  // Walks back over empty lines and judges only the last non-empty one: if that is no JSON object,
  // earlier lines are not tried. For {"verified":true} and a newline, 18 bytes, the first pass
  // finds nothing after the newline and sets end to 17; the second parses bytes 0 to 16.
  std::size_t end = output.size();
  while (end > 0) {
    std::size_t start = output.rfind('\n', end - 1);
    start = start == std::string::npos ? 0 : start + 1;
    if (end > start) {
      nlohmann::json j = nlohmann::json::parse(output.substr(start, end - start), nullptr, false);
      return j.is_object() ? j : nlohmann::json(nlohmann::json::value_t::discarded);
    }
    if (start == 0) break;
    end = start - 1;
  }
  return nlohmann::json(nlohmann::json::value_t::discarded);
}

// A verified line as the game prints it; false when something is missing or
// of the wrong kind.
bool readVerified(const nlohmann::json& j, Verdict& v) {
  // A missing or mistyped field throws, as whole() and real() do on a bad value, and the catch
  // turns that into false. v may be partly filled by then, so the caller must drop it.
  try {
    v.version = j.at("version").get<std::string>();
    v.build = j.at("build").get<std::string>();
    v.mode = j.at("mode").get<std::string>();
    if (v.mode != "career" && v.mode != "mega") return false;
    auto whole = [&](const char* key, std::int64_t lo, std::int64_t hi) {
      const nlohmann::json& n = j.at(key);
      if (!n.is_number_integer() || n.get<std::int64_t>() < lo || n.get<std::int64_t>() > hi)
        throw std::out_of_range(key);
      return n.get<std::int64_t>();
    };
    auto real = [&](const nlohmann::json& n) {
      if (!n.is_number()) throw std::out_of_range("a number");
      return static_cast<float>(n.get<double>());
    };
    v.level = static_cast<int>(whole("level", 1, 9999));
    v.vehicle = static_cast<int>(whole("vehicle", 1, 999));
    v.upgrade = static_cast<int>(whole("upgrade", 0, 5));
    v.stars = static_cast<int>(whole("stars", 0, 3));
    v.steps = static_cast<std::uint32_t>(whole("steps", 0, UINT32_MAX));
    v.recordedAt = whole("recordedAt", INT64_MIN, INT64_MAX);
    v.survival = j.at("survival").get<bool>();
    v.driven = real(j.at("driven"));
    v.clock = real(j.at("clock"));
    v.health = real(j.at("health"));
    const nlohmann::json& splits = j.at("splits");
    if (!splits.is_array() || splits.size() > 1000) return false;
    for (const auto& s : splits) v.splits.push_back(real(s));
    v.drive = j.at("drive").get<std::string>();
    if (!kv::isSha256Hex(v.drive)) return false;
  } catch (const std::exception&) {
    return false;
  }
  v.status = Verdict::Status::Verified;
  return true;
}

void makePrivateFolder(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  // An existing folder will do, so the test is whether one is there now, not whether one was made.
  if (!fs::is_directory(path, ec)) throw std::runtime_error("cannot make the rerun folder " + path);
  if (::chmod(path.c_str(), 0700) != 0)
    throw std::runtime_error("cannot make the rerun folder " + path + " private: " + std::strerror(errno));
}

bool writeNew(const std::string& path, std::string_view bytes) {
  // O_EXCL makes an existing file an error and O_NOFOLLOW refuses a symbolic link, so the bytes go
  // only into a file created by this call.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t done = 0;
  // write may take only part of the bytes, so the loop goes on from `done`; a failed close counts
  // as a failed write too.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return ::close(fd) == 0 && done == bytes.size();
}

}  // namespace

RerunPool::RerunPool(kv::Log& log, RerunConfig config) : log_(log), config_(std::move(config)) {
  if (config_.workDir.empty()) {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "korvath-rerun-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
      throw std::runtime_error("cannot make a rerun folder in the temporary folder: " + std::string(std::strerror(errno)));
    workDir_ = pattern;
    // Only a folder made here is removed by the destructor; a configured one is kept.
    ownWorkDir_ = true;
  } else {
    makePrivateFolder(config_.workDir);
    workDir_ = config_.workDir;
  }
}

RerunPool::~RerunPool() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  // Killing the children makes their verify() calls return soon. The wait below gives up mutex_ so
  // that they can finish, and without it they would go on to use a destroyed object.
  for (pid_t group : groups_) ::kill(-group, SIGKILL);
  changed_.notify_all();
  changed_.wait(lock, [this] { return running_ == 0 && waiting_ == 0; });
  lock.unlock();
  if (ownWorkDir_) {
    std::error_code ec;
    fs::remove_all(workDir_, ec);
  }
}

RerunStats RerunPool::stats() const {
  std::lock_guard lock(mutex_);
  return stats_;
}

// Needs mutex_ held by the caller.
void RerunPool::count(const Verdict& v) {
  switch (v.status) {
    case Verdict::Status::Verified: ++stats_.verified; break;
    case Verdict::Status::Refused: ++stats_.refused; break;
    case Verdict::Status::Busy: ++stats_.busy; break;
  }
}

Verdict RerunPool::verify(std::string_view bytes) {
  const int workers = std::max(1, config_.workers);
  {
    std::unique_lock lock(mutex_);
    auto notNow = [&](const char* why) {
      Verdict v = busy(why);
      count(v);
      return v;
    };
    if (stopping_) return notNow("the board is stopping");
    if (running_ >= workers) {
      // The limit counts waiting calls only: with 2 workers and a limit of 8, an eleventh call at
      // the same time is turned away.
      if (waiting_ >= config_.queueLimit) return notNow("too many attempts are waiting for their rerun");
      ++waiting_;
      changed_.wait(lock, [&] { return stopping_ || running_ < workers; });
      --waiting_;
      if (stopping_) {
        // waiting_ has just dropped, and the destructor sleeps until it reaches 0, so it must be
        // woken.
        changed_.notify_all();
        return notNow("the board is stopping");
      }
    }
    ++running_;
  }
  Verdict v = runOnce(bytes);
  std::lock_guard lock(mutex_);
  --running_;
  count(v);
  // Queued calls and the destructor wait on the same condition, so waking just one could pick the
  // wrong waiter.
  changed_.notify_all();
  return v;
}

Verdict RerunPool::runOnce(std::string_view bytes) {
  std::string folder = workDir_ + "/rerun-XXXXXX";
  if (!::mkdtemp(folder.data())) {
    log_.error("Rerun: cannot make a folder in " + workDir_ + ": " + std::strerror(errno));
    return busy("the board cannot take the file now");
  }
  Verdict v;
  if (!writeNew(folder + "/" + kFileName, bytes)) {
    log_.error("Rerun: cannot write the file to " + folder + ": " + std::strerror(errno));
    v = busy("the board cannot take the file now");
  } else {
    std::string version;
    v = rerun(config_.game, folder, version);
    if (!version.empty()) {
      const auto other = config_.versions.find(version);
      // Receives the version the second game names, if any. No game for the first version, or a
      // second game that names a version again, ends in the refusal below; a version mapped to the
      // game already run keeps the first verdict.
      std::string again;
      if (other != config_.versions.end() && other->second != config_.game) v = rerun(other->second, folder, again);
      if (other == config_.versions.end() || !again.empty())
        v = refused("recorded by version " + version + ", which this board cannot rerun");
    }
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
  return v;
}

Verdict RerunPool::rerun(const std::string& game, const std::string& folder, std::string& otherVersion) {
  otherVersion.clear();
  std::vector<std::string> argv = {game, "--headless", "--log-level", "error", "--verify", folder + "/" + kFileName};
  // Another version's game reads its own content, wherever it was installed with it.
  if (!config_.contentDir.empty() && game == config_.game)
    argv.insert(argv.end(), {"--content-dir", config_.contentDir});
  // Nothing of the service's environment: the game's own folders all in the rerun's.
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + folder, "TMPDIR=" + folder,
                                        "XDG_DATA_HOME=" + folder, "LC_ALL=C"};
  ProcessLimits limits;
  limits.cpuSeconds = config_.limits.cpuSeconds;
  limits.wallSeconds = config_.limits.wallSeconds;
  // Shadow memory counts as address space, so RLIMIT_AS would get in the way of such a game; 0
  // sets no limit.
  limits.memoryBytes = kSanitizerBuild ? 0 : config_.limits.memoryBytes;
  ProcessWatch watch;
  watch.started = [this](pid_t group) {
    std::lock_guard lock(mutex_);
    // The destructor may have gone through groups_ before this child was in it, so the child is
    // killed here instead.
    if (stopping_) ::kill(-group, SIGKILL);
    groups_.insert(group);
  };
  // Erased before the reap, so the destructor cannot signal an id that has passed to another
  // process.
  watch.ending = [this](pid_t group) {
    std::lock_guard lock(mutex_);
    groups_.erase(group);
  };
  const ProcessRun run = runLimited(argv, env, folder, limits, watch);

  bool stopping = false;
  {
    std::lock_guard lock(mutex_);
    // Read after the run, so that a kill by the destructor gives Busy and is not held against the
    // attempt.
    stopping = stopping_;
  }
  const std::string errors = plain(run.errorTail, 600);
  auto killed = [&](const char* why) {
    std::lock_guard lock(mutex_);
    ++stats_.killed;
    return refused(why);
  };
  switch (run.end) {
    case ProcessRun::End::NotStarted:
      log_.error("Rerun: cannot start " + game + ": " + run.startError);
      return busy("the rerun could not start");
    case ProcessRun::End::TimedOut:
      if (stopping) return busy("the board is stopping");
      log_.warning("Rerun: killed after its time limit of " + std::to_string(config_.limits.wallSeconds) + " s");
      return killed("the rerun ran past its time limit");
    case ProcessRun::End::Signalled:
      if (stopping && run.signal == SIGKILL) return busy("the board is stopping");
      // Outside a stop, SIGKILL is taken as the hard CPU limit, which a game that outlives SIGXCPU
      // runs into.
      if (run.signal == SIGXCPU || run.signal == SIGKILL) {
        log_.warning("Rerun: killed by signal " + std::to_string(run.signal) + " at its CPU limit of " +
                     std::to_string(config_.limits.cpuSeconds) + " s");
        return killed("the rerun ran past its CPU limit");
      }
      log_.warning("Rerun: " + game + " ended by signal " + std::to_string(run.signal) + ": " + errors);
      return refused("the rerun crashed");
    case ProcessRun::End::Exited: break;
  }

  const nlohmann::json line = verdictLine(run.output);
  const bool said = !line.is_discarded() && line.contains("verified") && line["verified"].is_boolean();
  // Exit code 2 says nothing about the attempt, so it gives Busy rather than a refusal. Codes 0
  // and 1 count only when the printed "verified" agrees with them.
  if (run.exitCode == 2) {
    const std::string why = said && line.contains("reason") && line["reason"].is_string()
                                ? plain(line["reason"].get<std::string>(), 300)
                                : errors;
    log_.error("Rerun: " + game + " cannot run: " + why);
    return busy("the rerun could not run");
  }
  if (said && run.exitCode == 0 && line["verified"].get<bool>()) {
    // A line that readVerified turns down falls through to "no verdict" at the end.
    Verdict v;
    if (readVerified(line, v)) return v;
  }
  if (said && run.exitCode == 1 && !line["verified"].get<bool>() && line.contains("reason") &&
      line["reason"].is_string()) {
    // A version beside the refusal makes runOnce() look for the matching game; without one the
    // refusal stands.
    if (line.contains("version") && line["version"].is_string())
      otherVersion = plain(line["version"].get<std::string>(), 64);
    return refused(plain(line["reason"].get<std::string>(), 300));
  }
  log_.warning("Rerun: " + game + " exited " + std::to_string(run.exitCode) + " without a verdict: " + errors);
  return refused("the rerun gave no verdict");
}

}  // namespace collector
