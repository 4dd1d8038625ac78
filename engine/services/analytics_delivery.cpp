#include "engine/services/analytics_delivery.h"

#include <algorithm>
#include <cstdio>
#include <curl/curl.h>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <system_error>

#include "engine/core/log.h"
#include "engine/services/files.h"
#include "engine/services/http_post.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A segment of the journal this large is closed and a new one begun, so that
// the events done with leave the disk a segment at a time.
constexpr std::size_t kSegmentBytes = 1u << 20;
// How much of a collector's answer is kept to give its reason in the log.
constexpr std::size_t kMaxReasonBytes = 200;
constexpr std::uint64_t kTopSeq = std::numeric_limits<std::uint64_t>::max();

std::string seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", s);
  return text;
}

// Sixteen random hex digits; the constructor accepts a saved id only at exactly this length.
std::string newQueueId() {
  std::random_device device;
  std::uniform_int_distribution<int> hex(0, 15);
  std::string id;
  for (int i = 0; i < 16; ++i) id += "0123456789abcdef"[hex(device)];
  return id;
}

// The collector's reason as one bounded line (the log escapes control characters).
std::string reasonOf(std::string body) {
  while (!body.empty() && (body.back() == '\n' || body.back() == '\r' || body.back() == ' ')) body.pop_back();
  if (body.size() > kMaxReasonBytes) body = body.substr(0, kMaxReasonBytes) + "...";
  return body.empty() ? std::string("no reason given") : "\"" + body + "\"";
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
  batchLimit_ = std::max<std::size_t>(1, config_.batchSize);
  recover();
  worker_ = std::thread([this] { run(); });
}

AnalyticsDelivery::~AnalyticsDelivery() {
  {
    // Set under the mutex, or the worker could test its wait condition, miss the notification and
    // sleep on while join() waits for it.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // A separate atomic, since the transfer callback reads it without taking mutex_.
  stopFlag_.store(true);
  wake_.notify_all();
  worker_.join();
  curl_global_cleanup();
}

// The last sequence number done with; 0 when none is recorded yet. A
// directory in the file's place counts as none (writing it then fails).
std::uint64_t AnalyticsDelivery::readAcked(bool& readable) {
  readable = true;
  const std::string path = config_.queueDir + "/" + kAckFile;
  if (!fileExists(path)) return 0;
  std::string text;
  if (readWholeFile(path, text, 64)) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    // Empty: the file was made for the first acknowledgement and the run
    // stopped before writing it, so nothing was acknowledged yet. Taken as
    // unreadable, it would start a new queue and send again under new
    // numbers what the collector already has.
    if (text.empty()) return 0;
    const bool digits = !text.empty() && text.size() <= 20 &&
                        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    try {
      if (digits) return std::stoull(text);
    } catch (const std::exception&) {  // above the range
    }
  }
  readable = false;
  return 0;
}

// The sequence numbers of this queue cannot go on: the events from now on
// go under a new queue id, whose numbers start again at 1 without meeting
// any the collector has seen.
void AnalyticsDelivery::startNewQueue(const std::string& why) {
  queueId_ = newQueueId();
  if (auto r = writeFileAtomically(config_.queueDir + "/" + kIdFile, queueId_); !r)
    log_.warning("Analytics queue id not saved: " + r.error);
  if (auto r = writeFileAtomically(config_.queueDir + "/" + kAckFile, "0"); !r)
    log_.warning("Analytics queue: acknowledgement not reset: " + r.error);
  log_.warning("Analytics queue: " + why + "; its events go as queue " + queueId_ + " from now on");
  acked_ = 0;
  nextSeq_ = 1;
}

