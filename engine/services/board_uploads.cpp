/*
 * Keeps each upload on disk until the world board accepts or finally refuses it, with a single
 * worker thread doing the sending. Callers change state under mutex_ and signal wake_; the worker
 * writes handed-in bytes to the folder first, then posts one waiting file per pass, and the answer
 * either ends that file or sets the time of the next try. Writing, reading and posting run with
 * the mutex released, so callers do not wait for them. cancel_ is atomic because a request in
 * flight polls it without the mutex.
 */
#include "engine/services/board_uploads.h"

#include <algorithm>
#include <cstdio>
#include <curl/curl.h>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "engine/core/log.h"
#include "engine/services/files.h"
#include "engine/services/http_post.h"
#include "engine/services/world_board.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// How much of the board's answer is read (its JSON), and of a refusal's
// reason what goes to the log.
constexpr std::size_t kMaxAnswerBytes = 4096;
constexpr std::size_t kMaxReasonBytes = 200;

std::string seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", s);
  return text;
}

// The board's "error" (or, when the answer is no such JSON, the answer
// itself) as one bounded piece of text; the log escapes what is left.
std::string reasonOf(const std::string& answer) {
  std::string reason = answer;
  // With exceptions off, text that is not JSON parses to a discarded value; is_object() is then
  // false and the raw answer stays as the reason.
  const auto doc = nlohmann::json::parse(answer, nullptr, false);
  if (doc.is_object() && doc.contains("error") && doc["error"].is_string()) reason = doc["error"].get<std::string>();
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) reason.pop_back();
  if (reason.size() > kMaxReasonBytes) reason = reason.substr(0, kMaxReasonBytes) + "...";
  return reason.empty() ? std::string("no reason given") : "\"" + reason + "\"";
}

// What a 200 says about the attempt, for the log.
std::string acceptanceOf(const std::string& answer) {
  // The status has already decided the acceptance, so a body that cannot be read costs only the
  // details. Each field is type-checked on its own: {"time": 83.5, "rank": 4, "best": true} gives
  // "accepted, time 83.500 s, rank 4 (the installation's best)".
  const auto doc = nlohmann::json::parse(answer, nullptr, false);
  if (!doc.is_object()) return "accepted";
  std::string text = "accepted";
  if (doc.contains("time") && doc["time"].is_number()) {
    char t[32];
    std::snprintf(t, sizeof t, "%.3f", doc["time"].get<double>());
    text += std::string(", time ") + t + " s";
  }
  if (doc.contains("rank") && doc["rank"].is_number_integer()) text += ", rank " + std::to_string(doc["rank"].get<long long>());
  if (doc.contains("best") && doc["best"].is_boolean())
    text += doc["best"].get<bool>() ? " (the installation's best)" : " (slower than the installation's best)";
  return text;
}

}  // namespace

