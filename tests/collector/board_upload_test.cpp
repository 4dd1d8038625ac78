// Uploads to the world board: attempts the built game drove headless are
// rerun by the pool's workers (the game itself) and go on the board with the
// time the rerun computed; forged, damaged and foreign files are refused
// with their reason and never stored; the limits defer with Retry-After.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <sstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "collector/limited_process.h"
#include "collector/rerun_pool.h"
#include "engine/services/sha256.h"
#include "engine/services/world_board.h"
#include "game/replay/replay_file.h"
#include "tests/collector/collector_fixture.h"

namespace {

using namespace testing_collector;
using nlohmann::json;

// An attempt on career level 1 with this vehicle, recorded by the built
// game once per run (vehicle 1 drives it faster than vehicle 2).
const std::string& recorded(int vehicle) {
  // A std::map leaves its elements in place when others are added, so the references handed out
  // stay good while more vehicles are recorded.
  static std::map<int, std::string> files;
  static std::mutex mutex;
  // Held during the whole drive, so two callers cannot record the same vehicle twice; a caller
  // asking for another vehicle waits as well.
  std::lock_guard lock(mutex);
  auto it = files.find(vehicle);
  if (it != files.end()) return it->second;
  ScratchDir dir("board-record");
  const std::string file = dir.path() + "/attempt.kvr";
  collector::ProcessLimits limits;
  limits.wallSeconds = 120;
  // The game gets a short environment and a data folder inside the scratch folder, so the
  // recording does not depend on the settings of whoever runs the tests.
  const auto run = collector::runLimited({builtProgram("korvath"), "--headless", "--log-level", "error", "--play",
                                          "career:1", "--vehicle", std::to_string(vehicle), "--unlock", "--record",
                                          file, "--data-dir", dir.path() + "/data"},
                                         {"PATH=/usr/bin:/bin", "TMPDIR=" + dir.path(), "HOME=" + dir.path()},
                                         dir.path(), limits);
  // A run that was stopped at a limit or exited with an error throws before anything is put in the
  // map, so a later call tries again.
  if (run.end != collector::ProcessRun::End::Exited || run.exitCode != 0)
    throw std::runtime_error("the attempt did not play: " + run.errorTail);
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  // The bytes are kept in memory, so nothing needs the scratch folder after this call.
  return files[vehicle] = s.str();
}

// Throws on a file that does not decode, so a broken recording ends the test with the decoder's
// reason instead of comparing default header values.
replay::Replay decoded(const std::string& bytes) {
  replay::Replay r;
  std::string error;
  if (!replay::decode(bytes, r, error)) throw std::runtime_error("the attempt does not read: " + error);
  return r;
}

const std::string kAce = "0123456789abcdef0123456789abcdef";
const std::string kBee = "fedcba9876543210fedcba9876543210";

// A collector in this process with a pool of workers running the built game.
struct Board {
  // The order of these members matters: they are destroyed from last to first, so the collector,
  // which holds a plain pointer to the pool, goes before the pool, and the pool before its work
  // folder and log.
  kv::Log poolLog;
  ScratchDir work{"board-reruns"};
  std::unique_ptr<collector::RerunPool> pool;
  std::unique_ptr<InProcessCollector> collector;

