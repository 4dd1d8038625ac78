// The world board over real ClickHouse servers: verified attempts stored
// through the board's store and read back over HTTP as the game reads them.
#include <gtest/gtest.h>

#include <thread>

#include "collector/board_store.h"
#include "collector/digest.h"
#include "engine/services/sha256.h"
#include "game/replay/replay_library.h"
#include "tests/collector/collector_fixture.h"

namespace {

using namespace testing_collector;
using collector::BoardAttempt;
using nlohmann::json;

// Two 16-digit halves make the 32 lowercase hex digits of an installation id: n = 1 gives
// 000000000000feee followed by 000000000181ffdc.
std::string installationOf(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "%016x%016x", 0xfeedu + n, 0xc0ffeeu * (n + 1));
  return text;
}

// A file of every byte value, different for each n.
std::string fileOf(int n) {
  // The decimal n keeps the files apart: the byte pattern below repeats for values of n that are
  // 256 apart, such as 1001 and 1257, and equal files would share one SHA-256 id.
  std::string bytes = "KVRP" + std::to_string(n);
  // 7 shares no factor with 256, so 512 steps pass through each byte value exactly twice, zero
  // bytes and line ends included.
  for (int i = 0; i < 512; ++i) bytes += static_cast<char>((i * 7 + n) & 0xff);
  return bytes;
}

// An attempt together with the bytes its id was hashed from, so a test can compare what the board
// serves with what was sent.
struct Sent {
  BoardAttempt attempt;
  std::string file;
};

// The file number is player * 1000 + take, so take must stay below 1000 and differ between a
// player's attempts, or two of them get the same id. Mode and survival are separate arguments and
// nothing here checks that they agree.
Sent attemptOf(int player, int take, int level, float driven, std::uint64_t uploaded, float health = 0,
               bool survival = false, int mode = collector::kBoardCareer) {
  Sent s;
  s.file = fileOf(player * 1000 + take);
  BoardAttempt& a = s.attempt;
  a.id = kv::sha256Hex(s.file);
  a.installation = installationOf(player);
  // Every third player has no name, and the others have quotes in theirs, which must come through
  // the insert and the JSON answer unchanged.
  a.name = player % 3 == 0 ? "" : "Ace \"" + std::to_string(player) + "\"";
  a.mode = mode;
  a.level = level;
  a.survival = survival;
  a.driven = driven;
  a.clock = driven;
  a.health = health;
  a.stars = 3;
  // 50 steps to a second, with the fraction dropped: 20.25 s gives 1012 steps.
  a.steps = static_cast<std::uint32_t>(driven * 50);
  // Player 5 claims 2027-01-06, while the uploads of boardOfLevels fall on 2027-01-15, so an
  // answer that used the wrong date would show.
  a.recordedAt = 1798761600 + player * 86400;  // 2027-01-01 on
  a.uploaded = uploaded;
  a.version = "1.0.0";
  a.build = "test";
  a.splits = {driven / 3, driven * 2 / 3};
  a.drive = kv::sha256Hex("drive of " + s.file);
  return s;
}

// A board of a few installations on two levels and a survival mission: some
// improved their best, some sent a slower attempt or a file twice.
std::vector<Sent> boardOfLevels() {
  std::vector<Sent> all;
  // Microseconds since 1970. Each new attempt adds 10, so different attempts never share an upload
  // time and a tie has one winner.
  std::uint64_t t = 1'800'000'000'000'000;
  for (int p = 1; p <= 12; ++p) {
    all.push_back(attemptOf(p, 1, 3, 20.0f + p * 0.25f, t += 10));
    // Player 2 goes from 20.5 to 19.25. Player 10 improves to 20.25, which is also player 1's
    // time, so this makes a tie too.
    if (p % 2 == 0) all.push_back(attemptOf(p, 2, 3, 19.0f + p * 0.125f, t += 10));  // a better one
    // A multiple of 4 is even, so back() is the better attempt just added. The copy keeps its id
    // and upload time.
    if (p % 4 == 0) all.push_back(all.back());                                        // sent again
    // Times fall as p grows, so on this level the latest upload ranks first and upload order
    // cannot pass for rank order.
    all.push_back(attemptOf(p, 3, 4, 30.0f - p, t += 10));
    // All twelve drove 40 s, so health and then upload time must separate them; players 1, 6 and
    // 11 even share their health.
    all.push_back(attemptOf(p, 4, 2, 40.0f, t += 10, 0.1f * (p % 5), true, collector::kBoardMega));
  }
  // A tie on time: the earlier upload ranks first.
  all.push_back(attemptOf(13, 1, 3, 20.0f + 5 * 0.25f, t += 10));
  return all;
}

