#include "engine/services/analytics_delivery.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <curl/curl.h>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <system_error>

#include "engine/core/log.h"
#include "engine/services/files.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::size_t kMaxEventFileBytes = 64u * 1024u;
// How much of a collector's answer is kept to give its reason in the log.
constexpr std::size_t kMaxReasonBytes = 200;
constexpr std::uint64_t kTopSeq = std::numeric_limits<std::uint64_t>::max();

// "00000000000000000017.json" → 17; 0 for any other name.
std::uint64_t sequenceOf(const std::string& fileName) {
  if (fileName.size() != 25 || fileName.compare(20, 5, ".json") != 0) return 0;
  std::uint64_t seq = 0;
  for (std::size_t i = 0; i < 20; ++i) {
    const char c = fileName[i];
    if (c < '0' || c > '9') return 0;
    seq = seq * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return seq;
}

std::string seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", s);
  return text;
}

std::string newQueueId() {
  std::random_device device;
  std::uniform_int_distribution<int> hex(0, 15);
  std::string id;
  for (int i = 0; i < 16; ++i) id += "0123456789abcdef"[hex(device)];
  return id;
}

// Keeps the first bytes of the answer; the rest is read and discarded.
size_t keepBodyStart(char* data, size_t size, size_t count, void* out) {
  auto& body = *static_cast<std::string*>(out);
  const size_t n = size * count;
  if (body.size() < kMaxReasonBytes + 1) body.append(data, std::min(n, kMaxReasonBytes + 1 - body.size()));
  return n;
}

// The collector's reason as one bounded line (the log escapes control characters).
std::string reasonOf(std::string body) {
  while (!body.empty() && (body.back() == '\n' || body.back() == '\r' || body.back() == ' ')) body.pop_back();
  if (body.size() > kMaxReasonBytes) body = body.substr(0, kMaxReasonBytes) + "...";
  return body.empty() ? std::string("no reason given") : "\"" + body + "\"";
}

int abortWhenStopping(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

}  // namespace

bool AnalyticsDelivery::isCollectorUrl(const std::string& url) {
  const bool scheme = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
  if (!scheme || url.size() > 2048) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c >= 0x7f) return false;
  return true;
}

AnalyticsDelivery::AnalyticsDelivery(Log& log, AnalyticsDeliveryConfig config)
    : log_(log), config_(std::move(config)) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  makeDirectories(config_.queueDir);
  // The queue's id lets a collector tell devices apart when it removes
  // events it has seen twice (a batch whose answer was lost is sent again).
  const std::string idPath = config_.queueDir + "/" + kIdFile;
  std::string id;
  if (readWholeFile(idPath, id, 64) && id.size() == 16) {
    queueId_ = id;
  } else {
    queueId_ = newQueueId();
    if (auto r = writeFileAtomically(idPath, queueId_); !r)
      log_.warning("Analytics queue id not saved: " + r.error);
  }
  batchLimit_ = std::max<std::size_t>(1, config_.batchSize);
  worker_ = std::thread([this] { run(); });
}

AnalyticsDelivery::~AnalyticsDelivery() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stopFlag_.store(true);
  wake_.notify_all();
  worker_.join();
  curl_global_cleanup();
}

void AnalyticsDelivery::enqueue(const AnalyticsEvent& event) {
  {
    std::lock_guard lock(mutex_);
    const double wall = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    incoming_.push_back({event, wall});
  }
  wake_.notify_all();
}

std::size_t AnalyticsDelivery::queued() const {
  std::lock_guard lock(mutex_);
  return onDisk_.size();
}

std::uint64_t AnalyticsDelivery::delivered() const {
  std::lock_guard lock(mutex_);
  return delivered_;
}

std::uint64_t AnalyticsDelivery::dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

std::uint64_t AnalyticsDelivery::refused() const {
  std::lock_guard lock(mutex_);
  return refused_;
}

std::string AnalyticsDelivery::queueId() const {
  std::lock_guard lock(mutex_);
  return queueId_;
}

// The sequence numbers of this queue cannot go on: the events from now on
// go under a new queue id, whose numbers start again at 1 without meeting
// any the collector has seen.
void AnalyticsDelivery::startNewQueue(const std::string& why) {
  std::string id = newQueueId();
  if (auto r = writeFileAtomically(config_.queueDir + "/" + kIdFile, id); !r)
    log_.warning("Analytics queue id not saved: " + r.error);
  if (auto r = writeFileAtomically(config_.queueDir + "/" + kAckFile, "0"); !r)
    log_.warning("Analytics queue: acknowledgement not reset: " + r.error);
  log_.warning("Analytics queue: " + why + "; the events from now on go as queue " + id);
  acked_ = 0;
  nextSeq_ = 1;
  std::lock_guard lock(mutex_);
  queueId_ = std::move(id);
}

