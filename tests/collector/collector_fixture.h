#pragma once
// A collector in the test's own process over a ClickHouse server, and the
// server the tests of one run share (started on first use).
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "collector/service.h"
#include "engine/core/log.h"
#include "game/analytics/event_catalogue.h"
#include "tests/collector/store_process.h"

namespace testing_collector {

#define SKIP_WITHOUT_CLICKHOUSE()                                                         \
  if (!haveClickHouse()) GTEST_SKIP() << "clickhouse-server is not installed "          \
                                         "(scripts/install-deps.sh installs it)"

inline ClickHouseServer& sharedStore() {
  // Made before the server, so removed after it has stopped.
  static ScratchDir dir("clickhouse");
  static ClickHouseServer server(dir.path());
  server.start();
  return server;
}

inline collector::EventNames gameEventNames() {
  return collector::EventNames(analytics::kEventNames.begin(), analytics::kEventNames.end());
}

struct Answer {
  int status = 0;  // 0: no answer
  nlohmann::json body;
};

class InProcessCollector {
 public:
  // A fresh database of this name on `store`.
  // Uploads to the board are rerun by `reruns` when given.
  InProcessCollector(const std::string& storeUrl, const std::string& database,
                     collector::ServiceConfig config = {}, collector::RerunPool* reruns = nullptr) {
    log.setStderr(false);
    config.storeUrl = storeUrl;
    config.layout.database = database;
    config.sqlDir = sourceDir() + "/collector";
    service = std::make_unique<collector::Service>(log, config, gameEventNames(), reruns);
    if (!service->start()) throw std::runtime_error("the collector cannot listen");
    if (!service->ensureSchema()) throw std::runtime_error("the store does not take the schema");
    client = std::make_unique<httplib::Client>("127.0.0.1", service->port());
    client->set_read_timeout(std::chrono::seconds(30));
  }
  Answer post(const std::string& body) {
    auto r = client->Post("/", body, "application/json");
    if (!r) return {};
    Answer a{r->status, nlohmann::json::parse(r->body, nullptr, false)};
    return a;
  }
  Answer get(const std::string& path) {
    auto r = client->Get(path);
    if (!r) return {};
    return {r->status, nlohmann::json::parse(r->body, nullptr, false)};
  }
  nlohmann::json report() {
    Answer a = get("/report.json");
    EXPECT_EQ(a.status, 200) << a.body.dump();
    return a.body;
  }

  kv::Log log;
  std::unique_ptr<collector::Service> service;
  std::unique_ptr<httplib::Client> client;
};

// A database name of its own for each test.
inline std::string testDatabase() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string("t_") + info->test_suite_name() + "_" + info->name();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// Two ClickHouse servers as the two shards of the cluster "pair", started
// side by side, and a collector's configuration for them.
struct ShardPair {
  explicit ShardPair(const std::string& dir) : one(dir + "/one"), two(dir + "/two") {
    const std::string cluster = "<pair>" + shardXml(one.tcpPort()) + shardXml(two.tcpPort()) + "</pair>";
    one.setRemoteServers(cluster);
    two.setRemoteServers(cluster);
    std::thread startTwo([this] { two.start(); });
    one.start();
    startTwo.join();
  }
  collector::ServiceConfig config() const {
    collector::ServiceConfig c;
    c.layout.cluster = "pair";
    c.shardUrls = {one.url(), two.url()};
    return c;
  }
  ClickHouseServer one, two;
};

}  // namespace testing_collector