// What earlier runs left: the events not yet done with, from the journal or
// an older version's one file per event, copied to a segment of this run's
// own; once that is on disk the files they came from are removed.
void AnalyticsDelivery::recover() {
  const std::string idPath = config_.queueDir + "/" + kIdFile;
  std::string id;
  if (readWholeFile(idPath, id, 64) && id.size() == 16) {
    queueId_ = id;
  } else {
    queueId_ = newQueueId();
    if (auto r = writeFileAtomically(idPath, queueId_); !r) log_.warning("Analytics queue id not saved: " + r.error);
  }
  bool ackReadable = true;
  acked_ = readAcked(ackReadable);
  ack_ = std::make_unique<AckRecord>(config_.queueDir + "/" + kAckFile);
  JournalContents found = readJournal(config_.queueDir, acked_);
  if (found.unreadable > 0)
    log_.warning("Analytics queue: " + std::to_string(found.unreadable) + " unreadable events skipped");
  nextSegment_ = found.lastSegment + 1;
  std::vector<JournalEntry> entries = std::move(found.entries);
  const bool renumber = !ackReadable || std::max(acked_, found.topSeq) == kTopSeq;
  if (renumber) {
    startNewQueue(ackReadable ? "sequence numbers used up" : "unreadable " + config_.queueDir + "/" + kAckFile);
    for (JournalEntry& e : entries) {
      e.seq = nextSeq_++;
      e.line = withSequence(e.line, e.seq);
    }
  } else {
    nextSeq_ = std::max(acked_, found.topSeq) + 1;
  }
  std::size_t drop = entries.size() > config_.maxQueuedEvents ? entries.size() - config_.maxQueuedEvents : 0;
  const std::uint64_t lastDropped = drop > 0 ? entries[drop - 1].seq : 0;
  entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(drop));

  std::string error;
  segment_ = JournalSegment::create(journalSegmentPath(config_.queueDir, nextSegment_++), error);
  bool copied = segment_ != nullptr;
  if (!segment_) log_.error("Analytics queue: " + error);
  for (const JournalEntry& e : entries)
    if (copied && !segment_->append(e.line)) copied = false;
  if (copied && !entries.empty()) copied = static_cast<bool>(segment_->flush());
  segmentLastSeq_ = entries.empty() ? 0 : entries.back().seq;
  // The files hold the highest sequence number used so far until the
  // acknowledgement read above is surely on the device.
  if (copied && !renumber && !found.files.empty() && acked_ > 0)
    copied = ack_->write(acked_) && ack_->flush();
  std::error_code ec;
  // Renumbered events never stay under their old numbers: those would start
  // yet another queue at the next run.
  if (copied || renumber) {
    for (const JournalFile& f : found.files) fs::remove(f.path, ec);
  } else {
    for (const JournalFile& f : found.files) closed_.push_back({f.path, f.lastSeq});
  }
  if (!entries.empty())
    log_.info("Analytics queue: " + std::to_string(entries.size()) + " events from an earlier run to send");
  {
    std::lock_guard lock(mutex_);
    entries_.assign(std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
    flushed_ = entries_.size();
    dropped_ += drop;
  }
  // Left from earlier runs: due at once.
  oldestSince_ = Clock::now() - std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(config_.flushDelaySeconds));
  nextAttempt_ = Clock::now();
  if (drop > 0) {
    log_.warning("Analytics queue full (" + std::to_string(config_.maxQueuedEvents) + " events): dropped the " +
                 std::to_string(drop) + " oldest");
    markDone(lastDropped);
  }
}

void AnalyticsDelivery::enqueue(const AnalyticsEvent& event) {
  const double wall = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::string failure;
  std::size_t lostBefore = 0;
  {
    std::lock_guard lock(mutex_);
    const std::uint64_t seq = nextSeq_;
    std::string line = json{{"seq", seq}, {"t", event.t}, {"wall", wall}, {"event", event.name}, {"params", event.params}}
                           .dump(-1, ' ', false, json::error_handler_t::replace);
    // A sequence number is used once, written or not; after the last one the
    // next run starts a new queue.
    FileResult written = seq == 0          ? FileResult::failure("sequence numbers used up")
                         : segment_        ? segment_->append(line)
                                           : FileResult::failure("no journal file open");
    if (seq != 0) nextSeq_ = seq + 1;
    if (written) {
      if (entries_.empty()) oldestSince_ = Clock::now();
      entries_.push_back({seq, std::move(line)});
      segmentLastSeq_ = seq;
      std::swap(lostBefore, appendFailures_);
    } else if (appendFailures_++ == 0) {
      failure = "Analytics queue: event " + event.name + " not queued: " + written.error;
    }
    pendingWork_ = true;
  }
  if (!failure.empty()) log_.error(failure);
  if (lostBefore > 1)
    log_.warning("Analytics queue: " + std::to_string(lostBefore) + " events in a row not queued before this one");
  wake_.notify_all();
}

