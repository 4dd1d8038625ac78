// The collector in front of a real ClickHouse: what it refuses is never
// stored, a batch sent twice counts once, a store that is down gets 503 and
// the batch is taken once it is back, and one queue cannot crowd out others.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "collector/clickhouse.h"
#include "tests/collector/collector_fixture.h"
#include "tests/collector/population.h"

namespace {

using namespace testing_collector;
using nlohmann::json;

// The name and params go into the text as they are, with no escaping, so params must itself be
// JSON and a name must hold no double quote or backslash. The name with single quotes used further
// down still gives valid JSON, so it is refused as a name and not as a parse error.
std::string eventJson(std::uint64_t seq, const std::string& name = "FB", const std::string& params = "{}") {
  return R"({"seq": )" + std::to_string(seq) + R"(, "t": 1.5, "wall": 1766630400, "event": ")" + name +
         R"(", "params": )" + params + "}";
}
// The events are one string already joined by commas. An empty string gives "events": [], which is
// the case that expects "no events".
std::string batchOf(const std::string& queue, const std::string& events) {
  return R"({"queue": ")" + queue + R"(", "events": [)" + events + "]}";
}

// Without FINAL this counts rows as they lie in the table, repeats included if the engine has not
// merged them, so it suits tests that send each event once. stoull stops at the newline ClickHouse
// puts after the number.
std::uint64_t storedRows(const ClickHouseServer& store, const std::string& db) {
  return std::stoull(store.query("SELECT count() FROM " + db + ".events"));
}

TEST(Store, RefusedBatchesAreAnsweredWithTheirFaultAndNothingIsStored) {
  SKIP_WITHOUT_CLICKHOUSE();
  ClickHouseServer& store = sharedStore();
  collector::ServiceConfig config;
  config.maxBodyBytes = 64 * 1024;
  InProcessCollector c(store.url(), testDatabase(), config);
  struct Case {
    std::string body;
    int status;
    std::string error;
  } cases[] = {
      {"not json", 400, "not JSON"},
      {batchOf("q1", ""), 400, "no events"},
      {batchOf("bad queue!", eventJson(1)), 400, "queue is not"},
      {batchOf("q1", eventJson(1, "no_such_event")), 400, "no event could be stored: event 0: unknown event name"},
      {batchOf("q1", eventJson(1, "FB', 'x'); DROP TABLE events; --")), 400, "unknown event name"},
      {batchOf("q1", std::string(70 * 1024, ' ') + eventJson(1)), 413, "larger than the collector takes"},
  };
  // The error is matched as a part of the answer's text, and a missing "error" becomes an empty
  // string, which fails the match. In the 413 case the 70 KiB of padding is legal JSON whitespace,
  // so size is its one fault against the 64 KiB limit set above.
  for (const Case& k : cases) {
    const Answer a = c.post(k.body);
    EXPECT_EQ(a.status, k.status) << k.body.substr(0, 80);
    EXPECT_NE(a.body.value("error", "").find(k.error), std::string::npos) << a.body.dump();
  }
  // An event here is about 70 bytes, so 501 of them make some 36 KB, well under the 64 KiB limit.
  // The 413 therefore comes from the number of events and not from the body's size.
  std::string many;
  for (int i = 1; i <= 501; ++i) many += (i > 1 ? "," : "") + eventJson(static_cast<std::uint64_t>(i));
  EXPECT_EQ(c.post(batchOf("q1", many)).status, 413);
  // This has to come before the mixed batch, which does store rows.
  EXPECT_EQ(storedRows(store, testDatabase()), 0u);

  // One bad event among good ones: the good ones are stored and
  // acknowledged, the bad one is named and dropped.
  const Answer mixed = c.post(batchOf("q1", eventJson(1) + "," + eventJson(2, "Nope") + "," +
                                                eventJson(3, "LevelEnd", R"({"Level": "2", "WinOrLoose": "Won"})")));
  ASSERT_EQ(mixed.status, 200) << mixed.body.dump();
  EXPECT_EQ(mixed.body["stored"], 2);
  ASSERT_EQ(mixed.body["rejected"].size(), 1u);
  EXPECT_EQ(mixed.body["rejected"][0]["seq"], 2);
  EXPECT_EQ(mixed.body["rejected"][0]["reason"], "unknown event name");
  EXPECT_EQ(storedRows(store, testDatabase()), 2u);
  // ClickHouse arrays count from 1, so param_values[2] is the value of the second parameter,
  // WinOrLoose.
  EXPECT_EQ(store.query("SELECT param_values[2] FROM " + testDatabase() + ".events WHERE seq = 3"), "Won\n");
}

