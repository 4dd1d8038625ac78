#include "engine/services/web.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "engine/services/dispatcher.h"
#include "tests/engine/services/service_test_support.h"

namespace kv {
namespace {

using Clock = std::chrono::steady_clock;

// A tiny HTTP/1.1 server on 127.0.0.1 with an ephemeral port. Each connection
// gets its own thread and the reply the handler chooses for the path.
class LocalHttpServer {
 public:
  struct Reply {
    int status = 200;
    std::string body;
    int delayMs = 0;          // wait before answering (cut short when the server stops)
    bool sendLength = true;   // false: the body ends when the connection closes
    std::string location;     // Location header for redirects
  };
  using Handler = std::function<Reply(const std::string& path)>;

  explicit LocalHttpServer(Handler handler) : handler_(std::move(handler)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 16) != 0)
      throw std::runtime_error("test server cannot listen");
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
  }
  ~LocalHttpServer() {
    stop_.store(true);
    acceptor_.join();
    for (auto& t : connections_) t.join();
    ::close(fd_);
  }

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int requests() const { return requests_.load(); }

 private:
  void acceptLoop() {
    while (!stop_.load()) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      connections_.emplace_back([this, c] { serve(c); });
    }
  }

  void serve(int c) {
    std::string request;
    char buf[4096];
    while (request.find("\r\n\r\n") == std::string::npos && !stop_.load()) {
      pollfd p{c, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      request.append(buf, static_cast<std::size_t>(n));
    }
    if (request.find("\r\n\r\n") != std::string::npos) {
      requests_.fetch_add(1);
      std::string path = request.substr(4, request.find(' ', 4) - 4);  // after "GET "
      Reply r = handler_(path);
      for (auto until = Clock::now() + std::chrono::milliseconds(r.delayMs); Clock::now() < until && !stop_.load();)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::string head = "HTTP/1.1 " + std::to_string(r.status) + " Test\r\nConnection: close\r\n";
      if (r.sendLength) head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
      if (!r.location.empty()) head += "Location: " + r.location + "\r\n";
      std::string all = head + "\r\n" + r.body;
      for (std::size_t done = 0; done < all.size() && !stop_.load();) {
        ssize_t n = ::send(c, all.data() + done, all.size() - done, MSG_NOSIGNAL);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
    }
    ::close(c);
  }

  Handler handler_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread acceptor_;
  std::vector<std::thread> connections_;  // touched by the acceptor thread, then the destructor
};

bool waitDone(const WebRequest& r, double seconds = 5) {
  auto until = Clock::now() + std::chrono::duration<double>(seconds);
  while (!r.isDone() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return r.isDone();
}

LocalHttpServer::Reply reply(int status, std::string body, int delayMs = 0, bool sendLength = true,
                             std::string location = {}) {
  LocalHttpServer::Reply r;
  r.status = status;
  r.body = std::move(body);
  r.delayMs = delayMs;
  r.sendLength = sendLength;
  r.location = std::move(location);
  return r;
}

LocalHttpServer::Reply route(const std::string& path) {
  const std::string over(WebClient::kMaxBodyBytes + 1, 'b');
  if (path == "/hello") return reply(200, "hi there");
  if (path == "/slow") return reply(200, "late", 3000);
  if (path == "/to-file") return reply(302, "", 0, true, "file:///etc/passwd");
  if (path == "/to-hello") return reply(302, "", 0, true, "/hello");
  if (path == "/max") return reply(200, std::string(WebClient::kMaxBodyBytes, 'b'));
  if (path == "/over") return reply(200, over);
  if (path == "/over-unsized") return reply(200, over, 0, false);
  return reply(404, "missing");
}

class WebClientTest : public ::testing::Test {
 protected:
  test::QuietLog q;
  MainThreadDispatcher dispatcher{q.log};
  LocalHttpServer server{route};
};

TEST_F(WebClientTest, AnswersFromTheServer) {
  WebClient web(q.log);
  struct Case {
    const char* path;
    bool ok;
    long status;
    std::size_t bodySize;
    const char* error;  // fragment; "" for none
  };
  const Case cases[] = {
      {"/hello", true, 200, 8, ""},
      {"/to-hello", true, 200, 8, ""},
      {"/nothing-here", false, 404, 7, "HTTP 404"},
      {"/max", true, 200, WebClient::kMaxBodyBytes, ""},
      {"/over", false, 200, 0, "larger than"},
      {"/over-unsized", false, 200, 0, "larger than"},
      {"/to-file", false, 302, 0, ""},
  };
  std::vector<std::shared_ptr<WebRequest>> requests;
  for (const auto& c : cases) requests.push_back(web.get(server.url(c.path), 10));
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const auto& c = cases[i];
    const auto& r = *requests[i];
    SCOPED_TRACE(c.path);
    ASSERT_TRUE(waitDone(r));
    EXPECT_EQ(r.ok(), c.ok);
    EXPECT_EQ(r.status(), c.status);
    EXPECT_EQ(r.body().size(), c.bodySize);
    if (c.ok) EXPECT_EQ(r.error(), "");
    else EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
  }
  EXPECT_EQ(requests[0]->body(), "hi there");
  EXPECT_EQ(requests[2]->body(), "missing");
}

TEST_F(WebClientTest, TimesOutAndDoesNotHoldUpOtherRequests) {
  WebClient web(q.log);
  auto start = Clock::now();
  auto slow = web.get(server.url("/slow"), 0.3);
  auto fast = web.get(server.url("/hello"), 5);
  ASSERT_TRUE(waitDone(*fast));
  EXPECT_TRUE(fast->ok());
  EXPECT_FALSE(slow->isDone());
  ASSERT_TRUE(waitDone(*slow));
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_GE(elapsed, 0.25);
  EXPECT_LT(elapsed, 1.5);
  EXPECT_FALSE(slow->ok());
  EXPECT_EQ(slow->status(), 0);
  EXPECT_NE(slow->error().find("timed out"), std::string::npos) << slow->error();
}

TEST_F(WebClientTest, ARefusedConnectionFails) {
  // Bound but not listening: connections to this port are refused.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  WebClient web(q.log);
  auto r = web.get("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/", 2);
  ASSERT_TRUE(waitDone(*r));
  ::close(fd);
  EXPECT_FALSE(r->ok());
  EXPECT_EQ(r->status(), 0);
  EXPECT_FALSE(r->error().empty());
}

TEST_F(WebClientTest, OtherSchemesAndOfflineModeFailAtOnceWithoutARequest) {
  WebClient web(q.log);
  for (const std::string& url : {std::string("ftp://127.0.0.1/x"), std::string("file:///etc/passwd"),
                                std::string("not a url"), std::string("")}) {
    auto r = web.get(url, 1);
    EXPECT_TRUE(r->isDone()) << url;
    EXPECT_FALSE(r->ok());
    EXPECT_FALSE(r->error().empty());
  }
  web.setReachable(false);
  auto offline = web.get(server.url("/hello"), 1);
  EXPECT_TRUE(offline->isDone());
  EXPECT_NE(offline->error().find("not reachable"), std::string::npos);
  web.setReachable(true);
  auto online = web.get(server.url("/hello"), 5);
  ASSERT_TRUE(waitDone(*online));
  EXPECT_EQ(server.requests(), 1);
}

TEST_F(WebClientTest, CompletionRunsOnTheNextDrain) {
  WebClient web(q.log, &dispatcher);
  int calls = 0;
  std::string body;
  auto r = web.get(server.url("/hello"), 5, [&](const WebRequest& done) {
    ++calls;
    body = done.body();
  });
  auto refused = web.get("gopher://127.0.0.1/", 5, [&](const WebRequest& done) { calls += done.ok() ? 100 : 10; });
  ASSERT_TRUE(waitDone(*r));
  // Finished requests post their completion after they are done; give it a moment to arrive.
  for (int i = 0; i < 1000 && dispatcher.pending() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(calls, 0);  // nothing runs off the main thread
  EXPECT_EQ(dispatcher.drain(), 2u);
  EXPECT_EQ(calls, 11);
  EXPECT_EQ(body, "hi there");
  EXPECT_THROW(WebClient(q.log).get(server.url("/hello"), 1, [](const WebRequest&) {}), std::invalid_argument);
}

TEST_F(WebClientTest, DestroyingTheClientCancelsWhatIsRunning) {
  std::shared_ptr<WebRequest> r;
  bool called = false;
  auto start = Clock::now();
  {
    WebClient web(q.log, &dispatcher);
    r = web.get(server.url("/slow"), 10, [&](const WebRequest&) { called = true; });
    while (server.requests() == 0 && Clock::now() - start < std::chrono::seconds(5))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 1.0);
  EXPECT_TRUE(r->isDone());
  EXPECT_FALSE(r->ok());
  EXPECT_NE(r->error().find("cancelled"), std::string::npos);
  dispatcher.drain();
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace kv
