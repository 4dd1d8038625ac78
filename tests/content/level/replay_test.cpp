// Replays through the runners: the autopilot's attempt on every course,
// recorded with --play --record and replayed headless, ends on the recorded
// step with the recorded pose and clock; a changed recording is caught; another
// version's recording plays its poses; a replay changes no file of the player.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "content/content_dir.h"
#include "content/session.h"
#include "engine/services/analytics_service.h"
#include "engine/services/save_queue.h"
#include "engine/services/services.h"
#include "game/replay/replay_file.h"
#include "game/replay/replay_recorder.h"
#include "tests/content/level/level_run.h"

namespace {

struct RunResult {
  int code = -1;
  std::string line;
  std::string log;
  std::vector<std::string> events;  // the analytics events the run sent
};

// The window's frames: the real time each took, uneven (a steady 60 Hz with
// slow and fast frames and a hitch longer than the engine takes at once mixed
// in, from a fixed pattern so a run can be repeated).
double windowFrame(long i) {
  static const double pattern[] = {0.0167, 0.0161, 0.0172, 0.0333, 0.0094, 0.0168, 0.0207, 0.0151, 0.0500, 0.0121, 0.0166};
  if (i % 97 == 3) return 0.45;
  return pattern[(i * 7 + i / 11) % std::size(pattern)];
}

struct RunSetting {
  double (*frameTime)(long) = nullptr;  // real seconds of frame i; unset: 1/60
  std::string contentDir;
  std::string ads;
  long tapAtFrame = -1;  // a player's key (W) on this frame
};

RunResult runSession(const std::string& dataDir, const std::string& play, const std::string& record,
               const std::string& replayFile, std::uint64_t seed, const RunSetting& setting = {}) {
  level_test::resetStatics();
  ReplayRecorder::next = {};
  content::SessionOptions o;
  o.contentDir = setting.contentDir;
  o.ads = setting.ads;
  const auto frameTime = setting.frameTime;
  o.dataDir = dataDir;
  o.seed = seed;
  o.logToStderr = false;
  o.play = play;
  o.unlock = true;
  o.record = record;
  o.replay = replayFile;
  content::GameSession session(o);
  kv::LogCapture logs(session.log());
  RunResult r;
  if (session.start())
    for (long i = 0; i < 60 * 300 && !session.finished(); ++i) {
      if (i == setting.tapAtFrame) session.engine().input().tapKey(kv::Key::W);  // a player's key
      session.frame(frameTime ? frameTime(i) : 1.0 / 60);
    }
  r.code = session.finished() ? session.exitCode() : -2;
  r.line = session.resultLine();
  for (const auto& record : logs.records()) r.log += record.message + "\n";
  for (const auto& event : session.engine().services().analytics->events()) r.events.push_back(event.name);
  return r;
}

// The result line without the ads the run showed: a replay shows none.
std::string withoutAds(const std::string& line) {
  // The pattern stops at the first closing brace, which ends the ads object, and takes the comma
  // before it. What remains ends in "xp": 210} for a run that paid 210.
  return std::regex_replace(line, std::regex(R"(, "ads": \{[^}]*\})"), "");
}

// Binary mode keeps line ends untranslated, so two results are equal only if the bytes are. A file
// that cannot be opened gives an empty string.
std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(Replay, TheAutopilotsAttemptOnEveryCourseIsReproducedExactly) {
  kv::test::TempDir dir;
  // The count comes from the content, so a career level added there is covered without a change
  // here.
  const int careerLevels = static_cast<int>(content::loadLevelContent().career.size());
  std::vector<std::string> courses;
  for (int i = 1; i <= careerLevels; ++i) courses.push_back("career:" + std::to_string(i));
  courses.push_back("mega:1");
  for (std::size_t i = 0; i < courses.size(); ++i) {
    const std::string file = dir.file("attempt-" + std::to_string(i) + ".kvr");
    const RunResult played = runSession(dir.path(), courses[i], file, "", 11 + i);
    ASSERT_EQ(played.code, 0) << courses[i] << "\n" << played.log;
    replay::Replay recorded;
    ASSERT_TRUE(replay::readReplayFile(file, recorded)) << courses[i];
    EXPECT_EQ(recorded.header.outcome, replay::Outcome::Won) << courses[i];
    EXPECT_GT(recorded.header.steps, 100u);
    // The limit is 32 KiB a minute plus 2048 bytes whatever the length: a duration of 30 s allows
    // 16384 + 2048 = 18432 bytes.
    EXPECT_LE(bytesOf(file).size(), 32u * 1024 * recorded.duration() / 60 + 2048) << courses[i];

    const RunResult replayed = runSession(dir.path(), "", "", file, 99);  // the seed comes from the file
    EXPECT_EQ(replayed.code, 0) << courses[i] << "\n" << replayed.log;
    EXPECT_EQ(withoutAds(replayed.line), withoutAds(played.line)) << courses[i];
    // The comparison above cut the ads out, so their absence in the replay is checked here.
    EXPECT_NE(replayed.line.find(R"("ads": {"interstitial": 0, "rewarded": 0, "appOpen": 0})"), std::string::npos);
    EXPECT_NE(replayed.log.find("reproduced exactly"), std::string::npos) << courses[i] << "\n" << replayed.log;
  }
}

TEST(Replay, AttemptsDrivenOnTheWindowsUnevenFramesAreReproducedExactly) {
  kv::test::TempDir dir;
  const auto levels = content::loadLevelContent();
  std::vector<std::string> courses;
  for (std::size_t i = 1; i <= levels.career.size(); ++i) courses.push_back("career:" + std::to_string(i));
  for (std::size_t i = 1; i <= levels.mega.size(); ++i) courses.push_back("mega:" + std::to_string(i));
  for (std::size_t i = 0; i < courses.size(); ++i) {
    const std::string& course = courses[i];
    const std::string file = dir.file("window-" + std::to_string(i) + ".kvr");
    const RunResult played = runSession(dir.path(), course, file, "", 31 + i, {windowFrame, "", ""});
    ASSERT_EQ(played.code, 0) << course << "\n" << played.log;
    const RunResult replayed = runSession(dir.path(), "", "", file, 99);
    EXPECT_EQ(replayed.code, 0) << course << "\n" << replayed.log;
    EXPECT_EQ(withoutAds(replayed.line), withoutAds(played.line)) << course;
  }
}

// Career 1 on a clock too short for it: the attempt runs out of time and takes
// the revive the loaded ad offers; watched, it wins on the fresh clock, closed
// early, it ends lost. Either way the replay takes the same turns on the same steps.
TEST(Replay, AnAttemptOfferedARevivePlaysItsAnswerBackExactly) {
  kv::test::TempDir dir;
  const std::string content = dir.file("content");
  std::filesystem::copy(content::builtInContentDir(), content, std::filesystem::copy_options::recursive);
  std::string career = bytesOf(content + "/levels/career.json");
  career.replace(career.find("\"time\": 60"), 10, "\"time\": 12");
  ASSERT_TRUE(kv::writeFileAtomically(content + "/levels/career.json", career));
  using Kind = replay::Decision::Kind;
  const struct {
    const char* viewer;
    replay::Outcome outcome;
    std::vector<Kind> decisions;
  } cases[] = {{"watch", replay::Outcome::Won, {Kind::ReviveOffered, Kind::ReviveAccepted, Kind::Revived}},
               {"close", replay::Outcome::Lost, {Kind::ReviveOffered, Kind::ReviveAccepted, Kind::ReviveDeclined}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.viewer);
    const RunSetting setting{windowFrame, content,
                             std::string("fill=1,latencyMin=0.2,latencyMax=0.2,countdown=2,closeAfter=1,viewer=") + c.viewer};
    const std::string file = dir.file(std::string(c.viewer) + ".kvr");
    const RunResult played = runSession(dir.path(), "career:1", file, "", 5, setting);
    ASSERT_EQ(played.code, 0) << played.log;
    replay::Replay recorded;
    ASSERT_TRUE(replay::readReplayFile(file, recorded));
    EXPECT_EQ(recorded.header.outcome, c.outcome);
    std::vector<Kind> kinds;
    for (const auto& d : recorded.header.decisions) kinds.push_back(d.kind);
    EXPECT_EQ(kinds, c.decisions);
    if (c.outcome == replay::Outcome::Won) {
      EXPECT_NEAR(recorded.header.driven, 12 + recorded.header.clock, 0.05) << "the drive before the revive counts";
      const auto& splits = recorded.header.splits;
      EXPECT_TRUE(std::is_sorted(splits.begin(), splits.end())) << "splits on the whole drive";
      EXPECT_FALSE(std::filesystem::exists(dir.file("replays/ghost-career-1.kvr"))) << "a revived win is no best";
    }

    const RunResult replayed = runSession(dir.path(), "", "", file, 99, {nullptr, content, ""});
    EXPECT_EQ(replayed.code, 0) << replayed.log;
    EXPECT_EQ(withoutAds(replayed.line), withoutAds(played.line));
    EXPECT_NE(replayed.log.find("reproduced exactly"), std::string::npos) << replayed.log;
  }
}

TEST(Replay, AStorySkippedByAKeyIsSkippedOnTheSameStepInTheReplay) {
  kv::test::TempDir dir;
  const std::string file = dir.file("skipped.kvr");
  // Level 3 opens with a 14 s story; a key some 2 s in starts the drive.
  const RunResult played = runSession(dir.path(), "career:3", file, "", 5, {windowFrame, "", "", 130});
  ASSERT_EQ(played.code, 0) << played.log;
  replay::Replay recorded;
  ASSERT_TRUE(replay::readReplayFile(file, recorded));
  std::uint32_t skippedAt = 0, step = 0;
  for (const replay::InputRun& run : recorded.inputs) {
    if (run.input.skip) skippedAt = step;
    step += run.steps;
  }
  EXPECT_GT(skippedAt, 50u);
  EXPECT_LT(skippedAt, 5u * 50) << "skipped where the key came, long before the story's end";
  const RunResult replayed = runSession(dir.path(), "", "", file, 99);
  EXPECT_EQ(replayed.code, 0) << replayed.log;
  EXPECT_EQ(withoutAds(replayed.line), withoutAds(played.line));
  EXPECT_NE(replayed.log.find("reproduced exactly"), std::string::npos) << replayed.log;
}

TEST(Replay, AChangedRecordingIsCaughtAndAnotherVersionsPlaysItsPoses) {
  kv::test::TempDir dir;
  const std::string file = dir.file("a.kvr");
  const RunResult played = runSession(dir.path(), "career:2", file, "", 4);
  ASSERT_EQ(played.code, 0) << played.log;
  replay::Replay r;
  ASSERT_TRUE(replay::readReplayFile(file, r));

  // One steering input changed: the run no longer ends where the recording did.
  replay::Replay changed = r;
  for (auto& run : changed.inputs)
    if (run.input.throttle > 0 && run.steps > 20) {
      run.input.steer = 32767;
      break;
    }
  ASSERT_TRUE(replay::writeReplayFile(dir.file("changed.kvr"), changed));
  const RunResult drifted = runSession(dir.path(), "", "", dir.file("changed.kvr"), 4);
  EXPECT_EQ(drifted.code, 1);
  EXPECT_NE(drifted.log.find("did not reproduce the recording"), std::string::npos) << drifted.log;

  replay::Replay older = r;
  older.header.gameVersion = "0.9.0";
  ASSERT_TRUE(replay::writeReplayFile(dir.file("older.kvr"), older));
  const RunResult poses = runSession(dir.path(), "", "", dir.file("older.kvr"), 4);
  EXPECT_EQ(poses.code, 0) << poses.log;
  EXPECT_EQ(withoutAds(poses.line), withoutAds(played.line));
  EXPECT_NE(poses.log.find("recorded by version 0.9.0"), std::string::npos) << poses.log;
  EXPECT_NE(poses.log.find("playing its poses only"), std::string::npos) << poses.log;

  // The same version from a build whose arithmetic differs: its poses too.
  replay::Replay otherBuild = r;
  otherBuild.header.build = "othercc 1.0; x86_64; fp-contract=on with fma";
  ASSERT_TRUE(replay::writeReplayFile(dir.file("build.kvr"), otherBuild));
  const RunResult built = runSession(dir.path(), "", "", dir.file("build.kvr"), 4);
  EXPECT_EQ(built.code, 0) << built.log;
  EXPECT_EQ(withoutAds(built.line), withoutAds(played.line));
  EXPECT_NE(built.log.find("a build whose arithmetic differs (othercc 1.0"), std::string::npos) << built.log;
  EXPECT_NE(built.log.find("playing its poses only"), std::string::npos) << built.log;
}

// A replay is no play: it sends no analytics, writes nothing in the player's
// data directory, and runs while the game holds that directory.
TEST(Replay, AReplayLeavesThePlayersFilesAsTheyWereAndSendsNothing) {
  kv::test::TempDir dir;
  const std::string file = dir.file("a.kvr");
  const RunResult played = runSession(dir.path(), "career:1", file, "", 2);
  ASSERT_EQ(played.code, 0);
  ASSERT_NE(std::find(played.events.begin(), played.events.end(), "LevelEnd"), played.events.end());
  std::map<std::string, std::string> before;
  for (const auto& f : std::filesystem::recursive_directory_iterator(dir.path())) before[f.path()] = bytesOf(f.path());

  content::SessionOptions open;  // the game, open on the same directory
  open.dataDir = dir.path();
  open.logToStderr = false;
  content::GameSession game(open);
  std::map<std::string, std::string> held;
  for (const auto& f : std::filesystem::recursive_directory_iterator(dir.path())) held[f.path()] = bytesOf(f.path());

  const RunResult replayed = runSession(dir.path(), "", "", file, 2);
  ASSERT_EQ(replayed.code, 0) << replayed.log;
  EXPECT_EQ(replayed.events, std::vector<std::string>());
  std::map<std::string, std::string> after;
  for (const auto& f : std::filesystem::recursive_directory_iterator(dir.path())) after[f.path()] = bytesOf(f.path());
  EXPECT_EQ(after, held);
  EXPECT_EQ(before.at(dir.file("GameState.Gd")), after.at(dir.file("GameState.Gd")));
}

TEST(Replay, AnUnreadableReplayStopsWithOneLine) {
  kv::test::TempDir dir;
  ASSERT_TRUE(kv::writeFileAtomically(dir.file("cut.kvr"), "KVRP\1\0\0"));
  const RunResult r = runSession(dir.path(), "", "", dir.file("cut.kvr"), 1);
  EXPECT_EQ(r.code, 1);
  // The message has to give both the option and the path of the file.
  EXPECT_NE(r.log.find("--replay: " + dir.file("cut.kvr") + ": "), std::string::npos) << r.log;
  EXPECT_TRUE(r.line.empty());
}

TEST(Replay, WatchingInTheWindowPausesAndChangesSpeed) {
  kv::test::TempDir dir;
  const std::string file = dir.file("a.kvr");
  ASSERT_EQ(runSession(dir.path(), "career:1", file, "", 2).code, 0);
  level_test::resetStatics();
  content::SessionOptions o;
  o.dataDir = dir.path();
  o.logToStderr = false;
  o.headless = false;  // as the window runs it: not strict, with the watching keys
  o.replay = file;
  content::GameSession session(o);
  ASSERT_TRUE(session.start());
  kv::Engine& e = session.engine();
  for (int i = 0; i < 120; ++i) session.frame(1.0 / 60);
  // The order matters. Space pauses and then returns to the speed chosen before, so the second
  // Space expects 4 and not 1. The last key sets normal speed, from which the measurement below
  // starts.
  struct Step {
    kv::Key key;
    float scale;
  } steps[] = {{kv::Key::Num5, 4}, {kv::Key::Space, 0}, {kv::Key::Space, 4}, {kv::Key::Num1, 0.25f},
               {kv::Key::Num3, 1}};
  for (const Step& s : steps) {
    e.input().tapKey(s.key);
    session.frame(1.0 / 60);
    session.frame(1.0 / 60);
    EXPECT_EQ(e.time().timeScale, s.scale);
  }
  const double before = ReplayRecorder::instance->step();
  e.input().tapKey(kv::Key::Num5);
  for (int i = 0; i < 60; ++i) session.frame(1.0 / 60);
  // At this speed a frame covers about 3.3 steps, so the tolerance of 12 allows for fewer than
  // four frames, such as one passing before the key takes effect.
  EXPECT_NEAR(ReplayRecorder::instance->step() - before, 200, 12);  // a second at 4x: 4 s of 50 Hz steps
}

// A free drive has no end: what is recorded stops at the recorder's limit (an
// hour in the game; a few seconds here), and the file written reads back and
// replays.
TEST(Replay, AFreeDriveIsRecordedUpToTheLimitAndReadsBack) {
  kv::test::TempDir dir;
  level_test::resetStatics();
  ReplayRecorder::next = {};
  content::SessionOptions o;
  o.dataDir = dir.path();
  o.seed = 6;
  o.logToStderr = false;
  o.play = "free";
  std::string saved;
  {
    content::GameSession session(o);
    ASSERT_TRUE(session.start());
    for (int i = 0; i < 60 && !ReplayRecorder::instance; ++i) session.frame(1.0 / 60);
    ASSERT_TRUE(ReplayRecorder::instance);
    ReplayRecorder::instance->stepLimit = 600;
    for (int i = 0; i < 60 * 15; ++i) session.frame(1.0 / 60);
    ReplayRecorder& recorder = *ReplayRecorder::instance;
    ASSERT_TRUE(recorder.finished()) << "the drive goes on, unrecorded";
    saved = recorder.saved().attemptPath;
    ASSERT_FALSE(saved.empty());
    session.engine().services().saves->flush();
  }
  replay::Replay r;
  ASSERT_TRUE(replay::readReplayFile(saved, r));
  EXPECT_EQ(r.header.steps, 600u);
  EXPECT_EQ(r.header.outcome, replay::Outcome::Unfinished);
  const RunResult replayed = runSession(dir.path(), "", "", saved, 1);
  EXPECT_EQ(replayed.code, 0) << replayed.log;
  EXPECT_NE(replayed.log.find("reproduced exactly"), std::string::npos) << replayed.log;
}