// What the board must show for a level: each installation's best, ranked
// as the game ranks its own bests, ties by the earlier upload.
std::vector<Sent> expectedTop(const std::vector<Sent>& all, int mode, int level) {
  std::map<std::string, Sent> best;
  for (const Sent& s : all) {
    const BoardAttempt& a = s.attempt;
    if (a.mode != mode || a.level != level) continue;
    auto it = best.find(a.installation);
    // A smaller key is a better attempt. The strict comparison keeps the first one seen when keys
    // are equal, so a file sent again replaces nothing.
    if (it == best.end() || a.rankKey() < it->second.attempt.rankKey()) best[a.installation] = s;
  }
  std::vector<Sent> out;
  for (auto& [k, s] : best) out.push_back(s);
  // std::sort does not keep the order of equal elements, so the upload time has to settle ties: on
  // level 3 players 5 and 13 both have 21.25 and take ranks 9 and 10.
  std::sort(out.begin(), out.end(), [](const Sent& x, const Sent& y) {
    if (x.attempt.rankKey() != y.attempt.rankKey()) return x.attempt.rankKey() < y.attempt.rankKey();
    return x.attempt.uploaded < y.attempt.uploaded;
  });
  return out;
}

// Inserts through a BoardStore of its own, not through the upload request, so the made-up files
// need no rerun; the collector only lends its schema call. The assertion at the end leaves this
// function alone: after a failed insert the calling test is marked failed but runs on.
void storeAll(const std::string& storeUrl, InProcessCollector& c, const std::vector<Sent>& all, bool distributed) {
  collector::BoardStoreConfig config;
  config.storeUrl = storeUrl;
  config.database = testDatabase();
  config.distributed = distributed;
  collector::BoardStore store(config, [&c] { return c.service->ensureSchema(); });
  // Many at once, as uploads come: the inserts gather them.
  std::atomic<int> failed{0};
  std::vector<std::thread> senders;
  // Lane k sends attempts k, k + 16, k + 32 and so on. A file sent twice sits at neighbouring
  // indexes, so two lanes may insert it at the same moment; ranks must follow the uploaded field,
  // not the order of arrival.
  for (std::size_t lane = 0; lane < 16; ++lane)
    senders.emplace_back([&, lane] {
      for (std::size_t i = lane; i < all.size(); i += 16)
        if (store.insert(all[i].attempt, all[i].file) != collector::InsertBatcher::Outcome::Stored) ++failed;
    });
  // The lanes use store, all and failed by reference, so they must end before the count is read
  // and the store is destroyed.
  for (auto& t : senders) t.join();
  ASSERT_EQ(failed.load(), 0);
}