bool AnalyticsDelivery::waitUntilDelivered(double maxSeconds) {
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(maxSeconds));
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (recovered_ && incoming_.empty() && onDisk_.empty()) return true;
    }
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::string AnalyticsDelivery::eventPath(std::uint64_t seq) const {
  char name[32];
  std::snprintf(name, sizeof name, "%020" PRIu64 ".json", seq);
  return config_.queueDir + "/" + name;
}

// What an earlier run left: its queued events, less those it had already
// seen acknowledged (a crash may come between the answer and the removal).
void AnalyticsDelivery::recover() {
  const std::string ackPath = config_.queueDir + "/" + kAckFile;
  std::uint64_t acked = 0;
  std::string text;
  if (fileExists(ackPath) && readWholeFile(ackPath, text, 64)) {
    try {
      acked = std::stoull(text);
    } catch (const std::exception&) {
      log_.warning("Analytics queue: unreadable " + ackPath + ", taken as nothing acknowledged");
    }
  }
  std::vector<std::uint64_t> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(config_.queueDir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".tmp") != std::string::npos) {
      fs::remove(entry.path(), ec);  // an interrupted write
      continue;
    }
    const std::uint64_t seq = sequenceOf(name);
    if (seq == 0) continue;
    if (seq <= acked)
      fs::remove(entry.path(), ec);
    else
      found.push_back(seq);
  }
  std::sort(found.begin(), found.end());
  acked_ = acked;
  const std::uint64_t top = std::max(acked, found.empty() ? 0 : found.back());
  if (top == kTopSeq) {
    for (std::uint64_t seq : found) fs::remove(eventPath(seq), ec);
    if (!found.empty())
      log_.warning("Analytics queue: " + std::to_string(found.size()) + " events numbered at the top dropped");
    found.clear();
    startNewQueue("sequence numbers used up");
  } else {
    nextSeq_ = top + 1;
  }
  {
    std::lock_guard lock(mutex_);
    onDisk_.assign(found.begin(), found.end());
  }
  if (!found.empty())
    log_.info("Analytics queue: " + std::to_string(found.size()) + " events from an earlier run to send");
  // Left from earlier runs: due at once.
  oldestSince_ = Clock::now() - std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(config_.flushDelaySeconds));
  nextAttempt_ = Clock::now();
  enforceBound();
  std::lock_guard lock(mutex_);
  recovered_ = true;
}

void AnalyticsDelivery::persist(std::vector<Pending>& events) {
  for (const Pending& pending : events) {
    const AnalyticsEvent& e = pending.event;
    const std::uint64_t seq = nextSeq_++;
    json line = {{"seq", seq}, {"t", e.t}, {"wall", pending.wall}, {"event", e.name}, {"params", e.params}};
    const std::string bytes = line.dump(-1, ' ', false, json::error_handler_t::replace);
    if (auto r = writeFileAtomically(eventPath(seq), bytes); !r) {
      log_.error("Analytics queue: event " + e.name + " not queued: " + r.error);
      continue;
    }
    std::lock_guard lock(mutex_);
    if (onDisk_.empty()) oldestSince_ = Clock::now();
    onDisk_.push_back(seq);
  }
  events.clear();
}

void AnalyticsDelivery::enforceBound() {
  std::vector<std::uint64_t> drop;
  {
    std::lock_guard lock(mutex_);
    while (onDisk_.size() > config_.maxQueuedEvents) {
      drop.push_back(onDisk_.front());
      onDisk_.pop_front();
    }
  }
  if (drop.empty()) return;
  std::error_code ec;
  for (std::uint64_t seq : drop) fs::remove(eventPath(seq), ec);
  log_.warning("Analytics queue full (" + std::to_string(config_.maxQueuedEvents) + " events): dropped the " +
               std::to_string(drop.size()) + " oldest");
  std::lock_guard lock(mutex_);
  dropped_ += drop.size();
}

AnalyticsDelivery::Answer AnalyticsDelivery::post(const std::string& body, std::string& error) {
  CURL* curl = curl_easy_init();
  if (!curl) {
    error = "libcurl cannot make a request";
    return Answer::Failed;
  }
  std::string answer;
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(curl, CURLOPT_URL, config_.collectorUrl.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(config_.requestTimeoutSeconds * 1000));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keepBodyStart);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abortWhenStopping);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &stopFlag_);
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  if (code != CURLE_OK) {
    error = curl_easy_strerror(code);
    return Answer::Failed;
  }
  if (status >= 200 && status <= 299) return Answer::Acknowledged;
  error = "the collector answered " + std::to_string(status);
  // 408 and 429 ask to try again later; any other 4xx says the batch itself
  // is at fault, and sending it again cannot change the answer.
  if (status >= 400 && status <= 499 && status != 408 && status != 429) {
    error += ": " + reasonOf(std::move(answer));
    return status == 413 ? Answer::TooLarge : Answer::Refused;
  }
  return Answer::Failed;
}