TEST(Store, ABatchSentAgainCountsOnce) {
  SKIP_WITHOUT_CLICKHOUSE();
  ClickHouseServer& store = sharedStore();
  InProcessCollector c(store.url(), testDatabase());
  const std::string quoted = R"({"1.0.0": "it's \"quoted\" \\ ok"})";
  const std::string first = batchOf("q1", eventJson(1) + "," + eventJson(2, "Ads_Analysis", quoted));
  const std::string overlap = batchOf("q1", eventJson(2, "Ads_Analysis", quoted) + "," + eventJson(3));
  for (const std::string& b : {first, first, overlap, first}) ASSERT_EQ(c.post(b).status, 200);
  ASSERT_EQ(c.post(batchOf("q2", eventJson(1))).status, 200);  // the same seq from another installation

  // The q1 posts carry seqs 1,2 then 1,2 then 2,3 then 1,2: eight events, three of them distinct.
  // With seq 1 from q2 that makes four: FB three times (q1 seqs 1 and 3, q2 seq 1) and
  // Ads_Analysis once.
  const json report = c.report();
  EXPECT_EQ(report["events"], json({{"FB", 3}, {"Ads_Analysis", 1}})) << report.dump();
  const std::string db = testDatabase();
  // FINAL merges repeated rows as the query reads them, so the result does not hang on whether a
  // background merge has run yet.
  EXPECT_EQ(store.query("SELECT count() FROM " + db + ".events FINAL"), "4\n");
  EXPECT_EQ(store.query("SELECT param_values[1] FROM " + db + ".events FINAL WHERE seq = 2"),
            std::string(R"(it\'s "quoted" \\ ok)") + "\n");  // as TSV escapes it
}

TEST(Store, AStoreThatIsDownGets503AndTheBatchIsTakenWhenItIsBack) {
  SKIP_WITHOUT_CLICKHOUSE();
  ScratchDir dir("clickhouse-down");
  // This test stops its store, so it runs one of its own in a scratch directory and leaves the
  // shared one alone.
  ClickHouseServer store(dir.path());
  store.start();
  collector::ServiceConfig config;
  config.storeTimeoutSeconds = 3;
  // The collector gets the store's URL once, here. The posts after the restart can pass only if
  // the store comes back at that same address.
  InProcessCollector c(store.url(), testDatabase(), config);
  ASSERT_EQ(c.post(batchOf("q1", eventJson(1))).status, 200);

  store.stop();
  const Answer down = c.post(batchOf("q1", eventJson(2)));
  EXPECT_EQ(down.status, 503);
  EXPECT_NE(down.body.value("error", "").find("store is unavailable"), std::string::npos);
  EXPECT_EQ(c.get("/report.json").status, 503);

  store.start();
  EXPECT_EQ(c.post(batchOf("q1", eventJson(2))).status, 200);
  // One FB was stored before the stop and one after the restart, so a count of 2 also shows that
  // the earlier row survived.
  EXPECT_EQ(c.report()["events"]["FB"], 2);
}