std::size_t AnalyticsDelivery::queued() const {
  std::lock_guard lock(mutex_);
  return flushed_;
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

bool AnalyticsDelivery::waitUntilDelivered(double maxSeconds) {
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(maxSeconds));
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (entries_.empty()) return true;
    }
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// One flush for every event appended since the last.
void AnalyticsDelivery::flushJournal() {
  JournalSegment* segment = nullptr;
  std::size_t n = 0;
  {
    std::lock_guard lock(mutex_);
    if (flushed_ == entries_.size()) return;
    segment = segment_.get();  // replaced by this thread only, so it stays open
    n = entries_.size();
  }
  if (segment) {
    // The events were written; sending them is still their best way out.
    if (auto r = segment->flush(); !r) log_.error("Analytics queue: " + r.error);
  }
  std::lock_guard lock(mutex_);
  flushed_ = n;
}

// A new segment once the one being written is large (or there is none, after
// a failure to make one): the old one is flushed, closed and removed once
// every event in it is done with.
void AnalyticsDelivery::rotateSegment() {
  {
    std::lock_guard lock(mutex_);
    if (segment_ && segment_->size() < kSegmentBytes) return;
  }
  std::string error;
  auto fresh = JournalSegment::create(journalSegmentPath(config_.queueDir, nextSegment_++), error);
  if (!fresh) {
    if (!segmentFailed_) log_.error("Analytics queue: " + error);
    segmentFailed_ = true;
    return;
  }
  segmentFailed_ = false;
  std::unique_ptr<JournalSegment> old;
  std::uint64_t oldLast = 0;
  {
    std::lock_guard lock(mutex_);
    old = std::move(segment_);
    segment_ = std::move(fresh);
    oldLast = segmentLastSeq_;
    segmentLastSeq_ = 0;
  }
  if (!old) return;
  if (auto r = old->flush(); !r) log_.error("Analytics queue: " + r.error);
  closed_.push_back({old->path(), oldLast});
  old.reset();
  removeDoneFiles();
}

void AnalyticsDelivery::removeDoneFiles() {
  if (std::none_of(closed_.begin(), closed_.end(), [&](const Closed& c) { return c.lastSeq <= acked_; })) return;
  if (auto r = ack_->flush(); !r) {
    log_.error("Analytics queue: " + r.error + "; the events stay on disk");
    return;
  }
  std::error_code ec;
  std::erase_if(closed_, [&](const Closed& c) {
    if (c.lastSeq > acked_) return false;
    fs::remove(c.path, ec);
    return true;
  });
}

// Acknowledged, refused or dropped: every event up to lastSeq is done with.
// That is recorded before the files holding them go; when it cannot be, the
// files stay (the next run sends those events again, as repeats a collector
// removes) so that their sequence numbers are never given to other events.
void AnalyticsDelivery::markDone(std::uint64_t lastSeq) {
  if (auto r = ack_->write(lastSeq); !r) {
    log_.error("Analytics queue: acknowledgement not recorded: " + r.error + "; the events stay on disk");
    return;
  }
  acked_ = lastSeq;
  removeDoneFiles();
}

void AnalyticsDelivery::enforceBound() {
  std::size_t n = 0;
  std::uint64_t last = 0;
  {
    std::lock_guard lock(mutex_);
    if (entries_.size() <= config_.maxQueuedEvents) return;
    n = entries_.size() - config_.maxQueuedEvents;
    last = entries_[n - 1].seq;
    entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(n));
    flushed_ -= std::min(flushed_, n);
  }
  log_.warning("Analytics queue full (" + std::to_string(config_.maxQueuedEvents) + " events): dropped the " +
               std::to_string(n) + " oldest");
  markDone(last);
  std::lock_guard lock(mutex_);
  dropped_ += n;
}

