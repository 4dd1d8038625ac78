// The pool of rerun workers with the real game: a headless attempt recorded
// with --play --record is verified with what the rerun computed, and every
// kind of forgery is refused with its reason; stand-in workers show the
// limits (time, CPU), a crash, a worker without a verdict, the confinement
// a worker runs in, the other version's game, a full queue and a stop.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "collector/limited_process.h"
#include "collector/rerun_pool.h"
#include "engine/core/log.h"
#include "game/replay/replay_file.h"
#include "tests/collector/store_process.h"

using collector::RerunPool;
using collector::Verdict;
using testing_collector::builtProgram;
using testing_collector::ScratchDir;

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an error, so a caller notices only when
// the bytes fail to decode or a search in them finds nothing.
std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// An attempt on career level 1 as the built game records it, with these options.
std::string record(const std::vector<std::string>& options = {}) {
  // The folder is removed when this function returns, but the return value is built before locals
  // are destroyed, so the recording is read while it still exists.
  ScratchDir dir("rerun-record");
  const std::string file = dir.path() + "/attempt.kvr";
  std::vector<std::string> argv = {builtProgram("korvath"), "--headless", "--log-level", "error",
                                   "--play",               "career:1",   "--record",    file};
  argv.insert(argv.end(), options.begin(), options.end());
  collector::ProcessLimits limits;
  limits.wallSeconds = 120;
  // HOME and TMPDIR point into the scratch folder, so what the game writes there goes when the
  // folder goes.
  const auto run = collector::runLimited(argv, {"PATH=/usr/bin:/bin", "TMPDIR=" + dir.path(), "HOME=" + dir.path()},
                                         dir.path(), limits);
  // This throws instead of using ASSERT because gtest's fatal assertions need a function that
  // returns void.
  if (run.end != collector::ProcessRun::End::Exited || run.exitCode != 0)
    throw std::runtime_error("the recorded attempt did not play: " + run.errorTail);
  return bytesOf(file);
}

// The real attempt the tests share.
const std::string& recordedAttempt() {
  // The game is played once, on the first call, and later calls return the same bytes. If record()
  // throws, the static stays uninitialised and the next test to ask tries again.
  static const std::string bytes = record();
  return bytes;
}

// Throws when the bytes do not read, so a caller that gets a Replay back can use its header and
// inputs without another check.
replay::Replay decoded(const std::string& bytes) {
  replay::Replay r;
  std::string error;
  if (!replay::decode(bytes, r, error)) throw std::runtime_error("the recorded attempt does not read: " + error);
  return r;
}

// Members are destroyed in reverse order, so the pool goes first, while the log and the work
// folder it uses still exist. Keep pool declared last.
struct Pool {
  kv::Log log;
  ScratchDir work{"rerun-work"};
  std::unique_ptr<RerunPool> pool;
  explicit Pool(collector::RerunConfig config = {}) {
    log.setStderr(false);
    if (config.game.empty()) config.game = builtProgram("korvath");
    config.workDir = work.path() + "/reruns";
    pool = std::make_unique<RerunPool>(log, config);
  }
  // The pool's constructor has to have made this folder, as is_empty throws on a missing path. An
  // empty folder means that no handed-over file or private subfolder is left.
  bool workEmpty() const { return fs::is_empty(work.path() + "/reruns"); }
};

// A stand-in worker: a shell script that does what a game might.
std::string standIn(const ScratchDir& dir, const std::string& name, const std::string& body) {
  const std::string path = dir.path() + "/" + name;
  // The stream is a temporary, closed at the end of this statement. That matters because a script
  // still open for writing can neither be relied on to be complete nor be executed. An existing
  // script of the same name is overwritten.
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  ::chmod(path.c_str(), 0755);
  return path;
}

