// The designers' report over a seeded population: its figures against what
// the population did, the same figures from two shards, and the page as a
// browser shows it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <thread>

#include "tests/collector/collector_fixture.h"
#include "tests/collector/population.h"

namespace {

using namespace testing_collector;
using nlohmann::json;

// Lane k sends installations k, k + 8, k + 16 and so on; of 120, lane 3 sends 3, 11, up to 115. An
// installation stays within one thread, so its batches go out in seq order.
void postAll(InProcessCollector& c, const Population& pop) {
  // Several installations at once, as on a real network.
  std::vector<std::thread> senders;
  // The lanes only count failures, a missing answer as well as a status other than 200; the check
  // comes after the join. ASSERT_EQ returns from postAll alone, so the calling test still runs on,
  // already marked as failed.
  std::atomic<int> failures{0};
  const std::size_t lanes = 8;
  for (std::size_t lane = 0; lane < lanes; ++lane)
    senders.emplace_back([&, lane] {
      httplib::Client client("127.0.0.1", c.service->port());
      client.set_read_timeout(std::chrono::seconds(30));
      for (std::size_t i = lane; i < pop.installations.size(); i += lanes)
        for (const std::string& b : pop.installations[i].batches()) {
          auto r = client.Post("/", b, "application/json");
          if (!r || r->status != 200) ++failures;
        }
    });
  for (auto& t : senders) t.join();
  ASSERT_EQ(failures.load(), 0);
}

// Made once and shared by the tests of this program. It is const, so batches() gives the same
// bodies each time and a batch sent again is a true repeat.
const Population& population() {
  static const Population pop = makePopulation(120, 2027);
  return pop;
}

TEST(Report, FiguresMatchWhatThePopulationDid) {
  SKIP_WITHOUT_CLICKHOUSE();
  // The server is shared between tests; the database named after the test keeps their rows apart.
  InProcessCollector c(sharedStore().url(), testDatabase());
  postAll(c, population());
  // Some installations send their last batch again (the answer was lost).
  for (std::size_t i = 0; i < population().installations.size(); i += 7)
    ASSERT_EQ(c.post(population().installations[i].batches().back()).status, 200);
  // The truth counts the repeated events once, so the figures agree only if a second copy of a
  // batch adds nothing.
  const json report = c.report();
  EXPECT_EQ(compareReport(report, population().truth), "") << report.dump(1);
}

// Two ClickHouse servers as the two shards of a cluster, behind a
// Distributed table sharded by queue: the report says what one server says.
TEST(Report, TwoShardsGiveTheFiguresOfOneServer) {
  SKIP_WITHOUT_CLICKHOUSE();
  ScratchDir scratch("shards");
  ShardPair shards(scratch.path());
  ClickHouseServer &a = shards.one, &b = shards.two;
  // The queries below name this database, so it is fixed; the two servers belong to this test
  // alone.
  InProcessCollector sharded(a.url(), "sharded", shards.config());
  InProcessCollector single(sharedStore().url(), testDatabase());
  postAll(sharded, population());
  postAll(single, population());
  for (std::size_t i = 0; i < population().installations.size(); i += 5)
    ASSERT_EQ(sharded.post(population().installations[i].batches().front()).status, 200);

  const json fromShards = sharded.report();
  // Only the sharded collector got the repeated batches, so equality also shows that they left no
  // trace. The whole JSON is compared, including parts compareReport does not read.
  EXPECT_EQ(fromShards, single.report());
  EXPECT_EQ(compareReport(fromShards, population().truth), "");
  // The rows are spread, each installation's on one shard only.
  const auto rowsOn = [](const ClickHouseServer& s) {
    // Reads this server's own table, not the Distributed one. FINAL merges repeats while reading,
    // so the batches sent twice do not raise the count.
    return std::stoull(s.query("SELECT count() FROM sharded.events_local FINAL"));
  };
  // An even spread would give each shard about half; a quarter leaves room for installations of
  // unequal length.
  EXPECT_GT(rowsOn(a), population().eventCount() / 4);
  EXPECT_GT(rowsOn(b), population().eventCount() / 4);
  EXPECT_EQ(rowsOn(a) + rowsOn(b), population().eventCount());
  // The sum above would also hold if one queue's events were split between the shards. This counts
  // the rows on the first shard whose queue also occurs on the second, read over its TCP port, and
  // there must be none.
  EXPECT_EQ(a.query("SELECT count() FROM sharded.events_local WHERE queue IN "
                    "(SELECT DISTINCT queue FROM remote('127.0.0.1:" + std::to_string(b.tcpPort()) +
                    "', sharded.events_local))"),
            "0\n");
  // Any node answers for the whole cluster.
  EXPECT_EQ(b.query("SELECT uniqExact(queue, seq) FROM sharded.events"), std::to_string(population().eventCount()) + "\n");
}

// Runs a program to its end and returns what it wrote to stdout; stderr is dropped. Output goes
// through a file, so the child cannot block on a full pipe while the parent waits. The exit status
// is not passed on: a failed start shows as empty output. argv must name a program.
std::string run(const std::vector<std::string>& argv, const std::string& outFile) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (!freopen(outFile.c_str(), "w", stdout)) _exit(126);
    if (!freopen("/dev/null", "w", stderr)) _exit(126);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp fails. _exit ends the child without flushing buffers or running
    // exit handlers copied from the test process.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  std::FILE* f = std::fopen(outFile.c_str(), "r");
  std::string out;
  if (f) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

bool haveChromium() { return access("/usr/bin/chromium", X_OK) == 0; }

// The common start of a command line; the caller appends what to do and the page's address.
std::vector<std::string> chromium(const std::string& profile) {
  return {"chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-extensions",
          "--disable-background-networking", "--disable-component-update", "--user-data-dir=" + profile};
}

// The numbers of a figure's table on the page: cell texts, row by row.
std::vector<std::vector<std::string>> tableOf(const std::string& dom, const std::string& figure) {
  std::vector<std::vector<std::string>> rows;
  // Matches the opening tag letter for letter, so a change to its attributes in the page gives an
  // empty table here.
  const auto at = dom.find("<table data-figure=\"" + figure + "\">");
  if (at == std::string::npos) return rows;
  const std::string table = dom.substr(at, dom.find("</table>", at) - at);
  // The lazy matches end at the nearest closing tag, keeping rows and cells apart. A dot does not
  // match a line break, so a row must stand on one line.
  const std::regex row("<tr>(.*?)</tr>"), cell("<td[^>]*>(.*?)</td>");
  for (auto r = std::sregex_iterator(table.begin(), table.end(), row); r != std::sregex_iterator(); ++r) {
    const std::string inner = (*r)[1];
    std::vector<std::string> cells;
    for (auto c = std::sregex_iterator(inner.begin(), inner.end(), cell); c != std::sregex_iterator(); ++c)
      cells.push_back((*c)[1]);
    // A row without td cells, such as a heading row of th cells, is left out.
    if (!cells.empty()) rows.push_back(cells);
  }
  return rows;
}

TEST(Report, ABrowserShowsThePopulationsFigures) {
  SKIP_WITHOUT_CLICKHOUSE();
  if (!haveChromium()) GTEST_SKIP() << "chromium is not installed (scripts/install-deps.sh installs it)";
  InProcessCollector c(sharedStore().url(), testDatabase());
  postAll(c, population());
  const std::string url = "http://127.0.0.1:" + std::to_string(c.service->port()) + "/report";
  ScratchDir scratch("chromium");
  const std::string work = scratch.path();

  const std::string shot = std::string(KORVATH_BUILD_DIR) + "/collector-report.png";
  // The picture lies in the build directory and outlasts the test, so an old one must go first or
  // the size check could pass on it.
  std::filesystem::remove(shot);
  auto args = chromium(work + "/profile-shot");
  args.insert(args.end(), {"--window-size=1280,3200", "--screenshot=" + shot, url});
  run(args, work + "/shot.txt");
  EXPECT_GT(std::filesystem::exists(shot) ? std::filesystem::file_size(shot) : 0, 20000u) << shot;

  args = chromium(work + "/profile-dom");
  args.insert(args.end(), {"--dump-dom", url});
  const std::string dom = run(args, work + "/dom.html");
  ASSERT_NE(dom.find("Level funnel per mode"), std::string::npos) << dom.substr(0, 400);
  // With no script element, the tables and charts must already be in the HTML the collector sends.
  EXPECT_EQ(dom.find("<script"), std::string::npos);

  const Truth& truth = population().truth;
  std::map<std::string, std::uint64_t> shown;
  for (const auto& row : tableOf(dom, "events")) shown[row.at(0)] = std::stoull(row.at(1));
  // Comparing whole maps catches missing and extra names as well as wrong counts.
  EXPECT_EQ(shown, truth.events);
  std::size_t funnelRows = 0;
  for (const auto& row : tableOf(dom, "level_funnel")) {
    // at() throws on a mode and level nobody played, which fails the test; the row count after the
    // loop catches rows the page lacks.
    const auto& [started, finished, failed] = truth.funnel.at({row.at(0), std::stoi(row.at(1))});
    EXPECT_EQ(std::stoull(row.at(2)), started.size()) << row.at(0) << " " << row.at(1);
    EXPECT_EQ(std::stoull(row.at(3)), finished.size());
    EXPECT_EQ(std::stoull(row.at(4)), failed.size());
    ++funnelRows;
  }
  EXPECT_EQ(funnelRows, truth.funnel.size());
  std::map<std::string, std::uint64_t> attempts;
  for (const auto& row : tableOf(dom, "revive")) attempts[row.at(0)] = std::stoull(row.at(1));
  EXPECT_EQ(attempts, truth.attempts);
  // Every figure has its chart.
  std::size_t charts = 0;
  for (auto at = dom.find("<svg"); at != std::string::npos; at = dom.find("<svg", at + 1)) ++charts;
  EXPECT_GE(charts, 8u);  // events, three modes of the funnel, revives, ads, promotion, return
}

}  // namespace