AnalyticsDelivery::Answer AnalyticsDelivery::post(const std::string& body, std::string& error) {
  const HttpPostResult r =
      httpPost(config_.collectorUrl, "application/json", body, config_.requestTimeoutSeconds, kMaxReasonBytes + 1, [this] {
        if (stopFlag_.load()) return false;
        flushJournal();  // the events that came meanwhile reach the device without waiting for the answer
        return true;
      });
  if (!r.reached) {
    error = r.error;
    return Answer::Failed;
  }
  if (r.status >= 200 && r.status <= 299) return Answer::Acknowledged;
  error = "the collector answered " + std::to_string(r.status);
  // 408 and 429 ask to try again later; any other 4xx says the batch itself
  // is at fault, and sending it again cannot change the answer.
  if (r.status >= 400 && r.status <= 499 && r.status != 408 && r.status != 429) {
    error += ": " + reasonOf(r.answer);
    return r.status == 413 ? Answer::TooLarge : Answer::Refused;
  }
  return Answer::Failed;
}

// Sends the oldest flushed events; true when the collector has done with
// them (acknowledged or refused).
bool AnalyticsDelivery::sendBatch() {
  std::vector<JournalEntry> batch;
  std::string queue;
  {
    std::lock_guard lock(mutex_);
    const std::size_t n = std::min(batchLimit_, flushed_);
    batch.assign(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(n));
    queue = queueId_;
  }
  if (batch.empty()) return false;
  // The journal's lines are the events' JSON as sent.
  std::string body = "{\"queue\":" + json(queue).dump() + ",\"events\":[";
  for (std::size_t i = 0; i < batch.size(); ++i) {
    if (i > 0) body += ',';
    body += batch[i].line;
  }
  body += "]}";

  std::string error;
  const Answer answer = post(body, error);
  if (answer == Answer::TooLarge && batch.size() > 1) {
    batchLimit_ = batch.size() / 2;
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
  if (answer != Answer::Acknowledged)
    log_.error("Analytics batch of " + std::to_string(batch.size()) + " events refused by " + config_.collectorUrl +
               " (" + error + "); dropped");
  markDone(batch.back().seq);
  if (backoff_ != 0) log_.info("Analytics delivery to " + config_.collectorUrl + " resumed");
  backoff_ = 0;
  batchLimit_ = std::max<std::size_t>(1, config_.batchSize);
  nextAttempt_ = Clock::now();
  std::lock_guard lock(mutex_);
  entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(batch.size()));
  flushed_ -= batch.size();
  (answer == Answer::Acknowledged ? delivered_ : refused_) += batch.size();
  // The rest of a long queue follows at once.
  oldestSince_ = Clock::now() - std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(config_.flushDelaySeconds));
  return true;
}

void AnalyticsDelivery::run() {
  const auto flushDelay =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(config_.flushDelaySeconds));
  for (;;) {
    bool stopping = false;
    {
      std::unique_lock lock(mutex_);
      auto woken = [&] { return stopping_ || pendingWork_; };
      if (flushed_ == 0) {
        wake_.wait(lock, woken);
      } else {
        const auto batchDue = flushed_ >= config_.batchSize ? Clock::now() : oldestSince_ + flushDelay;
        wake_.wait_until(lock, std::max(nextAttempt_, batchDue), woken);
      }
      pendingWork_ = false;
      stopping = stopping_;
    }
    flushJournal();
    rotateSegment();
    enforceBound();
    if (stopping) {
      if (auto r = ack_->flush(); !r) log_.error("Analytics queue: " + r.error);
      return;
    }

    bool due = false;
    {
      std::lock_guard lock(mutex_);
      const auto now = Clock::now();
      due = flushed_ > 0 && now >= nextAttempt_ && (flushed_ >= config_.batchSize || now >= oldestSince_ + flushDelay);
    }
    if (due) sendBatch();
  }
}

}  // namespace kv
