#pragma once
// Uploads to the world board: files handed in wait in a folder of the data
// directory (one per name, e.g. "career-3.kvr"; a newer one of the same name
// replaces the one waiting) and a worker thread sends them, oldest name first,
// one at a time, by HTTP POST of the file's bytes to
//   <board>/board/attempts?installation=<id>[&name=<name>]
// A 200 is the board's acceptance, a 400, 413 or 422 its final refusal (its
// reason logged, cut at 200 bytes): either way the file is done with and
// removed. Anything else (503 and its Retry-After, another status, no
// answer) keeps the file for a later try with exponential back-off; the
// folder survives restarts and offline play, so what waits goes in a later run.
// Switched off, nothing is taken in and nothing is sent (what already waits
// stays for when it is switched on again); held (while a recording plays
// back), nothing is sent. The files are written by the worker through
// writeFileAtomically; the destruction writes those still handed in, cancels
// a request in flight (its file stays) and joins the worker.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kv {

class Log;

// The largest file the board takes (a replay file's own limit).
inline constexpr std::size_t kMaxUploadBytes = 8u * 1024u * 1024u;

struct BoardUploadsConfig {
  std::string boardUrl;        // the world board's base address; empty: files wait, none is sent
  std::string folder;          // created when missing
  std::string installationId;  // 32 lowercase hex characters
  std::string playerName;      // empty: no name
  bool enabled = true;
  std::size_t maxFileBytes = kMaxUploadBytes;  // a larger file is never sent
  double retryInitialSeconds = 5;
  double retryMaxSeconds = 600;
  double requestTimeoutSeconds = 60;
};

class BoardUploads {
 public:
  static constexpr const char* kFolder = "board-uploads";
  // The longest Retry-After honoured; a longer one is taken as this.
  static constexpr double kMaxRetryAfterSeconds = 3600;

  BoardUploads(Log& log, BoardUploadsConfig config);
  ~BoardUploads();
  BoardUploads(const BoardUploads&) = delete;
  BoardUploads& operator=(const BoardUploads&) = delete;

  // Hands in a file to send as `name` (letters, digits, '-', '_', ending in
  // ".kvr"). Returns false, taking nothing, while switched off or for a name
  // that is not one.
  bool submit(const std::string& name, std::string bytes);

  void setEnabled(bool on);
  bool enabled() const;
  // Sent with the uploads from now on; one the board would refuse is not sent.
  void setPlayerName(std::string name);
  void setHeld(bool held);
  bool held() const;

  // Waits, at most `seconds` of real time, until nothing is due: every file
  // handed in is written and each waiting one has had its try (it is gone, or
  // waits for a back-off, or nothing may be sent now). Returns whether no file waits.
  bool settle(double seconds);
  // The names of the files waiting, in the order they go.
  std::vector<std::string> waiting() const;
  std::uint64_t accepted() const;
  std::uint64_t refused() const;

  static bool isUploadName(const std::string& name);

 private:
  using Clock = std::chrono::steady_clock;
  enum class Answer { Accepted, Refused, Later };

  void run();
  void writeHandedIn(std::map<std::string, std::string> files);
  bool sendable() const;  // with the mutex held
  void sendOne(const std::string& name);
  Answer post(const std::string& bytes, std::string& detail, double& retryAfter);
  std::string attemptsUrl();

  Log& log_;
  const BoardUploadsConfig config_;

  mutable std::mutex mutex_;
  std::condition_variable wake_, settled_;
  std::map<std::string, std::string> handedIn_;  // written by the worker next
  std::set<std::string> waiting_;                // in the folder
  std::string playerName_;
  bool enabled_ = true;
  bool held_ = false;
  bool stopping_ = false;
  bool busy_ = false;  // the worker is writing or sending
  std::atomic<bool> cancel_{false};  // read by a request in flight
  std::uint64_t accepted_ = 0, refused_ = 0;
  double backoff_ = 0;
  Clock::time_point nextAttempt_{};
  bool badNameSaid_ = false;

  std::thread worker_;
};

}  // namespace kv