void expectBoard(InProcessCollector& c, const std::vector<Sent>& all, int mode, int level, int n) {
  const std::vector<Sent> expected = expectedTop(all, mode, level);
  // Asking as the second in rank makes "mine" true on one row and false on the others. With fewer
  // than two rows, id 99 is used, which has no attempts.
  const std::string me = expected.size() > 1 ? expected[1].attempt.installation : installationOf(99);
  const Answer a = c.get("/board/top?mode=" + std::string(collector::boardModeName(mode)) + "&level=" +
                         std::to_string(level) + "&n=" + std::to_string(n) + "&installation=" + me);
  ASSERT_EQ(a.status, 200) << a.body.dump();
  EXPECT_EQ(a.body["mode"], collector::boardModeName(mode));
  EXPECT_EQ(a.body["level"], level);
  const json& entries = a.body["entries"];
  // Must stop here on a mismatch, since the loop below uses the same index for both lists.
  ASSERT_EQ(entries.size(), std::min<std::size_t>(n, expected.size())) << a.body.dump(1);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const BoardAttempt& want = expected[i].attempt;
    const json& got = entries[i];
    SCOPED_TRACE("level " + std::to_string(level) + " rank " + std::to_string(i + 1));
    EXPECT_EQ(got["rank"], i + 1);
    EXPECT_EQ(got["id"], want.id);
    EXPECT_EQ(got["name"], want.name);
    // Compared exactly as floats: time and health may lose nothing in the store or in the JSON.
    EXPECT_EQ(got["time"].get<float>(), want.driven);
    EXPECT_EQ(got["health"].get<float>(), want.health);
    EXPECT_EQ(got["mine"], want.installation == me);
    // The day the board took it, not the date the file claims.
    char day[16];
    // Microseconds to seconds, then the day in UTC, so the test machine's time zone does not
    // matter.
    const std::time_t taken = static_cast<std::time_t>(want.uploaded / 1000000);
    std::strftime(day, sizeof day, "%Y-%m-%d", std::gmtime(&taken));
    EXPECT_EQ(got["date"], day);
    EXPECT_FALSE(got.contains("installation"));
  }
}

TEST(Board, RanksEachInstallationsBestAsTheGameDoes) {
  SKIP_WITHOUT_CLICKHOUSE();
  InProcessCollector c(sharedStore().url(), testDatabase());
  const std::vector<Sent> all = boardOfLevels();
  storeAll(sharedStore().url(), c, all, false);
  expectBoard(c, all, collector::kBoardCareer, 3, 100);
  // The cut falls inside a tie: players 2, 4, 6 and 8 lead, then 1 and 10 both have 20.25. The
  // earlier upload gives player 1 the fifth row.
  expectBoard(c, all, collector::kBoardCareer, 3, 5);
  expectBoard(c, all, collector::kBoardCareer, 4, 10);
  expectBoard(c, all, collector::kBoardMega, 2, 100);
  // Career has attempts on level 3, so the empty list shows that the mode counts as well as the
  // level.
  EXPECT_EQ(c.get("/board/top?mode=mega&level=3").body["entries"], json::array());

  // The store's own answers: a best, its place, the file's owner.
  collector::BoardStoreConfig config;
  config.storeUrl = sharedStore().url();
  config.database = testDatabase();
  collector::BoardStore store(config, [&c] { return c.service->ensureSchema(); });
  const std::vector<Sent> level3 = expectedTop(all, collector::kBoardCareer, 3);
  for (std::size_t i = 0; i < level3.size(); ++i) {
    const BoardAttempt& a = level3[i].attempt;
    std::optional<collector::BoardBest> best;
    ASSERT_TRUE(store.best(a.mode, a.level, a.installation, best));
    ASSERT_TRUE(best);
    EXPECT_EQ(best->id, a.id);
    int rank = 0;
    // The key alone cannot place tied attempts, so the upload time goes along with it.
    ASSERT_TRUE(store.rankOf(a.mode, a.level, best->rankKey, best->uploaded, rank));
    EXPECT_EQ(rank, static_cast<int>(i) + 1);
    std::optional<std::string> owner;
    ASSERT_TRUE(store.owner(a.id, owner));
    EXPECT_EQ(owner, a.installation);
  }
  std::optional<collector::BoardBest> none;
  // The call returns true with an empty result: finding no attempt is not a failed query.
  ASSERT_TRUE(store.best(collector::kBoardCareer, 3, installationOf(99), none));
  EXPECT_FALSE(none);
}