// Acknowledged or refused: the events are done with. The acknowledgement is
// recorded before their files go; when it cannot be, the files stay (the next
// run sends them again, as repeats a collector removes) so that their
// sequence numbers are never given to other events.
void AnalyticsDelivery::markDone(const std::vector<std::uint64_t>& seqs) {
  if (auto r = writeFileAtomically(config_.queueDir + "/" + kAckFile, std::to_string(seqs.back())); !r) {
    log_.error("Analytics queue: acknowledgement not recorded: " + r.error + "; " + std::to_string(seqs.size()) +
               " events kept on disk");
  } else {
    acked_ = seqs.back();
    std::error_code ec;
    for (std::uint64_t seq : seqs) fs::remove(eventPath(seq), ec);
  }
  std::lock_guard lock(mutex_);
  onDisk_.erase(onDisk_.begin(), onDisk_.begin() + static_cast<std::ptrdiff_t>(seqs.size()));
}

// Sends the oldest events; true when the collector acknowledged them.
bool AnalyticsDelivery::sendBatch() {
  std::vector<std::uint64_t> seqs;
  {
    std::lock_guard lock(mutex_);
    const std::size_t n = std::min(batchLimit_, onDisk_.size());
    seqs.assign(onDisk_.begin(), onDisk_.begin() + static_cast<std::ptrdiff_t>(n));
  }
  json events = json::array();
  std::vector<std::uint64_t> unreadable;
  for (std::uint64_t seq : seqs) {
    std::string text;
    try {
      if (!readWholeFile(eventPath(seq), text, kMaxEventFileBytes)) throw std::runtime_error("unreadable");
      json e = json::parse(text);
      if (!e.is_object() || e.value("seq", std::uint64_t{0}) != seq) throw std::runtime_error("not this event");
      events.push_back(std::move(e));
    } catch (const std::exception&) {
      unreadable.push_back(seq);
    }
  }
  if (!unreadable.empty())
    log_.warning("Analytics queue: " + std::to_string(unreadable.size()) + " unreadable event files skipped");

  std::string error;
  const json body = {{"queue", queueId_}, {"events", events}};
  const Answer answer =
      events.empty() ? Answer::Acknowledged : post(body.dump(-1, ' ', false, json::error_handler_t::replace), error);
  if (answer == Answer::TooLarge && seqs.size() > 1) {
    batchLimit_ = seqs.size() / 2;
    log_.warning("Analytics delivery: " + error + "; sending " + std::to_string(batchLimit_) + " events a batch");
    return false;
  }
  if (answer == Answer::Failed) {
    if (stopFlag_.load()) return false;  // cancelled by the shutdown: no back-off to report
    backoff_ = backoff_ == 0 ? config_.retryInitialSeconds : std::min(config_.retryMaxSeconds, backoff_ * 2);
    nextAttempt_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(backoff_));
    log_.warning("Analytics delivery to " + config_.collectorUrl + " failed (" + error + "); " +
                 std::to_string(queued()) + " events queued, next try in " + seconds(backoff_) + " s");
    return false;
  }
  const std::size_t sent = seqs.size() - unreadable.size();
  if (answer != Answer::Acknowledged)
    log_.error("Analytics batch of " + std::to_string(sent) + " events refused by " + config_.collectorUrl + " (" +
               error + "); dropped");
  markDone(seqs);
  if (backoff_ != 0) log_.info("Analytics delivery to " + config_.collectorUrl + " resumed");
  backoff_ = 0;
  batchLimit_ = std::max<std::size_t>(1, config_.batchSize);
  nextAttempt_ = Clock::now();
  std::lock_guard lock(mutex_);
  (answer == Answer::Acknowledged ? delivered_ : refused_) += sent;
  // The rest of a long queue follows at once.
  oldestSince_ = Clock::now() - std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(config_.flushDelaySeconds));
  return true;
}

void AnalyticsDelivery::run() {
  recover();
  const auto flushDelay =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(config_.flushDelaySeconds));
  for (;;) {
    std::vector<Pending> arrived;
    bool stopping = false;
    {
      std::unique_lock lock(mutex_);
      auto woken = [&] { return stopping_ || !incoming_.empty(); };
      if (onDisk_.empty()) {
        wake_.wait(lock, woken);
      } else {
        const auto batchDue = onDisk_.size() >= config_.batchSize ? Clock::now() : oldestSince_ + flushDelay;
        wake_.wait_until(lock, std::max(nextAttempt_, batchDue), woken);
      }
      // Copied, not moved: until they are on disk they still count as handed in.
      arrived.assign(incoming_.begin(), incoming_.end());
      stopping = stopping_;
    }
    if (!arrived.empty()) {
      const std::size_t n = arrived.size();
      persist(arrived);
      {
        std::lock_guard lock(mutex_);
        incoming_.erase(incoming_.begin(), incoming_.begin() + static_cast<std::ptrdiff_t>(n));
      }
      enforceBound();
    }
    if (stopping) return;

    bool due = false;
    {
      std::lock_guard lock(mutex_);
      const auto now = Clock::now();
      due = !onDisk_.empty() && now >= nextAttempt_ &&
            (onDisk_.size() >= config_.batchSize || now >= oldestSince_ + flushDelay);
    }
    if (due) sendBatch();
  }
}

}  // namespace kv
