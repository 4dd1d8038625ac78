// End to end, exactly once: simulated installations (the game's own
// delivery) and real headless games post through the collector into
// ClickHouse while they are killed at random, the collector is killed and
// started again, and ClickHouse is stopped and started. At the end every
// event whose making finished is stored once, and no event is stored twice.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "tests/collector/collector_fixture.h"

namespace {

using namespace testing_collector;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

pid_t spawn(const std::vector<std::string>& argv, const std::string& log) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(fd, 1);
    dup2(fd, 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

// Waits up to `ms` for the process; kills it (SIGKILL) when `kill` and it is
// still running then. Returns its exit status, or -1 when it was killed.
int finish(pid_t pid, int ms, bool kill) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  int status = 0;
  while (!kill || Clock::now() < end) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!kill && Clock::now() > end) break;
  }
  if (!kill) {
    ::kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return 255;  // did not end in time
  }
  ::kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

long readNumber(const std::string& path) {
  std::ifstream in(path);
  long n = 0;
  in >> n;
  return n;
}

struct Simulated {
  std::string id, dir;
  long total = 0;
  std::vector<long> cut;  // the events a kill came in the middle of
  int runs = 0;
  bool delivered = false;
};

struct RealGame {
  std::string dir;
  int kills = 0;
  bool delivered = false;
};

// Runs the chain child until its queue is delivered; kills the first runs at random.
void drive(Simulated& s, const std::string& url, std::mt19937 rng) {
  const std::string progress = s.dir + "/progress";
  long next = 1;
  for (int run = 0; run < 40 && !s.delivered; ++run) {
    ++s.runs;
    const long count = std::max(0L, s.total - next + 1);
    const pid_t pid = spawn({KORVATH_CHAIN_CHILD, s.dir + "/queue", url, s.id, std::to_string(next),
                             std::to_string(count), progress},
                            s.dir + "/child.log");
    const bool kill = run < 4 && rng() % 10 < 8;
    const int status = finish(pid, kill ? 100 + static_cast<int>(rng() % 700) : 300000, kill);
    if (status == 0) {
      s.delivered = true;
      break;
    }
    const long at = readNumber(progress);
    if (at >= next) {
      s.cut.push_back(at);
      next = at + 1;
    }
  }
}

void playRealGame(RealGame& g, const std::string& url, std::mt19937 rng) {
  for (int run = 0; run < 4; ++run) {
    const pid_t pid = spawn({builtProgram("korvath"), "--headless", "--play", "career:1", "--data-dir", g.dir + "/data",
                             "--analytics-collector", url},
                            g.dir + "/game.log");
    const bool kill = rng() % 2 == 0;
    const int status = finish(pid, kill ? 20 + static_cast<int>(rng() % 150) : 120000, kill);
    if (status == -1) ++g.kills;
  }
  // What the last run left goes out with the game's own delivery.
  for (int run = 0; run < 5 && !g.delivered; ++run) {
    const pid_t pid = spawn({KORVATH_CHAIN_CHILD, g.dir + "/data/analytics-queue", url, "game", "1", "0",
                             g.dir + "/progress"},
                            g.dir + "/drain.log");
    g.delivered = finish(pid, 300000, false) == 0;
  }
}

std::map<std::string, std::uint64_t> countsByEvent(const ClickHouseServer& store, const std::string& where) {
  std::map<std::string, std::uint64_t> out;
  std::istringstream rows(store.query("SELECT event, count() FROM korvath.events FINAL " + where + " GROUP BY event"));
  for (std::string line; std::getline(rows, line);) {
    const auto tab = line.find('\t');
    out[line.substr(0, tab)] = std::stoull(line.substr(tab + 1));
  }
  return out;
}