  explicit Board(const std::string& storeUrl, collector::ServiceConfig config = {},
                 collector::RerunConfig reruns = {}) {
    poolLog.setStderr(false);
    // A test may name another program to run as the game, as the busy-pool test does with a slow
    // script. The work folder is always this board's own.
    if (reruns.game.empty()) reruns.game = builtProgram("korvath");
    reruns.workDir = work.path() + "/reruns";
    pool = std::make_unique<collector::RerunPool>(poolLog, reruns);
    collector = std::make_unique<InProcessCollector>(storeUrl, testDatabase(), config, pool.get());
  }
  struct Reply {
    int status = 0;
    json body;
    std::string retryAfter;
  };
  Reply upload(const std::string& installation, const std::string& name, const std::string& file) {
    // Each call has its own client, so tests can upload from several threads at once. The long
    // read timeout is needed because the answer comes after the rerun.
    httplib::Client client("127.0.0.1", collector->service->port());
    client.set_read_timeout(std::chrono::seconds(120));
    httplib::Params params{{"installation", installation}};
    // An empty name leaves the parameter out altogether, which is how an unnamed player uploads.
    if (!name.empty()) params.emplace("name", name);
    auto r = client.Post(httplib::append_query_params("/board/attempts", params), file, "application/octet-stream");
    // No answer at all gives status 0, which matches none of the expected codes. A body that is
    // not JSON becomes a discarded value instead of an exception.
    if (!r) return {};
    return {r->status, json::parse(r->body, nullptr, false), r->get_header_value("Retry-After")};
  }
  // Sends a request's head alone and reads the answer (bounded by a timeout).
  std::string requestHead(const std::string& head) {
    // Uses a bare socket because the HTTP client would send the body as well, and the point is to
    // be answered without one.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    timeval timeout{10, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(collector->service->port()));
    std::string got;
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        send(s, head.data(), head.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(head.size())) {
      char buf[4096];
      // The answer is whole when the blank line and then Content-Length more bytes have arrived;
      // 16 is the length of "Content-Length: ". Waiting for the blank line first means the number
      // cannot be cut in half.
      auto complete = [&got] {
        const auto end = got.find("\r\n\r\n");
        const auto length = got.find("Content-Length: ");
        return end != std::string::npos && length != std::string::npos &&
               got.size() >= end + 4 + std::stoul(got.substr(length + 16));
      };
      // Checks for a whole answer before each read, so it need not wait for the server to close
      // the connection. A close, an error or 10 s of silence ends the loop too, and what came so
      // far is returned.
      for (ssize_t n; !complete() && (n = recv(s, buf, sizeof buf, 0)) > 0;)
        got.append(buf, static_cast<std::size_t>(n));
    }
    close(s);
    return got;
  }
  json top(const std::string& installation = "") {
    const Answer a = collector->get("/board/top?mode=career&level=1" +
                                    (installation.empty() ? "" : "&installation=" + installation));
    EXPECT_EQ(a.status, 200) << a.body.dump();
    return a.body["entries"];
  }
  // Counts in the shared store, so it says nothing about a Board built on another server. The text
  // after the table name goes into the query as it is, which lets a caller add FINAL.
  std::string rows(const char* table) {
    return sharedStore().query("SELECT count() FROM " + testDatabase() + "." + table);
  }
};

float timeOf(const std::string& file) { return decoded(file).header.driven; }

TEST(BoardUpload, AHeadlessAttemptGoesOnTheBoardWithItsTimeAndOnlyABetterOneReplacesIt) {
  SKIP_WITHOUT_CLICKHOUSE();
  const std::string &fast = recorded(1), &slow = recorded(2), &other = recorded(3);
  // The ranks expected below rest on this order of the three recordings; if the game's driving
  // changes it, the test stops here.
  ASSERT_LT(timeOf(fast), timeOf(other));
  ASSERT_LT(timeOf(other), timeOf(slow));
  Board b(sharedStore().url());

  auto first = b.upload(kAce, "Ace", slow);
  ASSERT_EQ(first.status, 200) << first.body.dump();
  // The time is copied from the answer itself, so this line checks the other fields and that there
  // are no extra ones; the time is compared as a float just after.
  EXPECT_EQ(first.body, (json{{"accepted", true}, {"id", kv::sha256Hex(slow)}, {"mode", "career"}, {"level", 1},
                              {"time", first.body["time"]}, {"rank", 1}, {"best", true}}));
  EXPECT_EQ(first.body["time"].get<float>(), timeOf(slow));

  // A faster attempt takes the best's place; a slower one is accepted and
  // leaves it; the same file sent again changes nothing.
  const struct Step {
    const char* what;
    std::string file;
    bool best;
  } steps[] = {{"faster", fast, true}, {"slower", slow, false}, {"sent again", fast, true}};
  // The rank is 1 at each step, even for the slower file, because an installation holds one place
  // however many attempts it sends.
  for (const Step& s : steps) {
    const auto r = b.upload(kAce, "Ace", s.file);
    ASSERT_EQ(r.status, 200) << s.what << ": " << r.body.dump();
    EXPECT_EQ(r.body["best"], s.best) << s.what;
    EXPECT_EQ(r.body["rank"], 1) << s.what;
    EXPECT_EQ(r.body["time"].get<float>(), timeOf(s.file)) << s.what;
    EXPECT_EQ(r.body["id"], kv::sha256Hex(s.file)) << s.what;
  }

  // Another player: their own drive ranks second; a copy of a drive on the
  // board (anyone can download one) is not theirs, as it is or given another
  // date (another file, the same drive).
  replay::Replay redated = decoded(fast);
  // Encoding with a new date changes the file's SHA-256, so its id is new to the board; it has to
  // be recognised by the drive inside it.
  redated.header.recordedAt = 86400;
  // The slow file is no longer Ace's best by now, yet it must still be refused from someone else.
  for (const std::string& copied : {slow, replay::encode(redated)}) {
    const auto copy = b.upload(kBee, "", copied);
    EXPECT_EQ(copy.status, 422) << copy.body.dump();
    EXPECT_EQ(copy.body["error"], "this drive is on the board already, sent by another player");
  }
  const auto second = b.upload(kBee, "", other);
  ASSERT_EQ(second.status, 200) << second.body.dump();
  EXPECT_EQ(second.body["rank"], 2);

  const json top = b.top(kBee);
  // Three different files were accepted, but Ace's two share one row.
  ASSERT_EQ(top.size(), 2u) << top.dump();
  EXPECT_EQ(top[0]["name"], "Ace");
  EXPECT_EQ(top[0]["time"].get<float>(), timeOf(fast));
  EXPECT_EQ(top[0]["id"], kv::sha256Hex(fast));
  EXPECT_EQ(top[0]["mine"], false);
  EXPECT_EQ(top[0]["health"].get<float>(), decoded(fast).header.health);
  EXPECT_EQ(top[1]["name"], "");
  EXPECT_EQ(top[1]["time"].get<float>(), timeOf(other));
  EXPECT_EQ(top[1]["mine"], true);
  // The day the board verified it (a file's own date is not checked by a rerun).
  char date[16];
  const std::time_t t = std::time(nullptr);
  std::strftime(date, sizeof date, "%Y-%m-%d", std::gmtime(&t));
  EXPECT_EQ(top[0]["date"], date);

  // The ghost served is the file that was driven, bit for bit.
  auto ghost = b.collector->client->Get("/board/ghosts/" + top[0]["id"].get<std::string>());
  ASSERT_TRUE(ghost);
  EXPECT_EQ(ghost->status, 200);
  EXPECT_TRUE(ghost->body == fast);
  // Only the attempts that improved a best were kept.
  EXPECT_EQ(b.rows("board_attempts FINAL"), "3\n");
  EXPECT_EQ(b.rows("board_ghosts FINAL"), "3\n");
}

TEST(BoardUpload, RefusedFilesGetTheirReasonAndNeverReachTheBoard) {
  SKIP_WITHOUT_CLICKHOUSE();
  const std::string& real = recorded(1);
  const replay::Replay attempt = decoded(real);
  // Works on a copy of the decoded attempt, so each case has its own single change. The new
  // checksum lets the file decode, and the refusal has to come from a later check.
  auto edited = [&](const std::function<void(replay::Replay&)>& edit) {
    replay::Replay r = attempt;
    edit(r);
    return replay::encode(r);  // with its checksum made anew
  };
  const struct Case {
    const char* file;
    std::string bytes;
    int status;
    const char* reason;
  } cases[] = {
      {"a forged clock", edited([](auto& r) { r.header.clock -= 0.5f; }), 422, "the clock ended at"},
      {"a forged time driven", edited([](auto& r) { r.header.driven -= 0.5f; }), 422, "the time driven was"},
      {"a changed input", edited([](auto& r) {
         // Turns the steering hard over in the first stretch of more than 20 steps with throttle
         // on, where it is bound to move the vehicle, and leaves the rest of the inputs alone.
         for (auto& run : r.inputs)
           if (run.input.throttle > 0 && run.steps > 20) {
             run.input.steer = 32767;
             break;
           }
       }),
       422, "the rerun differed from the recording"},
      {"a pose edited, its CRC recomputed", edited([](auto& r) { r.poses[r.poses.size() / 2].position.y += 0.25f; }),
       422, "the pose sample at step"},
      {"another version", edited([](auto& r) { r.header.gameVersion = "0.9.0"; }), 422,
       "recorded by version 0.9.0, which this board cannot rerun"},
      {"a truncated file", real.substr(0, real.size() - 7), 422, "damaged or cut short"},
      {"an empty body", "", 422, ""},
  };
  // All seven cases come at once from one installation and one address, so the bursts are raised;
  // otherwise some might get 503 in place of their own reason.
  collector::ServiceConfig config;
  config.board.uploadBurstPerInstallation = 100;
  config.board.uploadBurstPerAddress = 100;
  collector::RerunConfig reruns;
  reruns.workers = 4;
  Board b(sharedStore().url(), config, reruns);
  std::vector<std::future<Board::Reply>> replies;
  for (const Case& c : cases)
    replies.push_back(std::async(std::launch::async, [&b, &c] { return b.upload(kAce, "Ace", c.bytes); }));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Board::Reply r = replies[i].get();
    EXPECT_EQ(r.status, cases[i].status) << cases[i].file << ": " << r.body.dump();
    // The reason is looked for inside the message, so the numbers in it may vary. The empty body
    // has an empty reason, which is found in any text: for it the status alone counts.
    EXPECT_NE(r.body.value("error", "").find(cases[i].reason), std::string::npos)
        << cases[i].file << ": " << r.body.dump();
  }
  // An over-long file is refused on its length, before a byte of it is
  // sent: to a client that waits for "100 Continue" and to one that does not.
  for (const bool expect : {true, false}) {
    const std::string answer = b.requestHead(
        "POST /board/attempts?installation=" + kAce + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Type: application/octet-stream\r\nContent-Length: " + std::to_string(replay::kMaxFileBytes + 1) +
        "\r\n" + (expect ? "Expect: 100-continue\r\n" : "") + "\r\n");
    // These must be the very first bytes, so an interim "100 Continue" before the refusal would
    // fail the test.
    EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 413") << answer;
    EXPECT_NE(answer.find("the file is larger than a replay file can be"), std::string::npos) << answer;
  }
  EXPECT_EQ(b.top(), json::array());
  // Counted without FINAL, so even a row that a later merge would drop would show.
  EXPECT_EQ(b.rows("board_attempts"), "0\n");
  EXPECT_EQ(b.rows("board_ghosts"), "0\n");
  // The board still takes the real one.
  EXPECT_EQ(b.upload(kAce, "Ace", real).status, 200);
}

