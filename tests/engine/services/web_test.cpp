#include "engine/services/web.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "engine/services/dispatcher.h"
#include "tests/engine/services/service_test_support.h"

namespace kv {
namespace {

using Clock = std::chrono::steady_clock;
using httplib::Request;
using httplib::Response;

bool waitDone(const WebRequest& r, double seconds = 5) {
  auto until = Clock::now() + std::chrono::duration<double>(seconds);
  while (!r.isDone() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return r.isDone();
}

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The server library sets up function-local statics (its table of request
// methods) on the first request it parses. Its code is not instrumented, so
// the thread sanitizer misses the guard of those statics and reports the
// second worker thread that reads them as a race. One request served and
// joined here sets them up before any test runs requests in parallel.
void primeServerLibrary() {
  httplib::Server primer;
  int port = primer.bind_to_any_port("127.0.0.1");
  if (port <= 0) return;
  std::thread listener([&] { primer.listen_after_bind(); });
  while (!primer.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  httplib::Client("127.0.0.1", port).Get("/");
  primer.stop();
  listener.join();
}

// Each test gets a web server on 127.0.0.1 with an ephemeral port, run on its
// own thread. /slow answers only when the test ends (or after 5 s), so a
// request to it is still running for as long as the test needs.
class WebClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    primeServerLibrary();
    server.set_pre_routing_handler([this](const Request&, Response&) {
      requests.fetch_add(1);
      return httplib::Server::HandlerResponse::Unhandled;
    });
    server.Get("/hello", [](const Request&, Response& res) { res.set_content("hi there", "text/plain"); });
    server.Get("/to-hello", [](const Request&, Response& res) { res.set_redirect("/hello"); });
    server.Get("/to-file", [](const Request&, Response& res) { res.set_redirect("file:///etc/passwd"); });
    server.Get("/missing", [](const Request&, Response& res) {
      res.status = 404;
      res.set_content("missing", "text/plain");
    });
    // The large bodies are octet streams, which the server does not compress.
    server.Get("/max", [](const Request&, Response& res) {
      res.set_content(std::string(WebClient::kMaxBodyBytes, 'b'), "application/octet-stream");
    });
    server.Get("/over", [](const Request&, Response& res) {
      res.set_content(std::string(WebClient::kMaxBodyBytes + 1, 'b'), "application/octet-stream");
    });
    server.Get("/over-chunked", [](const Request&, Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [](std::size_t offset, httplib::DataSink& sink) {
        const std::string block(64 * 1024, 'b');
        if (offset <= WebClient::kMaxBodyBytes) return sink.write(block.data(), block.size());
        sink.done();
        return true;
      });
    });
    server.Get("/slow", [this](const Request&, Response& res) {
      std::unique_lock lock(releaseMutex);
      released.wait_for(lock, std::chrono::seconds(5), [this] { return isReleased; });
      res.set_content("late", "text/plain");
    });

    int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    base = "http://127.0.0.1:" + std::to_string(port);
    listener = std::thread([this] { server.listen_after_bind(); });
    // stop() does nothing until the listener runs, so TearDown must not get there first.
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  void TearDown() override {
    {
      std::lock_guard lock(releaseMutex);
      isReleased = true;
    }
    released.notify_all();
    server.stop();
    if (listener.joinable()) listener.join();
  }

  std::string url(const std::string& path) const { return base + path; }

  test::QuietLog q;
  MainThreadDispatcher dispatcher{q.log};
  httplib::Server server;
  std::thread listener;
  std::string base;
  std::atomic<int> requests{0};
  std::mutex releaseMutex;
  std::condition_variable released;
  bool isReleased = false;
};

TEST_F(WebClientTest, AnswersFromTheServer) {
  WebClient web(q.log);
  struct Case {
    const char* path;
    bool ok;
    long status;
    const char* body;   // nullptr: a body of kMaxBodyBytes
    const char* error;  // fragment of the error when not ok
  };
  const Case cases[] = {
      {"/hello", true, 200, "hi there", ""},
      {"/to-hello", true, 200, "hi there", ""},
      {"/missing", false, 404, "missing", "HTTP 404"},
      {"/max", true, 200, nullptr, ""},
      // Too large by its announced length, and by what arrives without one.
      {"/over", false, 200, "", "larger than"},
      {"/over-chunked", false, 200, "", "larger than"},
      // Redirects stay on http and https.
      {"/to-file", false, 302, "", "file"},
  };
  std::vector<std::shared_ptr<WebRequest>> started;
  for (const auto& c : cases) started.push_back(web.get(url(c.path), 10));
  for (std::size_t i = 0; i < started.size(); ++i) {
    const auto& c = cases[i];
    const auto& r = *started[i];
    SCOPED_TRACE(c.path);
    ASSERT_TRUE(waitDone(r));
    EXPECT_EQ(r.ok(), c.ok);
    EXPECT_EQ(r.status(), c.status);
    // Compared whole but not printed: the largest is megabytes long.
    std::string body = r.body();
    EXPECT_TRUE(body == (c.body ? std::string(c.body) : std::string(WebClient::kMaxBodyBytes, 'b')))
        << body.size() << " bytes: " << body.substr(0, 40);
    if (c.ok) EXPECT_EQ(r.error(), "");
    else EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
  }
}

// The slow request's timeout leaves the fast one half a second even on a
// loaded machine, and ends well before /slow would answer (5 s).
TEST_F(WebClientTest, TimesOutAndDoesNotHoldUpOtherRequests) {
  WebClient web(q.log);
  auto start = Clock::now();
  auto slow = web.get(url("/slow"), 0.5);
  auto fast = web.get(url("/hello"), 5);
  ASSERT_TRUE(waitDone(*fast));
  EXPECT_TRUE(fast->ok());
  EXPECT_FALSE(slow->isDone());
  ASSERT_TRUE(waitDone(*slow));
  double elapsed = secondsSince(start);
  EXPECT_GE(elapsed, 0.45);
  EXPECT_LT(elapsed, 4.0);
  EXPECT_FALSE(slow->ok());
  EXPECT_EQ(slow->status(), 0);
  EXPECT_EQ(slow->body(), "");
  EXPECT_NE(slow->error().find("timed out"), std::string::npos) << slow->error();
}

TEST_F(WebClientTest, ARefusedConnectionFails) {
  // Bound but not listening: connections to this port are refused.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
               ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
  if (!bound) ::close(fd);
  ASSERT_TRUE(bound);
  WebClient web(q.log);
  auto r = web.get("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/", 2);
  bool done = waitDone(*r);
  ::close(fd);
  ASSERT_TRUE(done);
  EXPECT_FALSE(r->ok());
  EXPECT_EQ(r->status(), 0);
  EXPECT_FALSE(r->error().empty());
}

TEST_F(WebClientTest, OtherSchemesAndOfflineModeFailAtOnceWithoutARequest) {
  WebClient web(q.log);
  for (const std::string url : {"ftp://127.0.0.1/x", "file:///etc/passwd", "not a url", ""}) {
    auto r = web.get(url, 1);
    EXPECT_TRUE(r->isDone()) << url;
    EXPECT_FALSE(r->ok()) << url;
    EXPECT_FALSE(r->error().empty()) << url;
  }
  web.setReachable(false);
  auto offline = web.get(url("/hello"), 1);
  EXPECT_TRUE(offline->isDone());
  EXPECT_NE(offline->error().find("not reachable"), std::string::npos) << offline->error();
  web.setReachable(true);
  auto online = web.get(url("/hello"), 5);
  ASSERT_TRUE(waitDone(*online));
  EXPECT_TRUE(online->ok());
  EXPECT_EQ(requests.load(), 1);
}

TEST_F(WebClientTest, CompletionRunsOnTheNextDrain) {
  WebClient web(q.log, &dispatcher);
  int calls = 0;
  std::string body;
  auto r = web.get(url("/hello"), 5, [&](const WebRequest& done) {
    ++calls;
    body = done.body();
  });
  auto refused = web.get("gopher://127.0.0.1/", 5, [&](const WebRequest& done) { calls += done.ok() ? 100 : 10; });
  ASSERT_TRUE(waitDone(*r));
  // The worker posts the completion just after marking the request done.
  for (int i = 0; i < 1000 && dispatcher.pending() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(calls, 0);  // nothing runs off the main thread
  EXPECT_EQ(dispatcher.drain(), 2u);
  EXPECT_EQ(calls, 11);
  EXPECT_EQ(body, "hi there");
  EXPECT_THROW(WebClient(q.log).get(url("/hello"), 1, [](const WebRequest&) {}), std::invalid_argument);
}

TEST_F(WebClientTest, DestroyingTheClientCancelsWhatIsRunning) {
  std::shared_ptr<WebRequest> r;
  bool called = false;
  Clock::time_point cancelled;
  {
    WebClient web(q.log, &dispatcher);
    r = web.get(url("/slow"), 10, [&](const WebRequest&) { called = true; });
    const auto start = Clock::now();
    while (requests.load() == 0 && secondsSince(start) < 5) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(requests.load(), 1);
    cancelled = Clock::now();
  }
  // Cancelled, not waited out: /slow answers after 5 s, the timeout is 10 s.
  EXPECT_LT(secondsSince(cancelled), 3.0);
  EXPECT_TRUE(r->isDone());
  EXPECT_FALSE(r->ok());
  EXPECT_NE(r->error().find("cancelled"), std::string::npos) << r->error();
  dispatcher.drain();
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace kv
