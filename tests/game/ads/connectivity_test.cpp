// The connectivity check against a web server on 127.0.0.1: a device online
// at start starts the ads SDK at once; one offline probes at start and on each
// return to the foreground until a probe succeeds, which starts the SDK once.
// Every probe sends its verdict to analytics.
#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/services/analytics_service.h"
#include "tests/game/ads/ads_world.h"

namespace {

// A local web server on its own thread with three answers: /ok succeeds, /down returns 503 and
// /slow holds its reply back until the destructor releases it or 5 seconds pass. Every request is
// counted, which lets a test prove how many probes went out.
class ProbeServer {
 public:
  ProbeServer() {
    // Returning Unhandled lets the request go on to its route after it has been counted.
    server.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
      requests.fetch_add(1);
      return httplib::Server::HandlerResponse::Unhandled;
    });
    server.Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    server.Get("/down", [](const httplib::Request&, httplib::Response& res) { res.status = 503; });
    server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(m);
      // The 5 seconds outlast the 1 second time-out used with this path, so the probe gives up
      // before the answer comes. The predicate covers spurious wake-ups and a release that came
      // before the wait.
      released.wait_for(lock, std::chrono::seconds(5), [this] { return isReleased; });
      res.set_content("late", "text/plain");
    });
    // The system picks a free port, known before the thread starts. The constructor returns only
    // once the server is running, so url() can be used straight away.
    port = server.bind_to_any_port("127.0.0.1");
    listener = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The order matters: a waiting /slow handler is released first, then the server stops, then the
  // thread is joined. Without the release, shutdown could wait for the handler's full 5 seconds.
  ~ProbeServer() {
    {
      // The flag changes under the mutex the handler waits with, so the wake-up cannot slip in
      // between its test of the flag and its sleep.
      std::lock_guard lock(m);
      isReleased = true;
    }
    released.notify_all();
    server.stop();
    listener.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

  httplib::Server server;
  int port = 0;
  std::thread listener;
  std::mutex m;
  std::condition_variable released;
  bool isReleased = false;
  // Atomic because server threads add to it while the test thread reads it.
  std::atomic<int> requests{0};
};

// Frames until the running probe has its answer (real time: the web client's).
void awaitProbe(adstest::AdsWorld& world) {
  // The limit is longer than the default probe time-out of 6 seconds. If it runs out, the function
  // simply returns and the caller's checks decide.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  while (world.check->probing() && std::chrono::steady_clock::now() < until) {
    world.w.frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  world.w.frames(2);
}

// Returns the probe verdicts in the order they were sent. Ads_Analysis events carry other values
// too, such as ADMOB_STATIC, so only values that begin with "Net_" are kept.
std::vector<std::string> netEvents(adstest::AdsWorld& world) {
  std::vector<std::string> out;
  for (const auto& e : world.w->services().analytics->events())
    if (e.name == "Ads_Analysis")
      for (const auto& [key, value] : e.params)
        if (value.rfind("Net_", 0) == 0) out.push_back(value);
  return out;
}

// Every probe sends a verdict, so an empty list shows that none ran.
TEST(InternetCheckProbe, OnlineAtStartStartsTheSdkAtOnceWithoutAProbe) {
  adstest::AdsWorld world;
  world.boot();
  EXPECT_TRUE(world.check->isInternetAvailable);
  EXPECT_TRUE(world.check->initializeMediation);
  EXPECT_EQ(world.w.logs().count("------Initializing Admob------"), 1u);
  EXPECT_TRUE(netEvents(world).empty());
}

// One server serves all three cases, so requests are compared with the count taken before each
// boot. An HTTP error and a time-out must both count as offline.
TEST(InternetCheckProbe, VerdictsOfSuccessHttpErrorAndTimeOut) {
  ProbeServer server;
  struct Case {
    const char* path;
    bool online;
  } cases[] = {{"/ok", true}, {"/down", false}, {"/slow", false}};
  for (const auto& c : cases) {
    adstest::AdsWorld::Options o;
    o.reachable = false;
    o.probeUrl = server.url(c.path);
    o.probeTimeout = 1;  // the time-out case waits this long
    adstest::AdsWorld world(o);
    const int before = server.requests.load();
    world.boot(0.05);
    awaitProbe(world);
    EXPECT_EQ(server.requests.load(), before + 1) << c.path << ": offline at start, one probe goes out";
    EXPECT_EQ(world.check->isInternetAvailable, c.online) << c.path;
    EXPECT_EQ(AdConstants::shouldShowRateMenu, c.online) << c.path;
    EXPECT_EQ(world.w.logs().contains(c.online ? "------Internet Available------" : "------No Internet------"), true)
        << c.path;
    EXPECT_EQ(world.check->initializeMediation, c.online) << c.path;
    EXPECT_EQ(world.check->initializeAdController, !c.online) << c.path;
    EXPECT_EQ(netEvents(world), std::vector<std::string>{c.online ? "Net_True" : "Net_False"}) << c.path;
    // Long enough for the SDK start-up of 0.5 seconds and a load of 1 second, so a missing ad
    // means that none was requested.
    world.w.seconds(3);
    EXPECT_EQ(static_cast<bool>(world.listener->rewardBasedVideo), c.online) << c.path << ": ads only online";
  }
}

// Three probes run in all: one at start that fails, one on the return that succeeds, and one
// called by hand after that. The SDK may start only on the first success.
TEST(InternetCheckProbe, AnOfflineDeviceProbesOnEachReturnToTheForegroundUntilOnlineAndStartsTheSdkOnce) {
  ProbeServer server;
  adstest::AdsWorld::Options o;
  o.reachable = false;
  o.probeUrl = server.url("/down");
  adstest::AdsWorld world(o);
  world.boot(0.05);
  awaitProbe(world);
  EXPECT_FALSE(world.check->isInternetAvailable);

  world.check->probeUrl = server.url("/ok");  // the network is back
  world.w->setApplicationPaused(true);
  world.w.frames(2);
  EXPECT_FALSE(world.check->probing()) << "going to the background probes nothing";
  world.w->setApplicationPaused(false);
  // awaitProbe waits only while a probe is running, so this frame lets the return to the
  // foreground start one first.
  world.w.frames(1);
  awaitProbe(world);
  EXPECT_TRUE(world.check->isInternetAvailable);
  world.w.seconds(3);
  EXPECT_TRUE(world.listener->isAdmobRewardedAdLoaded) << "the SDK started and the slots loaded";

  world.check->CheckInternetAvailablity();  // a later probe: no second start-up
  awaitProbe(world);
  EXPECT_EQ(world.w.logs().count("------Initializing Admob------"), 1u);
  EXPECT_EQ(world.w.logs().count("------No Internet------"), 1u);
  EXPECT_EQ(netEvents(world), (std::vector<std::string>{"Net_False", "Net_True", "Net_True"}));
  // The device is now known to be online, so this trip must not start a fourth probe.
  world.w->setApplicationPaused(true);
  world.w->setApplicationPaused(false);
  world.w.frames(1);
  EXPECT_FALSE(world.check->probing()) << "online: a return to the foreground probes no more";
}

}  // namespace