TEST(BoardUpload, ABadInstallationOrNameIsRefused) {
  SKIP_WITHOUT_CLICKHOUSE();
  Board b(sharedStore().url());
  const std::string& real = recorded(1);
  const struct Case {
    std::string installation, name;
  } cases[] = {
      {"", "Ace"},
      {kAce.substr(1), "Ace"},
      {kAce + "0", "Ace"},
      {"0123456789ABCDEF0123456789ABCDEF", "Ace"},
      {"0123456789abcdef0123456789abcdeg", "Ace"},
      {kAce, "A"},
      {kAce, "Seventeen chars!!"},
      {kAce, "abcdefghijklmnopq"},
      {kAce, " Ace"},
      {kAce, "Ace "},
      {kAce, "<b>Ace</b>"},
      {kAce, "Ace\"; DROP"},
      {kAce, "A\nce"},
      {kAce, "\xc3\x89lodie"},
  };
  // The file is a good one, so the 400 comes from the installation or the name. The ids are
  // missing, one digit short, one too long, in capitals, or contain a letter that is not hex.
  for (const Case& c : cases) {
    const auto r = b.upload(c.installation, c.name, real);
    EXPECT_EQ(r.status, 400) << "'" << c.installation << "' '" << c.name << "'";
    EXPECT_TRUE(r.body.contains("error"));
  }
  EXPECT_EQ(b.rows("board_attempts"), "0\n");
  // These mark the edges of what is allowed: "Zz" has 2 characters and "Sixteen chars ok" has 16,
  // while 1 and 17 were refused above.
  for (const char* name : {"Ace", "A.b-c_d 9", "Sixteen chars ok", "Zz"})
    EXPECT_FALSE(kv::playerNameProblem(name)) << name;
}