// Compares the bits, not the values: 0.0 and -0.0 differ here although == calls them equal, and a
// NaN matches itself. A rerun has to reproduce the recording exactly, so no tolerance is allowed.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(Rerun, AHeadlessAttemptIsVerifiedWithWhatTheRerunComputed) {
  const replay::Replay recorded = decoded(recordedAttempt());
  // Only a won attempt can be verified, so a recording that lost stops the test here instead of
  // showing up later as a puzzling refusal.
  ASSERT_EQ(recorded.header.outcome, replay::Outcome::Won);
  Pool p;
  struct stat st {};
  ASSERT_EQ(::stat((p.work.path() + "/reruns").c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permissions: the work folder is open to its
  // owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  const Verdict v = p.pool->verify(recordedAttempt());
  ASSERT_EQ(v.status, Verdict::Status::Verified) << v.reason;
  const replay::ReplayHeader& h = recorded.header;
  EXPECT_EQ(v.version, KORVATH_VERSION);
  EXPECT_EQ(v.build, h.build);
  EXPECT_EQ(v.mode, "career");
  EXPECT_EQ(v.level, 1);
  EXPECT_EQ(v.vehicle, h.vehicle);
  EXPECT_EQ(v.upgrade, h.upgradeLevel);
  EXPECT_EQ(v.stars, h.stars);
  EXPECT_EQ(v.survival, h.survival);
  EXPECT_EQ(v.steps, h.steps);
  EXPECT_EQ(v.recordedAt, h.recordedAt);
  EXPECT_TRUE(sameBits(v.driven, h.driven)) << v.driven << " " << h.driven;
  EXPECT_TRUE(sameBits(v.clock, h.clock));
  EXPECT_TRUE(sameBits(v.health, h.health));
  ASSERT_EQ(v.splits.size(), h.splits.size());
  // Without this check, a recording with no splits would pass the loop below without comparing
  // anything.
  ASSERT_FALSE(v.splits.empty());
  for (std::size_t i = 0; i < h.splits.size(); ++i) EXPECT_TRUE(sameBits(v.splits[i], h.splits[i])) << i;
  EXPECT_EQ(v.drive, replay::drivePrint(recorded));
  EXPECT_TRUE(p.workEmpty()) << "the file handed over is removed";
  EXPECT_EQ(p.pool->stats().verified, 1u);

  // A copy given another date is another file but the same drive: the print
  // is what tells a copy of someone's drive from a drive of one's own.
  replay::Replay redated = recorded;
  // One day in seconds. Only the header changes and the inputs stay the same, so the drive print
  // must stay the same too.
  redated.header.recordedAt += 86400;
  const Verdict copy = p.pool->verify(replay::encode(redated));
  ASSERT_EQ(copy.status, Verdict::Status::Verified) << copy.reason;
  EXPECT_EQ(copy.drive, v.drive);
}

// Each case alters one thing in a good recording and must be refused for that very thing. The
// cases run at the same time, which also exercises several workers at once.
TEST(Rerun, ForgeriesAreRefusedWithTheirReason) {
  const std::string& real = recordedAttempt();
  const replay::Replay recorded = decoded(real);
  using Edit = std::function<void(replay::Replay&)>;
  // Each call starts from a fresh copy, so edits do not pile up. Since encode() writes a matching
  // checksum, the refusal has to come from the altered content and not from a damaged file.
  auto edited = [&](const Edit& edit) {
    replay::Replay r = recorded;
    edit(r);
    return replay::encode(r);  // the checksum made anew
  };
  const std::uint32_t steps = recorded.header.steps;
  const struct Case {
    const char* forgery;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"a forged clock", edited([](auto& r) { r.header.clock -= 0.5f; }), "the clock ended at"},
      {"a forged time driven", edited([](auto& r) { r.header.driven -= 0.5f; }), "the time driven was"},
      {"a forged split", edited([](auto& r) { r.header.splits.front() -= 0.25f; }), "the splits differ"},
      {"forged stars", edited([](auto& r) { r.header.stars = 1; }), "stars"},
      {"forged health", edited([](auto& r) { r.header.health = 100.5f; }), "the health left was"},
      {"a changed input", edited([](auto& r) {
         // Only the first run of inputs with throttle and more than 20 steps is changed. If none
         // matched, the recording would stay as it was and be verified, and the case would fail
         // visibly.
         for (auto& run : r.inputs)
           if (run.input.throttle > 0 && run.steps > 20) {
             run.input.steer = 32767;
             break;
           }
       }),
       "the rerun differed from the recording"},
      {"an edited pose sample", edited([](auto& r) { r.poses[r.poses.size() / 2].position.y += 0.25f; }),
       "the pose sample at step"},
      {"another version", edited([](auto& r) { r.header.gameVersion = "0.9.0"; }),
       "recorded by version 0.9.0, which this board cannot rerun"},
      {"another build", edited([](auto& r) { r.header.build = "othercc 1.0; x86_64; fp-contract=on"; }),
       "recorded by a build whose arithmetic differs (othercc 1.0"},
      {"a lost attempt", edited([](auto& r) { r.header.outcome = replay::Outcome::Lost; }), "was not won (Lost)"},
      {"a revived attempt", edited([&](auto& r) {
         using K = replay::Decision::Kind;
         // All three decisions fall on the same step, a third of the way in: with 900 steps, each
         // is at step 300.
         r.header.decisions = {{K::ReviveOffered, steps / 3}, {K::ReviveAccepted, steps / 3}, {K::Revived, steps / 3}};
       }),
       "the attempt was revived"},
      {"a free drive", edited([](auto& r) { r.header.mode = GAME_MODES::FREE; }), "a free drive"},
      {"a level the game lacks", edited([](auto& r) { r.header.level = 999; }),
       "the attempt is of career level 999, which this game does not have"},
      {"a truncated file", real.substr(0, real.size() / 2), "damaged or cut short"},
      {"an over-long file", real + std::string(replay::kMaxFileBytes + 1 - real.size(), '\0'),
       "larger than a replay can be"},
      {"not a replay", "GIF89a", "not a replay file"},
  };
  collector::RerunConfig config;
  // Sixteen calls compete for four workers, so some may have to wait. The queue needs room for
  // them, because a Busy answer would fail its case.
  config.workers = 4;
  Pool p(config);
  // Declared after the pool so that it is destroyed before it: a future from std::async waits for
  // its call, and no call may outlive the pool it uses.
  std::vector<std::future<Verdict>> verdicts;
  for (const Case& c : cases)
    verdicts.push_back(std::async(std::launch::async, [&p, &c] { return p.pool->verify(c.bytes); }));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Verdict v = verdicts[i].get();
    EXPECT_EQ(v.status, Verdict::Status::Refused) << cases[i].forgery;
    // The table holds only a fragment of each reason, since the full text can carry values that
    // depend on the recording.
    EXPECT_NE(v.reason.find(cases[i].reason), std::string::npos) << cases[i].forgery << ": " << v.reason;
  }
  EXPECT_EQ(p.pool->stats().refused, std::size(cases));
  EXPECT_TRUE(p.workEmpty());
}

