// Delivery of analytics events to a collector on 127.0.0.1: batches as JSON,
// a collector that is down and comes back, a process killed in the middle of
// a batch, a full queue, and a crash between an answer and the removal.
#include "engine/services/analytics_delivery.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <mutex>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "engine/services/analytics_service.h"
#include "engine/services/files.h"
#include "engine/services/services.h"
#include "tests/engine/services/service_test_support.h"
#include "tests/support/down_port.h"

extern char** environ;

namespace kv {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// A collector: records every batch it is posted and answers 200, or the
// answers queued with answerNext() first. holdNext() makes it keep the next
// request unanswered until release().
class Collector {
 public:
  explicit Collector(int port = 0) {
    server_.Post("/events", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      ++requests_;
      contentTypes_.push_back(req.get_header_value("Content-Type"));
      if (hold_) {
        held_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !hold_; });
      }
      batches_.push_back(json::parse(req.body));
      changed_.notify_all();
      res.status = 200;
      if (!answers_.empty()) {
        res.status = answers_.front().first;
        res.set_content(answers_.front().second, "text/plain");
        answers_.pop_front();
      }
    });
    port_ = port ? (server_.bind_to_port("127.0.0.1", port) ? port : -1) : server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the collector cannot listen");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Collector() {
    release();
    server_.stop();
    thread_.join();
  }

  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/events"; }
  void holdNext() {
    std::lock_guard lock(mutex_);
    hold_ = true;
  }
  bool waitHeld(double seconds) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return held_; });
  }
  void answerNext(int status, std::string body = "") {
    std::lock_guard lock(mutex_);
    answers_.emplace_back(status, std::move(body));
  }
  void release() {
    std::lock_guard lock(mutex_);
    hold_ = false;
    changed_.notify_all();
  }
  int requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::vector<json> batches() {
    std::lock_guard lock(mutex_);
    return batches_;
  }
  std::vector<std::string> contentTypes() {
    std::lock_guard lock(mutex_);
    return contentTypes_;
  }
  // The value of `key` in each event received, in arrival order.
  std::vector<std::string> received(const std::string& key) {
    std::vector<std::string> out;
    for (const json& b : batches())
      for (const json& e : b.at("events")) out.push_back(e.at("params").at(key).get<std::string>());
    return out;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  int requests_ = 0;
  bool hold_ = false, held_ = false;
  std::deque<std::pair<int, std::string>> answers_;
  std::vector<json> batches_;
  std::vector<std::string> contentTypes_;
};

using ::test::DownPort;

// A collector that takes connections and never answers: a listening socket
// that is never accepted from (the kernel completes the connections).
class SilentPort {
 public:
  SilentPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd_, 64) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      throw std::runtime_error("no port to keep silent");
    port_ = ntohs(addr.sin_port);
  }
  ~SilentPort() { ::close(fd_); }
  SilentPort(const SilentPort&) = delete;
  SilentPort& operator=(const SilentPort&) = delete;
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/events"; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

AnalyticsDeliveryConfig quickConfig(const std::string& url, const std::string& dir) {
  AnalyticsDeliveryConfig c;
  c.collectorUrl = url;
  c.queueDir = dir;
  c.batchSize = 4;
  c.flushDelaySeconds = 0;
  c.retryInitialSeconds = 0.02;
  c.retryMaxSeconds = 0.1;
  c.requestTimeoutSeconds = 5;
  return c;
}

AnalyticsEvent numbered(int i) { return {static_cast<double>(i), "level_start", {{"level_index", std::to_string(i)}}}; }

std::vector<std::string> range(int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back(std::to_string(i));
  return out;
}

// The events on disk still to send: the lines of the journal's files whose
// sequence number is above the one recorded as done with.
std::size_t eventsOnDisk(const std::string& dir) {
  std::uint64_t acked = 0;
  std::string text;
  if (readWholeFile(dir + "/" + AnalyticsDelivery::kAckFile, text)) acked = std::stoull(text);
  std::set<std::uint64_t> seqs;
  for (const auto& f : std::filesystem::directory_iterator(dir)) {
    if (f.path().extension() != ".jsonl") continue;
    std::ifstream in(f.path());
    for (std::string line; std::getline(in, line);)
      if (const auto seq = json::parse(line).at("seq").get<std::uint64_t>(); seq > acked) seqs.insert(seq);
  }
  return seqs.size();
}