bool BoardUploads::isUploadName(const std::string& name) {
  // The bare suffix ".kvr" is no name, and at most 60 characters may come before it.
  if (name.size() <= 4 || name.size() > 64 || name.substr(name.size() - 4) != ".kvr") return false;
  // No dot or slash gets through before the suffix, so the name joined to the folder is a direct
  // child of it.
  return std::all_of(name.begin(), name.end() - 4, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

BoardUploads::BoardUploads(Log& log, BoardUploadsConfig config) : log_(log), config_(std::move(config)) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  playerName_ = config_.playerName;
  enabled_ = config_.enabled;
  if (!makeDirectories(config_.folder)) log_.error("The world board's uploads folder cannot be made: " + config_.folder);
  std::error_code ec;
  // The error_code forms end the loop on a folder that cannot be read instead of throwing. Entries
  // not named like an upload are left alone.
  for (fs::directory_iterator it(config_.folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code typeError;
    if (isUploadName(name) && it->is_regular_file(typeError)) waiting_.insert(name);
  }
  if (!waiting_.empty())
    log_.info("World board: " + std::to_string(waiting_.size()) + " uploads from an earlier run wait to be sent");
  nextAttempt_ = Clock::now();
  // Started last, since run() reads waiting_, enabled_ and nextAttempt_ straight away.
  worker_ = std::thread([this] { run(); });
}

BoardUploads::~BoardUploads() {
  {
    std::lock_guard lock(mutex_);
    // Set before cancel_: the worker clears cancel_ only under the mutex and while stopping_ is
    // false, so the cancellation stored below cannot be wiped out.
    stopping_ = true;
  }
  cancel_.store(true);
  wake_.notify_all();
  worker_.join();
  // Only after the join, when the worker can no longer be inside a request.
  curl_global_cleanup();
}

bool BoardUploads::submit(const std::string& name, std::string bytes) {
  if (!isUploadName(name)) {
    log_.error("World board: \"" + name + "\" is no upload's name");
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    if (!enabled_ || stopping_) return false;
    // Bytes of the same name not yet taken by the worker are replaced, so only the newest are
    // written. True is returned before anything is on disk.
    handedIn_[name] = std::move(bytes);
  }
  wake_.notify_all();
  return true;
}

void BoardUploads::setEnabled(bool on) {
  {
    std::lock_guard lock(mutex_);
    if (enabled_ == on) return;
    enabled_ = on;
    if (!on) handedIn_.clear();  // taken in but not yet kept: gone as if never
  }
  // Stops a request in flight; its file stays in waiting_ and sendOne() returns without adding to
  // the back-off.
  if (!on) cancel_.store(true);
  wake_.notify_all();
}

bool BoardUploads::enabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}

void BoardUploads::setPlayerName(std::string name) {
  std::lock_guard lock(mutex_);
  playerName_ = std::move(name);
  // A new name is judged afresh, so it may earn one warning of its own.
  badNameSaid_ = false;
}

void BoardUploads::setHeld(bool held) {
  {
    std::lock_guard lock(mutex_);
    held_ = held;
  }
  if (held) cancel_.store(true);
  wake_.notify_all();
}

bool BoardUploads::held() const {
  std::lock_guard lock(mutex_);
  return held_;
}

std::vector<std::string> BoardUploads::waiting() const {
  std::lock_guard lock(mutex_);
  // A set, so a name that is both in the folder and handed in again is listed once.
  std::set<std::string> all = waiting_;
  for (const auto& [name, bytes] : handedIn_) all.insert(name);
  return {all.begin(), all.end()};
}

std::uint64_t BoardUploads::accepted() const {
  std::lock_guard lock(mutex_);
  return accepted_;
}

std::uint64_t BoardUploads::refused() const {
  std::lock_guard lock(mutex_);
  return refused_;
}

// Says whether sending is allowed and there is something to send, not whether it is due: callers
// compare nextAttempt_ themselves.
bool BoardUploads::sendable() const {
  return enabled_ && !held_ && !config_.boardUrl.empty() && !waiting_.empty();
}

bool BoardUploads::settle(double maxSeconds) {
  std::unique_lock lock(mutex_);
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(maxSeconds));
  settled_.wait_until(lock, end, [&] {
    // Unwritten files count as work even when sending is off. A file in back-off counts as
    // settled, so the wait can end early and the function still return false.
    return !busy_ && handedIn_.empty() && (!sendable() || Clock::now() < nextAttempt_);
  });
  return handedIn_.empty() && waiting_.empty();
}

void BoardUploads::run() {
  for (;;) {
    std::map<std::string, std::string> toWrite;
    std::string next;
    {
      std::unique_lock lock(mutex_);
      busy_ = false;
      settled_.notify_all();
      auto woken = [&] { return stopping_ || !handedIn_.empty() || (sendable() && Clock::now() >= nextAttempt_); };
      if (sendable()) wake_.wait_until(lock, nextAttempt_, woken);
      else wake_.wait(lock, woken);
      // Woken by the time only: nothing else to do yet.
      if (!woken()) continue;
      // Takes the whole batch and leaves the map empty, so submit() can go on filling it during
      // the writing. busy_ is set under the same lock, or settle() could see an empty map and an
      // idle worker while files are still being written.
      toWrite.swap(handedIn_);
      busy_ = true;
      if (!stopping_ && toWrite.empty() && sendable()) {
        // The set is in byte order, so career-10.kvr goes before career-3.kvr. A name is picked
        // only when there was nothing to write, so newer bytes reach the disk first.
        next = *waiting_.begin();
        // Drops a cancellation left from an earlier switch-off or hold. Doing it under the mutex,
        // with sendable() just checked, means a later one is not lost.
        cancel_.store(false);
      }
    }
    if (!toWrite.empty()) {
      writeHandedIn(std::move(toWrite));
      std::lock_guard lock(mutex_);
      if (stopping_) {
        busy_ = false;
        settled_.notify_all();
        return;
      }
      continue;  // the files written may be due at once
    }
    {
      std::lock_guard lock(mutex_);
      if (stopping_) {
        busy_ = false;
        settled_.notify_all();
        return;
      }
    }
    if (!next.empty()) sendOne(next);
  }
}