// Career 1 on a clock too short for it: the loss offers the revive of a
// loaded ad; watched, the attempt wins revived, closed early, it is lost.
TEST(Rerun, AnAttemptLostOrRevivedOnTheBoardsOwnContentIsRefused) {
  // The attempt is recorded and rerun on the same altered content, so the rerun can follow it to
  // the end and the refusal is about the outcome, not about differing content.
  ScratchDir dir("rerun-content");
  const std::string content = dir.path() + "/content";
  fs::copy(KORVATH_SOURCE_DIR "/content/data", content, fs::copy_options::recursive);
  std::string career = bytesOf(content + "/levels/career.json");
  ASSERT_NE(career.find("\"time\": 60"), std::string::npos);
  // The text replaced is 10 characters long, quotes and space included, and only its first
  // occurrence changes. The assertion above guards against replace() being given npos, which would
  // throw.
  career.replace(career.find("\"time\": 60"), 10, "\"time\": 12");
  std::ofstream(content + "/levels/career.json", std::ios::binary) << career;
  const struct {
    const char* viewer;
    const char* reason;
  } cases[] = {{"watch", "the attempt was revived"}, {"close", "the attempt was not won (Lost)"}};
  collector::RerunConfig config;
  // The pool must use the copy the attempts are recorded with; on the project's own content the
  // clock would be 60, not 12.
  config.contentDir = content;
  Pool p(config);
  for (const auto& c : cases) {
    const std::string attempt =
        record({"--content-dir", content, "--ads",
                std::string("fill=1,latencyMin=0.2,latencyMax=0.2,countdown=2,closeAfter=1,viewer=") + c.viewer});
    const Verdict v = p.pool->verify(attempt);
    EXPECT_EQ(v.status, Verdict::Status::Refused) << c.viewer;
    EXPECT_EQ(v.reason, c.reason) << c.viewer;
  }
}