TEST(Board, ServesEachGhostsBytesByItsId) {
  SKIP_WITHOUT_CLICKHOUSE();
  InProcessCollector c(sharedStore().url(), testDatabase());
  std::vector<Sent> all;
  for (int p = 1; p <= 40; ++p) all.push_back(attemptOf(p, 1, 1 + p % 3, 10.0f + p, 1'800'000'000'000'000 + p));
  storeAll(sharedStore().url(), c, all, false);
  for (const Sent& s : all) {
    auto r = c.client->Get("/board/ghosts/" + s.attempt.id);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/octet-stream");
    // Compared inside EXPECT_TRUE so that a failure prints the id instead of the binary contents.
    EXPECT_TRUE(r->body == s.file) << "the ghost of " << s.attempt.id << " differs";
  }
  const std::string unknown = kv::sha256Hex("not on the board");
  EXPECT_EQ(c.get("/board/ghosts/" + unknown).status, 404);
  // Ids that are not a SHA-256 in lowercase hex name no ghost.
  for (const std::string& bad : {all[0].attempt.id.substr(1), all[0].attempt.id + "0", std::string(64, 'A'),
                                 std::string("../") + all[0].attempt.id.substr(3)})
    EXPECT_EQ(c.get("/board/ghosts/" + bad).status, 404) << bad;
}

TEST(Board, RefusesABadQueryOfTheTop) {
  SKIP_WITHOUT_CLICKHOUSE();
  InProcessCollector c(sharedStore().url(), testDatabase());
  // A plain good query passes first, so the refusals below come from the one thing wrong in each.
  // They put n within 1 to 100, levels within 1 to 65535, and include a quote (%27) after an
  // otherwise good value.
  EXPECT_EQ(c.get("/board/top?mode=career&level=1").status, 200);
  for (const char* bad : {"mode=free&level=1", "level=1", "mode=career", "mode=career&level=0",
                          "mode=career&level=-1", "mode=career&level=1x", "mode=career&level=65536",
                          "mode=career&level=1&n=0", "mode=career&level=1&n=101", "mode=career&level=1&n=",
                          "mode=career&level=1&installation=ABCDEF", "mode=career&level=1%27",
                          "mode=career&level=1&installation=00000000000000000000000000000000%27"}) {
    const Answer a = c.get(std::string("/board/top?") + bad);
    EXPECT_EQ(a.status, 400) << bad;
    EXPECT_TRUE(a.body.contains("error")) << bad;
  }
}

// Two ClickHouse servers as the shards of a cluster, the board's tables
// sharded by level: the same top N as one server.
TEST(Board, TwoShardsGiveTheTopOfOneServer) {
  SKIP_WITHOUT_CLICKHOUSE();
  ScratchDir scratch("board-shards");
  ShardPair shards(scratch.path());
  ClickHouseServer &a = shards.one, &b = shards.two;
  InProcessCollector sharded(a.url(), testDatabase(), shards.config());
  InProcessCollector single(sharedStore().url(), testDatabase());
  // Levels enough to land on both shards.
  std::vector<Sent> all = boardOfLevels();
  for (int level = 5; level <= 12; ++level)
    for (int p = 1; p <= 6; ++p) all.push_back(attemptOf(p, level * 10, level, 50.0f - p * level * 0.5f, 1'900'000'000'000'000 + level * 100 + p));
  // Both boards get the same list with the same upload times, so even ties must come out alike.
  storeAll(a.url(), sharded, all, true);
  storeAll(sharedStore().url(), single, all, false);

  for (const auto& [mode, level] : std::vector<std::pair<const char*, int>>{
           {"career", 3}, {"career", 4}, {"mega", 2}, {"career", 5}, {"career", 8}, {"career", 12}})
    for (const int n : {3, 100}) {
      const std::string q = std::string("/board/top?mode=") + mode + "&level=" + std::to_string(level) +
                            "&n=" + std::to_string(n) + "&installation=" + installationOf(2);
      const Answer fromShards = sharded.get(q);
      ASSERT_EQ(fromShards.status, 200) << fromShards.body.dump();
      EXPECT_FALSE(fromShards.body["entries"].empty());
      // Compares whole bodies, so ranks, dates and the "mine" flags of player 2 must match too,
      // both when the list is cut at 3 and when it is not.
      EXPECT_EQ(fromShards.body, single.get(q).body) << q;
    }
  expectBoard(sharded, all, collector::kBoardCareer, 3, 100);
  // The rows are spread, each level's on one shard only.
  const auto levelsOn = [&](const ClickHouseServer& s) {
    // The _local table holds just the rows kept on the server asked, while the board itself reads
    // across both shards.
    return s.query("SELECT groupUniqArray(level) FROM " + testDatabase() + ".board_attempts_local");
  };
  const std::string onA = levelsOn(a), onB = levelsOn(b);
  EXPECT_NE(onA, "[]\n");
  EXPECT_NE(onB, "[]\n");
  // Counts the rows on the first server whose mode and level also occur on the second, read
  // through its native TCP port. Anything but 0 means a level was split.
  EXPECT_EQ(a.query("SELECT count() FROM " + testDatabase() + ".board_attempts_local WHERE (mode, level) IN " +
                    "(SELECT mode, level FROM remote('127.0.0.1:" + std::to_string(b.tcpPort()) + "', " +
                    testDatabase() + ".board_attempts_local))"),
            "0\n");
  // Any ghost is served whichever shard keeps it.
  for (std::size_t i = 0; i < all.size(); i += 7) {
    auto r = sharded.client->Get("/board/ghosts/" + all[i].attempt.id);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_TRUE(r->body == all[i].file);
  }
}

// The board's order is the game's own order of bests.
TEST(Board, RankKeyOrdersAsTheGamesBests) {
  struct Case {
    bool survival;
    float healthA, drivenA, healthB, drivenB;
  };
  // Among the pairs are an exact tie, times 0.02 s apart near an hour, and negative and minus-zero
  // health; -0.0f equals 0 as a float though its bits differ, and the integer key has to agree.
  const Case cases[] = {
      {false, 0, 12.5f, 0, 12.75f},       {false, 0.9f, 30, 0.1f, 20},       {false, 0, 0, 0, 0.001f},
      {false, 0, 12.345f, 0, 12.345f},    {true, 0.5f, 30, 0.25f, 20},      {true, 0.5f, 20, 0.5f, 30},
      {true, 0, 20, -0.0f, 10},           {true, -1, 10, 0.0f, 40},          {true, 0.75f, 1e-6f, 0.75f, 3600},
      {false, 0, 3599.98f, 0, 3599.96f},  {true, 1e-3f, 100, 2e-3f, 100},
  };
  for (const Case& c : cases) {
    replay::ReplayHeader a, b;
    a.outcome = b.outcome = replay::Outcome::Won;
    a.survival = b.survival = c.survival;
    a.health = c.healthA, a.driven = c.drivenA;
    b.health = c.healthB, b.driven = c.drivenB;
    const std::uint64_t ka = collector::rankKey(c.survival, a.health, a.driven);
    const std::uint64_t kb = collector::rankKey(c.survival, b.health, b.driven);
    // Checked in both directions: for a tie neither side may be better, which one comparison could
    // not tell from a plain loss.
    EXPECT_EQ(ka < kb, replay::better(a, b)) << c.survival << " " << c.healthA << "/" << c.drivenA;
    EXPECT_EQ(kb < ka, replay::better(b, a)) << c.survival << " " << c.healthB << "/" << c.drivenB;
  }
}

}  // namespace