TEST(BoardUpload, LimitsAndABusyPoolOrStoreAnswer503WithRetryAfter) {
  SKIP_WITHOUT_CLICKHOUSE();
  const std::string junk = "GIF89a";  // refused by its rerun: quick
  {
    collector::ServiceConfig config;
    // 0.01 a second is one upload in 100 s, which is the Retry-After expected below, and slow
    // enough that nothing is regained during the test.
    config.board.uploadsPerSecondPerInstallation = 0.01;
    config.board.uploadBurstPerInstallation = 2;
    config.board.uploadsPerSecondPerAddress = 0.01;
    config.board.uploadBurstPerAddress = 4;
    Board b(sharedStore().url(), config);
    EXPECT_EQ(b.upload(kAce, "", junk).status, 422);
    EXPECT_EQ(b.upload(kAce, "", junk).status, 422);
    auto r = b.upload(kAce, "", junk);
    EXPECT_EQ(r.status, 503);
    EXPECT_EQ(r.retryAfter, "100");
    EXPECT_EQ(r.body["error"], "this installation sends too many attempts: send it again later");
    // The refused third upload counts against the address too: two from Ace, the refused one and
    // this one use up its burst of 4, so the fifth is refused although its installation is new.
    EXPECT_EQ(b.upload(kBee, "", junk).status, 422);
    r = b.upload("00000000000000000000000000000001", "", junk);
    EXPECT_EQ(r.status, 503);
    EXPECT_EQ(r.retryAfter, "100");
    EXPECT_EQ(r.body["error"], "this address sends too many attempts: send it again later");
  }
  {
    // One worker busy with a slow rerun and none may wait.
    ScratchDir bin("board-slow");
    const std::string slow = bin.path() + "/slow";
    // The stream is a temporary that closes at the end of this statement, so the script is
    // complete on disk before the pool runs it.
    std::ofstream(slow) << "#!/bin/sh\nsleep 1\necho '{\"verified\":false,\"reason\":\"slow\"}'\nexit 1\n";
    ::chmod(slow.c_str(), 0755);
    collector::RerunConfig reruns;
    reruns.game = slow;
    reruns.workers = 1;
    // With no queue, an upload that finds the single worker busy has to be turned away at once.
    reruns.queueLimit = 0;
    Board b(sharedStore().url(), {}, reruns);
    auto running = std::async(std::launch::async, [&] { return b.upload(kAce, "", junk); });
    // The first is handed to its worker (its folder made): the next is busy.
    for (int i = 0; i < 500 && std::filesystem::is_empty(b.work.path() + "/reruns"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Sent as another installation, so the refusal cannot be the first one's own limit; the error
    // text checked below tells the two apart.
    const auto r = b.upload(kBee, "", junk);
    EXPECT_EQ(r.status, 503);
    EXPECT_EQ(r.retryAfter, "5");
    EXPECT_EQ(r.body["error"], "too many attempts are waiting for their rerun: send it again later");
    // The first upload still gets its verdict, a refusal by the script. Waiting for it here also
    // keeps the board alive until that request is done.
    EXPECT_EQ(running.get().status, 422);
  }
  {
    // The store goes away under a running board.
    ScratchDir dir("board-store-down");
    ClickHouseServer store(dir.path());
    store.start();
    Board b(store.url());
    // Taken before the store stops, so recording the drive, if it is not done yet, does not fall
    // into the outage.
    const std::string& real = recorded(1);
    store.stop();
    const auto r = b.upload(kAce, "Ace", real);
    EXPECT_EQ(r.status, 503) << r.body.dump();
    EXPECT_EQ(r.retryAfter, "5");
    EXPECT_EQ(b.collector->get("/board/top?mode=career&level=1").status, 503);
    store.start();
    // The same board recovers without being built again, and the file that was put off with 503 is
    // accepted when sent once more.
    EXPECT_EQ(b.upload(kAce, "Ace", real).status, 200);
    EXPECT_EQ(b.top().size(), 1u);
  }
}

}  // namespace