TEST(Rerun, AnotherVersionsAttemptIsRerunByThatVersionsGame) {
  replay::Replay older = decoded(recordedAttempt());
  older.header.gameVersion = "0.9.0";
  ScratchDir bin("rerun-bin");
  collector::RerunConfig config;
  config.versions["0.9.0"] = standIn(bin, "korvath-0.9.0",
                                     R"(echo '{"verified":true,"version":"0.9.0","build":"b","mode":"mega","level":2,)"
                                     R"("vehicle":3,"upgrade":1,"survival":true,"driven":12.5,"clock":12.5,"health":40,)"
                                     R"("stars":2,"steps":625,"recordedAt":1798857749,"splits":[3.25,9],)"
                                     R"("drive":"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"}')");
  Pool p(config);
  const Verdict v = p.pool->verify(replay::encode(older));
  ASSERT_EQ(v.status, Verdict::Status::Verified) << v.reason;
  EXPECT_EQ(v.version, "0.9.0");
  EXPECT_EQ(v.mode, "mega");
  EXPECT_EQ(v.level, 2);
  EXPECT_TRUE(v.survival);
  EXPECT_EQ(v.health, 40.0f);
  // 3.25 and 9 are exact in binary floating point, so plain equality holds.
  EXPECT_EQ(v.splits, (std::vector<float>{3.25f, 9.0f}));
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const std::string kMemoryLimit = "unlimited";  // a sanitizer's game needs terabytes of address space
#else
// The test sets 768 << 20 bytes, which is 805306368; divided by 1024 that is the 786432 that
// ulimit -v prints.
const std::string kMemoryLimit = "786432";  // KiB
#endif

// What a worker sees: its own process group, the limits, the file in a
// private folder, and none of the service's environment.
TEST(Rerun, AWorkerRunsConfinedAndWhatGoesWrongInOneIsRefusedWithAReason) {
  ScratchDir bin("rerun-bin");
  ::setenv("KORVATH_SERVICE_SECRET", "not for workers", 1);
  // The file is the fifth argument, after --headless, --log-level, error and --verify. Field 5 of
  // /proc/PID/stat is the process group, and cut finds it because the script's name has no space.
  // The script reports what it sees as the reason of a refusal, with exit code 1, so the test can
  // read it from the verdict.
  const std::string world = standIn(bin, "world", R"sh(
file=$5
printf '{"verified":false,"reason":"group %s of %s; cpu %s; memory %s; files %s; size %s; folder %s; env %s; args %s"}\n' \
  "$(cut -d' ' -f5 /proc/$$/stat)" "$$" "$(ulimit -t)" "$(ulimit -v)" "$(ulimit -n)" "$(ulimit -f)" \
  "$(stat -c %a "$(dirname "$file")")" "$(env | grep -c SECRET)" "$*"
exit 1)sh");
  {
    collector::RerunConfig config;
    config.game = world;
    config.limits.cpuSeconds = 7;
    config.limits.memoryBytes = 768u << 20;
    config.contentDir = "/the/content";
    Pool p(config);
    const Verdict v = p.pool->verify("bytes");
    ASSERT_EQ(v.status, Verdict::Status::Refused);
    // The number starts after the six characters of "group ". In "group 4321 of 4321;" the next
    // space is at 10, so four characters are taken. Finding the same number twice shows that the
    // worker leads its own group.
    const std::string group = v.reason.substr(6, v.reason.find(' ', 6) - 6);
    EXPECT_NE(v.reason.find("group " + group + " of " + group + ";"), std::string::npos) << v.reason;
    // CPU and memory are the values set above; the files and size figures are limits this test
    // leaves alone, so changing those defaults means changing this text.
    EXPECT_NE(v.reason.find("cpu 7; memory " + kMemoryLimit + "; files 256; size 131072; folder 700; env 0; args --headless --log-level error "
                            "--verify " + p.work.path() + "/reruns/rerun-"),
              std::string::npos)
        << v.reason;
    EXPECT_NE(v.reason.find("/attempt.kvr --content-dir /the/content"), std::string::npos) << v.reason;
  }
  ::unsetenv("KORVATH_SERVICE_SECRET");

  const struct Case {
    const char* worker;
    std::string script;  // empty: a program that is not there
    Verdict::Status status;
    std::string reason;
    std::uint64_t killed;
    // The sleeping worker uses almost no CPU time, so its 1.5 seconds of wall time run out first;
    // the spinning one reaches its one second of CPU time well within 20.
    double wallSeconds = 20;  // room for a second of CPU time on a loaded machine
  } cases[] = {
      {"one that runs too long", "sleep 30", Verdict::Status::Refused, "the rerun ran past its time limit", 1, 1.5},
      {"one that spins past its CPU time", "while :; do :; done", Verdict::Status::Refused,
       "the rerun ran past its CPU limit", 1},
      {"one that crashes", "kill -SEGV $$", Verdict::Status::Refused, "the rerun crashed", 0},
      {"one that prints no verdict", "echo '{\"verified\":tru'", Verdict::Status::Refused, "the rerun gave no verdict", 0},
      {"one that says verified but fails", "echo '{\"verified\":true}'; exit 1", Verdict::Status::Refused,
       "the rerun gave no verdict", 0},
      {"one that cannot run", "echo '{\"verified\":false,\"reason\":\"no content\"}'; exit 2", Verdict::Status::Busy,
       "the rerun could not run", 0},
      {"one that is not there", "", Verdict::Status::Busy, "the rerun could not start", 0},
      {"one with a long reason",
       R"sh(printf '{"verified":false,"reason":"%s\u00e9 and more"}\n' "$(head -c 299 /dev/zero | tr '\0' x)"
exit 1)sh",
       Verdict::Status::Refused, std::string(299, 'x'), 0},  // cut at 300 bytes: before the é's two, not inside them
  };
  for (const Case& c : cases) {
    collector::RerunConfig config;
    config.game = c.script.empty() ? bin.path() + "/missing" : standIn(bin, "worker", c.script);
    config.limits.cpuSeconds = 1;
    config.limits.wallSeconds = c.wallSeconds;
    // A new pool for each case starts its counters at zero, so killed can be compared directly. It
    // counts workers stopped at a limit, not one that crashes by itself.
    Pool p(config);
    const auto start = std::chrono::steady_clock::now();
    const Verdict v = p.pool->verify("bytes");
    // The 5 seconds of slack still leave the sleeping case at 6.5, far below the 30 its script
    // would take if it were not killed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::duration<double>(c.wallSeconds + 5)) << c.worker;
    EXPECT_EQ(v.status, c.status) << c.worker << ": " << v.reason;
    EXPECT_EQ(v.reason, c.reason) << c.worker;
    EXPECT_EQ(p.pool->stats().killed, c.killed) << c.worker;
    EXPECT_TRUE(p.workEmpty()) << c.worker;
  }
}