TEST(Chain, EveryEventIsStoredOnceThroughKillsAndRestarts) {
  SKIP_WITHOUT_CLICKHOUSE();
  ScratchDir scratch("chain");
  const std::string base = scratch.path();
  ClickHouseServer store(base + "/clickhouse");
  store.start();
  const int port = freePort();
  CollectorProcess collector({"--port", std::to_string(port), "--clickhouse", store.url(), "--rate", "50"},
                             base + "/collector.log");
  collector.start();
  const std::string url = collector.url();

  std::mt19937 rng(20270102);
  std::vector<Simulated> simulated(16);
  for (std::size_t i = 0; i < simulated.size(); ++i) {
    simulated[i].id = "sim" + std::to_string(i);
    simulated[i].dir = base + "/" + simulated[i].id;
    simulated[i].total = 600 + static_cast<long>(rng() % 900);
    std::filesystem::create_directories(simulated[i].dir);
  }
  std::vector<RealGame> games(3);
  for (std::size_t i = 0; i < games.size(); ++i) {
    games[i].dir = base + "/game" + std::to_string(i);
    std::filesystem::create_directories(games[i].dir);
  }

  std::atomic<int> playing{static_cast<int>(simulated.size() + games.size())};
  int collectorKills = 0, storeStops = 0;
  // It stops when all have delivered, and at the latest after 15 s (the
  // last installation starts making its events at 8 s).
  const auto chaosEnd = Clock::now() + std::chrono::seconds(15);
  std::thread chaos([&, r = std::mt19937(rng())]() mutable {
    while (playing > 0 && Clock::now() < chaosEnd) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200 + r() % 400));
      if (playing == 0) break;
      switch (r() % 3) {
        case 0:  // the collector dies and comes back
          collector.kill();
          ++collectorKills;
          std::this_thread::sleep_for(std::chrono::milliseconds(r() % 400));
          collector.start();
          break;
        case 1:  // the store dies (SIGKILL) and is started again a while later
          store.kill();
          ++storeStops;
          std::this_thread::sleep_for(std::chrono::milliseconds(200 + r() % 1200));
          store.start();
          break;
        default: {  // both: the store is stopped, and the collector comes back before it
          collector.kill();
          store.stop();
          ++storeStops;
          ++collectorKills;
          std::thread restart([&] { collector.start(); });
          std::this_thread::sleep_for(std::chrono::milliseconds(300 + r() % 600));
          store.start();
          restart.join();
        }
      }
    }
  });

  std::vector<std::thread> players;
  // Installations come one after another over some seconds, as on a network.
  for (std::size_t i = 0; i < simulated.size(); ++i)
    players.emplace_back([&playing, &url, one = &simulated[i], i, r = std::mt19937(rng())] {
      std::this_thread::sleep_for(std::chrono::milliseconds(500 * i));
      drive(*one, url, r);
      --playing;
    });
  for (auto& g : games)
    players.emplace_back([&playing, &url, one = &g, r = std::mt19937(rng())] {
      playRealGame(*one, url, r);
      --playing;
    });
  for (auto& p : players) p.join();
  chaos.join();
  std::size_t made = 0, kills = 0;
  for (const auto& s : simulated) made += static_cast<std::size_t>(s.total), kills += s.cut.size();
  for (const auto& g : games) kills += static_cast<std::size_t>(g.kills);
  std::printf("%zu simulated events, %zu installations killed while making; the collector killed %d times, "
              "the store stopped %d times\n", made, kills, collectorKills, storeStops);
  EXPECT_GE(collectorKills, 2);
  EXPECT_GE(storeStops, 2);
  for (const auto& s : simulated) ASSERT_TRUE(s.delivered) << s.id << " after " << s.runs << " runs";
  for (const auto& g : games) ASSERT_TRUE(g.delivered) << g.dir;

  // No event is stored under two sequence numbers.
  const std::string perEvent =
      "SELECT child, n, count() AS c FROM (SELECT queue, seq, any(param_values[indexOf(param_keys, 'child')]) AS child, "
      "any(param_values[indexOf(param_keys, 'n')]) AS n FROM korvath.events WHERE has(param_keys, 'child') "
      "GROUP BY queue, seq) GROUP BY child, n";
  EXPECT_EQ(store.query(perEvent + " HAVING c > 1"), "");

  // Every event whose making was not cut by a kill is stored.
  std::map<std::string, std::set<long>> stored;
  {
    std::istringstream rows(store.query(perEvent));
    for (std::string line; std::getline(rows, line);) {
      std::istringstream f(line);
      std::string child;
      long n = 0;
      f >> child >> n;
      stored[child].insert(n);
    }
  }
  std::map<std::string, std::uint64_t> expected;
  std::size_t cutAndLost = 0, cuts = 0;
  for (const auto& s : simulated) {
    const std::set<long> cut(s.cut.begin(), s.cut.end());
    cuts += cut.size();
    std::size_t missing = 0;
    for (long n = 1; n <= s.total; ++n) {
      const bool there = stored[s.id].count(n) > 0;
      if (!there && !cut.count(n)) ++missing;
      if (!there && cut.count(n)) ++cutAndLost;
      if (there) ++expected[std::string(analytics::kEventNames[static_cast<std::size_t>(n) % analytics::kEventNames.size()])];
    }
    EXPECT_EQ(missing, 0u) << s.id << " lost events it had made";
  }
  // A kill cuts at most one event: made or not, never half.
  EXPECT_LE(cutAndLost, cuts);

  // The real games: what they wrote to analytics.jsonl, less at most one
  // event a kill cut between the two writes.
  for (const auto& g : games) {
    std::map<std::string, std::uint64_t> made;
    std::ifstream jsonl(g.dir + "/data/analytics.jsonl");
    for (std::string line; std::getline(jsonl, line);) ++made[json::parse(line)["event"].get<std::string>()];
    std::ifstream idFile(g.dir + "/data/analytics-queue/queue-id");
    std::string id;
    idFile >> id;
    ASSERT_FALSE(id.empty());
    const auto got = countsByEvent(store, "WHERE queue = '" + id + "'");
    std::uint64_t short_ = 0;
    for (const auto& [name, n] : made) {
      const std::uint64_t have = got.count(name) ? got.at(name) : 0;
      EXPECT_LE(have, n) << g.dir << " " << name;
      short_ += n - std::min(have, n);
      expected[name] += have;
    }
    for (const auto& [name, n] : got) EXPECT_TRUE(made.count(name)) << g.dir << " stored an event it never made: " << name;
    EXPECT_LE(short_, static_cast<std::uint64_t>(g.kills)) << g.dir;
    EXPECT_GT(made.size(), 0u);
  }

  // count() per event, once the store has merged its repeats, and the report.
  store.query("OPTIMIZE TABLE korvath.events FINAL");
  EXPECT_EQ(countsByEvent(store, ""), expected);
  EXPECT_EQ(store.query("SELECT count() FROM korvath.events"),
            store.query("SELECT uniqExact(queue, seq) FROM korvath.events"));
  httplib::Client client(url);
  auto report = client.Get("/report.json");
  ASSERT_TRUE(report);
  json want = json::object();
  for (const auto& [name, n] : expected) want[name] = n;
  EXPECT_EQ(json::parse(report->body)["events"], want);
}

}  // namespace