void BoardUploads::writeHandedIn(std::map<std::string, std::string> files) {
  // Made again for each batch, in case the folder has gone since the start.
  makeDirectories(config_.folder);
  for (const auto& [name, bytes] : files) {
    if (FileResult r = writeFileAtomically(config_.folder + "/" + name, bytes); !r) {
      log_.error("World board: the upload " + name + " cannot be kept: " + r.error);
      // A file that cannot be written is given up, and the rest of the batch goes on.
      continue;
    }
    std::lock_guard lock(mutex_);
    // Added only once the file is on disk, as sendOne() reads it from there.
    waiting_.insert(name);
  }
}

std::string BoardUploads::attemptsUrl() {
  std::string name;
  {
    std::lock_guard lock(mutex_);
    name = playerName_;
  }
  if (playerNameProblem(name)) {
    bool say = false;
    {
      std::lock_guard lock(mutex_);
      // exchange() returns the old flag, so only the first upload with a bad name logs it, until
      // setPlayerName() clears the flag.
      say = !std::exchange(badNameSaid_, true);
    }
    if (say) log_.warning("World board: the player's name \"" + name + "\" is not one the board takes: sent without it");
    name.clear();
  }
  std::string url = config_.boardUrl + "/board/attempts?installation=" + config_.installationId;
  if (!name.empty()) {
    // Letters, digits and "-_." go as they are; a space as %20.
    std::string escaped;
    // Only the space is escaped ("Red Fox" becomes "Red%20Fox"), so letting playerNameProblem()
    // accept further characters means changing this too.
    for (char c : name) escaped += c == ' ' ? std::string("%20") : std::string(1, c);
    url += "&name=" + escaped;
  }
  return url;
}

void BoardUploads::sendOne(const std::string& name) {
  const std::string path = config_.folder + "/" + name;
  std::string bytes;
  Answer answer = Answer::Later;
  std::string detail;
  double retryAfter = 0;
  if (FileResult r = readWholeFile(path, bytes, config_.maxFileBytes); !r) {
    // Gone, or larger than the board takes: nothing to send again.
    answer = Answer::Refused;
    detail = r.error;
  } else {
    answer = post(bytes, detail, retryAfter);
  }
  if (answer == Answer::Later && cancel_.load()) return;  // switched off, held or stopping: tried again when due
  std::lock_guard lock(mutex_);
  if (answer == Answer::Later) {
    // Doubles from the initial wait to the maximum: with the defaults 5, 10, 20, 40, 80, 160, 320,
    // then 600 seconds.
    backoff_ = backoff_ == 0 ? config_.retryInitialSeconds : std::min(config_.retryMaxSeconds, backoff_ * 2);
    // Retry-After can lengthen the wait but not shorten it. With a back-off of 20, a Retry-After
    // of 10 gives 20, 120 gives 120 and 7200 gives 3600.
    const double wait = std::max(backoff_, std::min(retryAfter, kMaxRetryAfterSeconds));
    nextAttempt_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait));
    log_.warning("World board: " + name + " not sent (" + detail + "); next try in " + seconds(wait) + " s");
    return;
  }
  if (answer == Answer::Accepted) {
    ++accepted_;
    log_.info("World board: " + name + " " + detail);
  } else {
    ++refused_;
    log_.warning("World board: " + name + " refused: " + detail);
  }
  // Accepted or refused, the file is settled, so the next waiting name is due at once.
  backoff_ = 0;
  nextAttempt_ = Clock::now();
  waiting_.erase(name);
  // A newer one of the same name handed in meanwhile replaces the file when
  // written; this one is done with.
  if (!handedIn_.count(name)) {
    std::error_code ec;
    // A failed removal does not throw, but a file left behind is found by the constructor and sent
    // again in the next run.
    fs::remove(path, ec);
  }
}

BoardUploads::Answer BoardUploads::post(const std::string& bytes, std::string& detail, double& retryAfter) {
  // The callback turns false once cancel_ is set, which is how a switch-off, a hold or the
  // destructor reaches this request.
  const HttpPostResult r = httpPost(attemptsUrl(), "application/octet-stream", bytes, config_.requestTimeoutSeconds,
                                    kMaxAnswerBytes, [this] { return !cancel_.load(); });
  if (!r.reached) {
    detail = r.error;
    return Answer::Later;
  }
  if (r.status == 200) {
    detail = acceptanceOf(r.answer);
    return Answer::Accepted;
  }
  detail = "the board answered " + std::to_string(r.status) + ": " + reasonOf(r.answer);
  // Only these three end the file; a 404 or 500, for instance, keeps it for another try.
  if (r.status == 400 || r.status == 413 || r.status == 422) return Answer::Refused;
  if (r.retryAfter > 0) retryAfter = r.retryAfter;
  return Answer::Later;
}

}  // namespace kv