// A store on 127.0.0.1 that answers every request, and on the connection it
// has answered once closes as the next request comes (as a store does with a
// connection left idle for its keep-alive time). Serves `connections` and stops.
class ClosingStore {
 public:
  explicit ClosingStore(int connections) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    // The port in the zeroed address is 0, so the kernel picks a free one and getsockname reads it
    // back into the same struct. Listening starts before the thread does, so a client may connect
    // as soon as the constructor returns; the connection waits in the backlog until it is
    // accepted.
    if (bind(listener_, reinterpret_cast<sockaddr*>(&a), n) != 0 || listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
      throw std::runtime_error("no loopback port");
    port_ = ntohs(a.sin_port);
    timeval wait{10, 0};  // bounded: a test that asks nothing more ends it
    // On a listening socket this timeout applies to accept as well: after 10 s without a
    // connection it fails and the thread returns.
    setsockopt(listener_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    server_ = std::thread([this, connections] {
      for (int i = 0; i < connections; ++i) {
        const int c = accept(listener_, nullptr, nullptr);
        if (c < 0) return;
        timeval t{10, 0};
        setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
        if (readRequest(c)) {
          // Content-Length 2 covers the body "1\n", and keep-alive invites the client to send its
          // next request on the same connection, which is the situation under test.
          const std::string ok = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: keep-alive\r\n\r\n1\n";
          // Counted before it is written: the client may read it and ask
          // for the count before this thread would go on.
          ++answered_;
          if (write(c, ok.data(), ok.size()) == static_cast<ssize_t>(ok.size()))
            readRequest(c);  // the next request on it is not answered
          else
            --answered_;
        }
        // After an answered request this runs once a second one has been read, so a client reusing
        // the connection sees it close where a reply should be. It also runs when the client hangs
        // up or the read times out.
        close(c);
      }
    });
  }
  ~ClosingStore() {
    // The shutdown wakes a thread still blocked in accept, so the join need not wait out the
    // timeout. The descriptor is closed after the join because the thread uses it until then.
    shutdown(listener_, SHUT_RDWR);
    server_.join();
    close(listener_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int answered() const { return answered_; }

 private:
  // A request's head and its body (by its Content-Length).
  static bool readRequest(int c) {
    std::string got;
    char buf[4096];
    // The end stays unknown (npos) until the blank line after the head has arrived, since a
    // request may come in several reads. A peer that closes or stays silent too long makes this
    // return false.
    for (std::size_t end = std::string::npos; end == std::string::npos || got.size() < end;) {
      const ssize_t n = read(c, buf, sizeof buf);
      if (n <= 0) return false;
      got.append(buf, static_cast<std::size_t>(n));
      const auto head = got.find("\r\n\r\n");
      if (head != std::string::npos && end == std::string::npos) {
        const auto at = got.find("Content-Length: ");
        // The 16 is the length of "Content-Length: ", and a match past the head is ignored because
        // it would belong to the body. With the head's end found at 100 and a body of 3 bytes, end
        // is 107; without the header it is 104.
        end = head + 4 + (at != std::string::npos && at < head ? std::stoul(got.substr(at + 16)) : 0);
      }
    }
    return true;
  }

  int listener_ = -1, port_ = 0;
  // Atomic because the server thread changes it while the test's thread reads it.
  std::atomic<int> answered_{0};
  std::thread server_;
};

TEST(Store, ARequestOnAConnectionTheStoreClosesAsIdleGoesOnANewOne) {
  // Three calls need three connections: the first is answered on connection 1, the insert is
  // dropped there and answered on 2, and the last query is dropped on 2 and answered on 3. A
  // request that was not sent again would fail its ok() check.
  ClosingStore store(3);
  collector::Store client(store.url(), "default", 10);
  EXPECT_TRUE(client.query("SELECT 1").ok());
  const collector::StoreAnswer again = client.insertRows("events", "{}\n");
  EXPECT_TRUE(again.ok()) << again.body;
  EXPECT_TRUE(client.query("SELECT 1").ok());
  EXPECT_EQ(store.answered(), 3);
}

TEST(Store, OneQueueSendingTooOftenIsToldToComeBackLater) {
  SKIP_WITHOUT_CLICKHOUSE();
  collector::ServiceConfig config;
  // At 0.01 requests a second a new one is earned every 100 s, so nothing refills during the loop.
  // The burst of 3 lets three of the five posts through and leaves two refused.
  config.requestsPerSecondPerQueue = 0.01;
  config.requestBurstPerQueue = 3;
  InProcessCollector c(sharedStore().url(), testDatabase(), config);
  int ok = 0, later = 0;
  for (int i = 1; i <= 5; ++i) {
    auto r = c.client->Post("/", batchOf("busy", eventJson(static_cast<std::uint64_t>(i))), "application/json");
    ASSERT_TRUE(r);
    if (r->status == 200) ++ok;
    if (r->status == 503) {
      ++later;
      EXPECT_TRUE(r->has_header("Retry-After"));
    }
  }
  EXPECT_EQ(ok, 3);
  EXPECT_EQ(later, 2);
  // The limit is kept per queue, so another name still gets through while "busy" is used up.
  EXPECT_EQ(c.post(batchOf("calm", eventJson(1))).status, 200);
}

// An HTTP GET sent from another loopback address than 127.0.0.1; the status.
int getFrom(const char* source, int port, const std::string& path) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in from{}, to{};
  from.sin_family = to.sin_family = AF_INET;
  inet_pton(AF_INET, source, &from.sin_addr);
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  int status = 0;
  // Binding before connecting fixes the source address the server sees; the source port is left 0
  // for the kernel to choose. A failure at any step leaves the status 0, which matches no expected
  // code.
  if (bind(s, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
      connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    if (write(s, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
      char reply[64] = {};
      // "HTTP/1.1 " is 9 characters, so the status digits sit at 9 to 11. The buffer is zeroed and
      // one byte longer than the read, so atoi finds an end.
      if (read(s, reply, sizeof reply - 1) > 12) status = std::atoi(reply + 9);  // "HTTP/1.1 200"
    }
  }
  close(s);
  return status;
}

TEST(Store, TheReportIsServedToThisMachineOnlyUnlessAllowed) {
  SKIP_WITHOUT_CLICKHOUSE();
  InProcessCollector local(sharedStore().url(), testDatabase());
  const int port = local.service->port();
  EXPECT_EQ(getFrom("127.0.0.1", port, "/report.json"), 200);
  EXPECT_EQ(getFrom("127.0.0.2", port, "/report.json"), 403);
  EXPECT_EQ(getFrom("127.0.0.2", port, "/report"), 403);
  collector::ServiceConfig config;
  config.reportFromAnywhere = true;
  InProcessCollector open(sharedStore().url(), testDatabase(), config);
  EXPECT_EQ(getFrom("127.0.0.2", open.service->port(), "/report.json"), 200);
}

// scripts/run-collector.sh: one line once both take requests, then the
// foreground until SIGTERM, which stops both.
TEST(Store, RunScriptAnnouncesTheCollectorAndStopsBothOnSigterm) {
  SKIP_WITHOUT_CLICKHOUSE();
  ScratchDir scratch("run-collector");
  const std::string data = scratch.path();
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    setenv("KORVATH_BUILD_DIR", KORVATH_BUILD_DIR, 1);
    execlp("bash", "bash", (sourceDir() + "/scripts/run-collector.sh").c_str(), "--data", data.c_str(), nullptr);
    // Reached only if bash could not be started. _exit leaves without running the test program's
    // exit handlers in the forked copy.
    _exit(127);
  }
  // The parent must drop its own write end, or the last fgets would wait forever for an end of
  // file.
  close(out[1]);
  FILE* f = fdopen(out[0], "r");
  char line[256] = {};
  ASSERT_NE(fgets(line, sizeof line, f), nullptr);
  const std::string text = line;
  ASSERT_EQ(text.rfind("collector: http://127.0.0.1:", 0), 0u) << text;
  const std::string url = text.substr(11, text.size() - 12);

  httplib::Client client(url);
  auto r = client.Post("/", batchOf("script", eventJson(1, "Share")), "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  auto report = client.Get("/report.json");
  ASSERT_TRUE(report);
  EXPECT_EQ(json::parse(report->body)["events"]["Share"], 1);

  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // This returns null at end of file, which comes once every process holding the pipe's write end
  // has closed it.
  EXPECT_EQ(fgets(line, sizeof line, f), nullptr) << "a second line: " << line;  // nothing more was printed
  fclose(f);
  // Both are gone: neither the collector nor its store answers.
  EXPECT_FALSE(client.Get("/report.json"));
  std::ifstream xml(data + "/clickhouse/server.xml");
  const std::string config((std::istreambuf_iterator<char>(xml)), {});
  const auto at = config.find("<http_port>");
  ASSERT_NE(at, std::string::npos);
  // The 11 skips "<http_port>" itself, and atoi stops at the closing tag. The port is read from
  // the server's own configuration because the script announces just the collector's.
  httplib::Client storeClient("127.0.0.1", std::atoi(config.c_str() + at + 11));
  EXPECT_FALSE(storeClient.Get("/?query=SELECT%201"));
  std::ifstream log(data + "/collector.log");
  std::string all((std::istreambuf_iterator<char>(log)), {});
  EXPECT_NE(all.find("Collector stopped"), std::string::npos) << all;
}

}  // namespace