bool eventually(const std::function<bool()>& pred, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (!pred()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(AnalyticsDelivery, PostsTheServicesEventsInBatchesAndKeepsTheJournal) {
  Collector collector;
  test::ScratchDir dir;
  Log log;
  ServicesConfig config;
  config.dataDir = dir.path();
  config.log = &log;
  config.analyticsCollector = collector.url();
  auto services = makeServices(config);
  AnalyticsService& analytics = *services->analytics;
  ASSERT_NE(analytics.delivery(), nullptr);
  for (int i = 1; i <= 60; ++i) analytics.customEvent("level_start", {{"level_index", std::to_string(i)}});
  ASSERT_TRUE(analytics.delivery()->waitUntilDelivered(10));

  EXPECT_EQ(collector.received("level_index"), range(1, 60));
  std::int64_t lastSeq = 0;
  const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  for (const json& batch : collector.batches()) {
    EXPECT_LE(batch.at("events").size(), AnalyticsDeliveryConfig{}.batchSize);
    EXPECT_EQ(batch.at("queue"), analytics.delivery()->queueId());
    for (const json& e : batch.at("events")) {
      EXPECT_EQ(e.at("event"), "level_start");
      EXPECT_NEAR(e.at("wall").get<double>(), now, 60) << "the Unix time it was sent";
      EXPECT_GT(e.at("seq").get<std::int64_t>(), lastSeq);
      lastSeq = e.at("seq").get<std::int64_t>();
    }
  }
  EXPECT_GE(collector.batches().size(), 2u);
  for (const std::string& type : collector.contentTypes()) EXPECT_EQ(type, "application/json");
  std::string journal;
  ASSERT_TRUE(readWholeFile(dir.file("analytics.jsonl"), journal));
  EXPECT_EQ(std::count(journal.begin(), journal.end(), '\n'), 60);
  EXPECT_EQ(eventsOnDisk(dir.file("analytics-queue")), 0u);
}

TEST(AnalyticsDelivery, NoCollectorByDefaultAndOnlyHttpAddresses) {
  if (std::getenv("KORVATH_ANALYTICS_COLLECTOR")) GTEST_SKIP() << "the environment sets a collector";
  test::ScratchDir dir;
  Log log;
  LogCapture logs(log);
  for (const char* address : {"", "file:///etc/passwd", "ftp://127.0.0.1/x", "http://127.0.0.1/a b"}) {
    SCOPED_TRACE(address);
    ServicesConfig config;
    config.dataDir = dir.path();
    config.log = &log;
    config.analyticsCollector = address;
    EXPECT_EQ(makeServices(config)->analytics->delivery(), nullptr);
  }
  EXPECT_EQ(logs.count("Analytics collector"), 3u);
}

// Offline play: the collector is down, the game is closed and started again,
// and only then does the collector come up. Everything arrives once, in order.
TEST(AnalyticsDelivery, CollectorDownThenUpAcrossARestart) {
  test::ScratchDir dir;
  Log log;
  LogCapture logs(log);
  const DownPort down;
  const int port = down.port();
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/events";
  {
    AnalyticsDelivery delivery(log, quickConfig(url, dir.path()));
    for (int i = 1; i <= 6; ++i) delivery.enqueue(numbered(i));
    ASSERT_TRUE(eventually([&] { return logs.count("failed") >= 3 && delivery.queued() == 6; }, 10))
        << "retries while down";
    EXPECT_EQ(delivery.delivered(), 0u);
  }
  EXPECT_EQ(eventsOnDisk(dir.path()), 6u) << "the queue outlives the run";
  {
    const std::size_t failedBefore = logs.count("failed");
    AnalyticsDelivery delivery(log, quickConfig(url, dir.path()));
    for (int i = 7; i <= 9; ++i) delivery.enqueue(numbered(i));
    // The new run finds the collector still down before it comes up.
    ASSERT_TRUE(eventually([&] { return logs.count("failed") > failedBefore; }, 10));
    Collector collector(port);
    ASSERT_TRUE(delivery.waitUntilDelivered(10));
    EXPECT_EQ(collector.received("level_index"), range(1, 9));
    EXPECT_EQ(delivery.delivered(), 9u);
  }
  EXPECT_TRUE(logs.contains("resumed"));
  // The back-off doubles up to its limit: a few attempts, not hundreds.
  EXPECT_LT(logs.count("failed"), 60u);
}

TEST(AnalyticsDelivery, AFullQueueDropsTheOldestAndSaysHowMany) {
  test::ScratchDir dir;
  Log log;
  LogCapture logs(log);
  const DownPort down;
  const int port = down.port();
  AnalyticsDeliveryConfig config = quickConfig("http://127.0.0.1:" + std::to_string(port) + "/events", dir.path());
  config.maxQueuedEvents = 10;
  config.retryInitialSeconds = config.retryMaxSeconds = 0.05;
  AnalyticsDelivery delivery(log, config);
  for (int i = 1; i <= 25; ++i) delivery.enqueue(numbered(i));
  ASSERT_TRUE(eventually([&] { return delivery.dropped() == 15; }, 5));
  EXPECT_EQ(delivery.queued(), 10u);
  EXPECT_EQ(eventsOnDisk(dir.path()), 10u);
  EXPECT_TRUE(logs.contains("Analytics queue full (10 events): dropped the "));
  Collector collector(port);
  ASSERT_TRUE(delivery.waitUntilDelivered(10));
  EXPECT_EQ(collector.received("level_index"), range(16, 25));
}

// A process killed while its batch is in flight: the batch was never
// acknowledged, so the next run sends it again, whole; once acknowledged,
// nothing is sent again.
TEST(AnalyticsDelivery, AProcessKilledMidBatchLosesNothing) {
  test::ScratchDir dir;
  Collector collector;
  collector.holdNext();
  const std::string url = collector.url();
  std::vector<std::string> args = {KORVATH_DELIVERY_CHILD, dir.path(), url, "5"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  ASSERT_TRUE(collector.waitHeld(10)) << "the child's batch never arrived";
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  collector.release();
  ASSERT_TRUE(eventually([&] { return collector.batches().size() == 1; }, 5));

  Log log;
  AnalyticsDeliveryConfig config = quickConfig(url, dir.path());
  config.batchSize = 5;
  {
    AnalyticsDelivery delivery(log, config);
    ASSERT_TRUE(delivery.waitUntilDelivered(10));
  }
  ASSERT_EQ(collector.batches().size(), 2u);
  EXPECT_EQ(collector.batches()[1].at("events"), collector.batches()[0].at("events"));
  EXPECT_EQ(collector.received("i"), (std::vector<std::string>{"1", "2", "3", "4", "5", "1", "2", "3", "4", "5"}));
  {
    AnalyticsDelivery delivery(log, config);
    delivery.enqueue(numbered(6));
    ASSERT_TRUE(delivery.waitUntilDelivered(10));
  }
  ASSERT_EQ(collector.batches().size(), 3u);
  EXPECT_EQ(collector.batches()[2].at("events").size(), 1u) << "only the new event after an acknowledged batch";
}

// Events made while a batch hangs on a collector that never answers are on
// disk by the time the call that made them returns: a kill loses none of
// them, and the next run delivers every one.
TEST(AnalyticsDelivery, AKilledGameLosesNoEventItHadQueued) {
  test::ScratchDir dir;
  const SilentPort silent;
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  std::vector<std::string> args = {KORVATH_DELIVERY_CHILD, dir.path(), silent.url(), "120", "stream"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ASSERT_EQ(spawned, 0);
  // Read what the child reports as queued until it has queued them all.
  std::string reported;
  int last = 0;
  const auto end = Clock::now() + std::chrono::seconds(20);
  while (last < 120 && Clock::now() < end) {
    char buf[256];
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    reported.append(buf, static_cast<std::size_t>(n));
    const std::size_t cut = reported.rfind('\n');
    if (cut == std::string::npos) continue;
    const std::size_t start = reported.rfind('\n', cut - 1);
    last = std::stoi(reported.substr(start == std::string::npos ? 0 : start + 1));
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(out[0]);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(last, 120) << "the child did not queue its events";

  Collector collector;
  Log log;
  log.setStderr(false);
  AnalyticsDelivery delivery(log, quickConfig(collector.url(), dir.path()));
  ASSERT_TRUE(delivery.waitUntilDelivered(10));
  std::set<int> received;
  for (const std::string& i : collector.received("i")) received.insert(std::stoi(i));
  EXPECT_EQ(received.size(), 120u) << "events lost to the kill: " << 120 - received.size();
}

// While a batch waits for its answer, the events that come meanwhile are
// still flushed to the device, not only once the answer is in.
TEST(AnalyticsDelivery, EventsAreFlushedWhileABatchWaitsForItsAnswer) {
  test::ScratchDir dir;
  Collector collector;
  collector.holdNext();
  Log log;
  log.setStderr(false);
  AnalyticsDelivery delivery(log, quickConfig(collector.url(), dir.path()));
  delivery.enqueue(numbered(1));
  ASSERT_TRUE(collector.waitHeld(10));
  for (int i = 2; i <= 6; ++i) delivery.enqueue(numbered(i));
  EXPECT_TRUE(eventually([&] { return delivery.queued() == 6; }, 5)) << "flushed only after the answer";
  collector.release();
  ASSERT_TRUE(delivery.waitUntilDelivered(10));
  EXPECT_EQ(collector.received("level_index"), range(1, 6));
}

// What earlier runs left is delivered once, in order, under the queue's id:
// an older version's one file per event (a crash may leave acknowledged ones
// behind, and a temporary file of a write cut short), and a journal whose
// last line a crash cut short, with a line repeated in a second file (a
// crash while a run copied the queue to its own file).
TEST(AnalyticsDelivery, WhatAnEarlierRunLeftIsDeliveredOnce) {
  auto eventText = [](int seq) {
    return json{{"seq", seq}, {"t", 0}, {"event", "level_start"}, {"params", {{"level_index", std::to_string(seq)}}}}
        .dump();
  };
  auto listing = [](const std::string& dir) {
    std::set<std::string> names;
    for (const auto& f : std::filesystem::directory_iterator(dir)) names.insert(f.path().filename().string());
    return names;
  };
  {
    SCOPED_TRACE("one file per event");
    test::ScratchDir dir;
    for (int seq = 1; seq <= 4; ++seq) {
      char name[32];
      std::snprintf(name, sizeof name, "%020d.json", seq);
      ASSERT_TRUE(writeFileAtomically(dir.file(name), eventText(seq)));
    }
    ASSERT_TRUE(writeFileAtomically(dir.file("00000000000000000005.json.tmp-abcdef"), "{\"seq\":5,"));
    ASSERT_TRUE(writeFileAtomically(dir.file(AnalyticsDelivery::kAckFile), "2"));
    ASSERT_TRUE(writeFileAtomically(dir.file(AnalyticsDelivery::kIdFile), "00112233445566ff"));
    Collector collector;
    Log log;
    log.setStderr(false);
    {
      AnalyticsDelivery delivery(log, quickConfig(collector.url(), dir.path()));
      delivery.enqueue(numbered(5));
      ASSERT_TRUE(delivery.waitUntilDelivered(10));
    }
    EXPECT_EQ(collector.received("level_index"), range(3, 5));
    for (const json& b : collector.batches()) EXPECT_EQ(b.at("queue"), "00112233445566ff");
    for (const std::string& name : listing(dir.path())) EXPECT_EQ(name.find(".json."), std::string::npos) << name;
    EXPECT_EQ(listing(dir.path()).count("00000000000000000003.json"), 0u) << "moved to the journal";
  }
  {
    SCOPED_TRACE("a journal cut short");
    test::ScratchDir dir;
    ASSERT_TRUE(writeFileAtomically(dir.file("journal-00000000000000000001.jsonl"),
                                    eventText(1) + "\n" + eventText(2) + "\n" + eventText(3) + "\n{\"seq\":4,\"t\":"));
    ASSERT_TRUE(writeFileAtomically(dir.file("journal-00000000000000000002.jsonl"), eventText(3) + "\n"));
    Collector collector;
    Log log;
    LogCapture logs(log);
    log.setStderr(false);
    for (int run = 0; run < 2; ++run) {
      AnalyticsDelivery delivery(log, quickConfig(collector.url(), dir.path()));
      delivery.enqueue(numbered(10 + run));
      ASSERT_TRUE(delivery.waitUntilDelivered(10));
    }
    EXPECT_EQ(collector.received("level_index"), (std::vector<std::string>{"1", "2", "3", "10", "11"}));
    std::vector<std::uint64_t> seqs;
    for (const json& b : collector.batches())
      for (const json& e : b.at("events")) seqs.push_back(e.at("seq").get<std::uint64_t>());
    // The cut line was never flushed whole, so never sent: its number is free.
    EXPECT_EQ(seqs, (std::vector<std::uint64_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(logs.count("1 unreadable events skipped"), 1u) << "the cut line, once";
  }
  {
    SCOPED_TRACE("pipes among the queue's files");
    test::ScratchDir dir;
    for (const char* name : {"journal-00000000000000000001.jsonl", "acked", "queue-id"})
      ASSERT_EQ(::mkfifo(dir.file(name).c_str(), 0600), 0);
    Collector collector;
    Log log;
    log.setStderr(false);
    AnalyticsDelivery delivery(log, quickConfig(collector.url(), dir.path()));
    for (int i = 1; i <= 3; ++i) delivery.enqueue(numbered(i));
    ASSERT_TRUE(delivery.waitUntilDelivered(10));
    EXPECT_EQ(collector.received("level_index"), range(1, 3));
  }
}

// An event that cannot be written (a full disk, a file size limit) is
// reported and lost alone: the part of its line that was written is cut off
// again, so the events after it read back whole.
TEST(AnalyticsDelivery, AnEventThatCannotBeWrittenSpoilsNoOther) {
  test::ScratchDir dir;
  Collector collector;
  collector.holdNext();
  Log log;
  log.setStderr(false);
  LogCapture logs(log);
  AnalyticsDeliveryConfig config = quickConfig(collector.url(), dir.path());
  config.batchSize = 100;
  config.flushDelaySeconds = 600;
  {
    AnalyticsDelivery delivery(log, config);
    // Writes past 250 bytes fail (EFBIG instead of the signal) for a moment.
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &old);
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    small.rlim_cur = 250;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    for (int i = 1; i <= 5; ++i) delivery.enqueue(numbered(i));
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::sigaction(SIGXFSZ, &old, nullptr);
    for (int i = 6; i <= 7; ++i) delivery.enqueue(numbered(i));
    ASSERT_TRUE(eventually([&] { return delivery.queued() >= 2; }, 5));
  }
  EXPECT_EQ(logs.count("not queued: cannot write"), 1u) << "said once for the run of failures";
  EXPECT_EQ(logs.count("3 events in a row not queued"), 1u);
  collector.release();
  {
    AnalyticsDelivery delivery(log, quickConfig(collector.url(), dir.path()));
    ASSERT_TRUE(delivery.waitUntilDelivered(10));
  }
  EXPECT_EQ(collector.received("level_index"), (std::vector<std::string>{"1", "2", "6", "7"}));
  EXPECT_FALSE(logs.contains("unreadable")) << "no line spoilt";
}

// Segments whose events are all done with leave the disk while the game runs.
TEST(AnalyticsDelivery, TheJournalDoesNotKeepWhatIsDone) {
  test::ScratchDir dir;
  Collector collector;
  Log log;
  log.setStderr(false);
  AnalyticsDelivery delivery(log, quickConfig(collector.url(), dir.path()));
  const std::string big(200 * 1024, 'x');
  for (int i = 1; i <= 16; ++i) delivery.enqueue({0, "level_start", {{"i", std::to_string(i)}, {"pad", big}}});
  ASSERT_TRUE(delivery.waitUntilDelivered(20));
  ASSERT_TRUE(eventually(
      [&] {
        std::uintmax_t bytes = 0;
        for (const auto& f : std::filesystem::directory_iterator(dir.path())) bytes += f.file_size();
        return bytes < 1200 * 1024;
      },
      5))
      << "3.2 MB of events sent, at most about one segment left";
  EXPECT_EQ(collector.received("i"), range(1, 16));
}

// A 4xx answer is the collector's final word on a batch: the events are
// dropped and counted, its reason logged escaped and cut short, and the next
// batch goes out. A 5xx, or 429/408 (try again later), is retried; a 413
// (too large) is sent again in halves.
TEST(AnalyticsDelivery, ARefusedBatchIsDroppedAndOthersAreRetried) {
  struct Case {
    int status;
    bool final;
  };
  for (const Case c : {Case{400, true}, Case{422, true}, Case{500, false}, Case{503, false}, Case{429, false},
                       Case{408, false}, Case{413, false}}) {
    SCOPED_TRACE(c.status);
    test::ScratchDir dir;
    Collector collector;
    collector.answerNext(c.status, "unknown event \x1b[31mlevel_strat\n" + std::string(5000, 'x'));
    Log log;
    log.setStderr(false);
    LogCapture logs(log);
    {
      AnalyticsDeliveryConfig config = quickConfig(collector.url(), dir.path());
      config.flushDelaySeconds = 0.3;  // whole batches of 4 while the events come
      AnalyticsDelivery delivery(log, config);
      for (int i = 1; i <= 8; ++i) delivery.enqueue(numbered(i));
      ASSERT_TRUE(delivery.waitUntilDelivered(10));
      EXPECT_EQ(delivery.refused(), c.final ? 4u : 0u);
      EXPECT_EQ(delivery.delivered(), c.final ? 4u : 8u);
    }
    if (c.final) {
      EXPECT_EQ(collector.received("level_index"), range(1, 8));
      ASSERT_EQ(logs.count("refused"), 1u);
      for (const LogRecord& r : logs.records()) {
        if (r.message.find("refused") == std::string::npos) continue;
        EXPECT_NE(r.message.find(std::to_string(c.status)), std::string::npos) << r.message;
        EXPECT_NE(r.message.find("unknown event \\x1b[31mlevel_strat\\n"), std::string::npos) << r.message;
        EXPECT_LT(r.message.size(), 600u) << "the reason is cut short";
      }
    } else {
      std::vector<std::string> resent = range(1, 4);
      for (const std::string& i : range(1, 8)) resent.push_back(i);
      EXPECT_EQ(collector.received("level_index"), resent);
      EXPECT_FALSE(logs.contains("refused"));
    }
    // A refused batch is not sent again by the next run either.
    AnalyticsDelivery again(log, quickConfig(collector.url(), dir.path()));
    ASSERT_TRUE(again.waitUntilDelivered(10));
    EXPECT_EQ(again.queued(), 0u);
  }
}

// Every event received, by queue and sequence number; fails the test when
// one (queue, seq) stands for two different events.
std::map<std::pair<std::string, std::uint64_t>, json> byKey(Collector& collector) {
  std::map<std::pair<std::string, std::uint64_t>, json> seen;
  for (const json& b : collector.batches())
    for (const json& e : b.at("events")) {
      const auto key = std::make_pair(b.at("queue").get<std::string>(), e.at("seq").get<std::uint64_t>());
      EXPECT_NE(key.second, 0u);
      auto [it, added] = seen.emplace(key, e);
      if (!added) {
        EXPECT_EQ(it->second.at("params"), e.at("params")) << "sequence number " << key.second << " reused";
      }
    }
  return seen;
}

// A sequence number names one event for good: when the acknowledgement
// cannot be recorded, the events are kept (and sent again, as repeats the
// collector removes) rather than numbered anew; a counter at its top starts
// a new queue instead of wrapping round.
TEST(AnalyticsDelivery, ASequenceNumberIsNeverReused) {
  Collector collector;
  Log log;
  log.setStderr(false);
  {
    SCOPED_TRACE("the acknowledgement cannot be written");
    test::ScratchDir dir;
    // A directory where the file should be: every replacement of it fails.
    std::filesystem::create_directories(dir.file(AnalyticsDelivery::kAckFile) + "/in-the-way");
    for (int run = 0; run < 2; ++run) {
      AnalyticsDelivery delivery(log, quickConfig(collector.url(), dir.path()));
      for (int i = 1; i <= 4; ++i) delivery.enqueue(numbered(run * 4 + i));
      ASSERT_TRUE(delivery.waitUntilDelivered(10));
    }
    std::set<std::string> indices;
    for (const auto& [key, e] : byKey(collector)) indices.insert(e.at("params").at("level_index").get<std::string>());
    EXPECT_EQ(indices.size(), 8u) << "all eight events arrived, each under a number of its own";
  }
  {
    SCOPED_TRACE("the counter is at its top");
    test::ScratchDir dir;
    ASSERT_TRUE(writeFileAtomically(dir.file(AnalyticsDelivery::kIdFile), "00112233445566ff"));
    ASSERT_TRUE(writeFileAtomically(dir.file(AnalyticsDelivery::kAckFile), "18446744073709551615"));
    std::string newId;
    for (int run = 0; run < 2; ++run) {
      const std::size_t before = collector.batches().size();
      AnalyticsDelivery delivery(log, quickConfig(collector.url(), dir.path()));
      for (int i = 1; i <= 3; ++i) delivery.enqueue(numbered(100 + run * 3 + i));
      ASSERT_TRUE(delivery.waitUntilDelivered(10));
      EXPECT_NE(delivery.queueId(), "00112233445566ff");
      if (run == 0) newId = delivery.queueId();
      EXPECT_EQ(delivery.queueId(), newId) << "the new queue is kept";
      std::vector<std::uint64_t> seqs;
      const std::vector<json> batches = collector.batches();
      for (std::size_t b = before; b < batches.size(); ++b)
        for (const json& e : batches[b].at("events")) seqs.push_back(e.at("seq").get<std::uint64_t>());
      EXPECT_EQ(seqs, (run == 0 ? std::vector<std::uint64_t>{1, 2, 3} : std::vector<std::uint64_t>{4, 5, 6}));
    }
    byKey(collector);
  }
  {
    SCOPED_TRACE("the acknowledgement file was made but never written (a kill between the two)");
    test::ScratchDir dir;
    ASSERT_TRUE(writeFileAtomically(dir.file(AnalyticsDelivery::kIdFile), "00112233445566aa"));
    {
      AnalyticsDelivery offline(log, quickConfig("http://127.0.0.1:9", dir.path()));
      for (int i = 1; i <= 3; ++i) offline.enqueue(numbered(200 + i));
    }
    ASSERT_TRUE(writeFileAtomically(dir.file(AnalyticsDelivery::kAckFile), ""));
    const std::size_t before = collector.batches().size();
    AnalyticsDelivery delivery(log, quickConfig(collector.url(), dir.path()));
    ASSERT_TRUE(delivery.waitUntilDelivered(10));
    EXPECT_EQ(delivery.queueId(), "00112233445566aa") << "the same queue, so the collector sees any repeat as one";
    std::vector<std::uint64_t> seqs;
    const std::vector<json> batches = collector.batches();
    for (std::size_t b = before; b < batches.size(); ++b)
      for (const json& e : batches[b].at("events")) seqs.push_back(e.at("seq").get<std::uint64_t>());
    EXPECT_EQ(seqs, (std::vector<std::uint64_t>{1, 2, 3}));
  }
}

}  // namespace
}  // namespace kv