TEST(Rerun, AFullQueueIsBusyAndAStopAnswersTheWaitingBusy) {
  ScratchDir bin("rerun-bin");
  collector::RerunConfig config;
  config.game = standIn(bin, "slow", "sleep 30");
  config.workers = 1;
  config.queueLimit = 1;
  Pool p(config);
  auto running = std::async(std::launch::async, [&] { return p.pool->verify("first"); });
  // The first is handed over (its folder made); of the two that come next,
  // one waits and the other finds the queue full.
  for (int i = 0; i < 1000 && p.workEmpty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(p.workEmpty());
  // One worker is busy and the queue holds one, so of these two calls exactly one can wait. Which
  // one is up to thread scheduling, so the test finds out instead of assuming.
  std::future<Verdict> next[2];
  for (auto& f : next) f = std::async(std::launch::async, [&] { return p.pool->verify("next"); });
  // Polls both calls for up to 10 seconds (1000 rounds of two 5 ms waits) and keeps the index of
  // the first to answer.
  int answered = -1;
  for (int i = 0; i < 1000 && answered < 0; ++i)
    for (int k = 0; k < 2; ++k)
      if (answered < 0 && next[k].wait_for(std::chrono::milliseconds(5)) == std::future_status::ready) answered = k;
  ASSERT_GE(answered, 0);
  const Verdict full = next[answered].get();
  EXPECT_EQ(full.status, Verdict::Status::Busy);
  EXPECT_EQ(full.reason, "too many attempts are waiting for their rerun");

  const auto start = std::chrono::steady_clock::now();
  p.pool.reset();  // stops: the worker is killed, the waiting call answered
  // Well below the script's 30 seconds, so a stop that waited for the worker to finish would fail
  // here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  // 1 - answered picks the other call: 1 if the first was refused, 0 if the second was.
  const Verdict first = running.get(), second = next[1 - answered].get();
  EXPECT_EQ(first.status, Verdict::Status::Busy);
  EXPECT_EQ(first.reason, "the board is stopping");
  EXPECT_EQ(second.status, Verdict::Status::Busy);
  EXPECT_EQ(second.reason, "the board is stopping");
  EXPECT_TRUE(p.workEmpty());
}
