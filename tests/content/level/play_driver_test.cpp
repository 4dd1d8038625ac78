// The --play runner: its requests, its one JSON line and the profile it
// leaves in the data directory.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <regex>

#include "content/session.h"
#include "engine/services/save_queue.h"
#include "engine/services/services.h"
#include "game/state/profile_file.h"
#include "tests/content/level/level_run.h"

// Checks the runner first through parsePlayRequest alone, then through whole GameSessions run by
// play() on a temporary data directory. play() steps a session at a fixed 1/60 s and hands back
// its exit code, result line and log. The profile is read from GameState.Gd after the session is
// gone, so those checks see what reached the disk and not what was in memory.
TEST(PlayRequest, Parses) {
  struct Case {
    const char* text;
    bool ok;
    GAME_MODES mode;
    int level;
  } cases[] = {{"career:3", true, GAME_MODES::LEVEL, 3}, {"mega:10", true, GAME_MODES::MEGA, 10},
               {"free", true, GAME_MODES::FREE, 1},      {"career:0", false, GAME_MODES::LEVEL, 0},
               {"career:", false, GAME_MODES::LEVEL, 0}, {"career:x", false, GAME_MODES::LEVEL, 0},
               {"race:2", false, GAME_MODES::LEVEL, 0},  {"career:-1", false, GAME_MODES::LEVEL, 0},
               {"mega:123456", false, GAME_MODES::LEVEL, 0}};
  for (const auto& c : cases) {
    content::PlayRequest r;
    std::string error;
    EXPECT_EQ(content::parsePlayRequest(c.text, 2, r, error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(r.mode, c.mode) << c.text;
      // "free" names no level, so the level in its table row is not compared.
      if (c.mode != GAME_MODES::FREE) {
        EXPECT_EQ(r.level, c.level) << c.text;
      }
      EXPECT_EQ(r.vehicle, 2);
    } else {
      // A refused request has to name the option in its error.
      EXPECT_NE(error.find("--play"), std::string::npos) << c.text;
    }
  }
}

namespace {

struct Played {
  int code = -1;
  std::string line;
  bool finished = false;
  std::string log;  // every message of the run, one a line
};

// Runs one session to its end, or for at most 18,000 frames, which is 300 s of game time. If
// start() fails no frame is run, but the exit code, line and log are still collected, which is how
// the refusal tests get theirs.
Played play(const kv::test::TempDir& dir, const std::string& what, std::optional<int> vehicle = std::nullopt,
            bool unlock = true) {
  // The game's static state outlives a session, so a second run in the same test would otherwise
  // begin with what the first left.
  level_test::resetStatics();
  Played r;
  content::SessionOptions o;
  o.dataDir = dir.path();
  o.seed = 5;
  o.logToStderr = false;
  o.play = what;
  o.vehicle = vehicle;
  o.unlock = unlock;
  content::GameSession session(o);
  // Attached before start(), so that the messages of a refused start are captured as well.
  kv::LogCapture logs(session.log());
  if (session.start())
    for (int i = 0; i < 60 * 300 && !session.finished(); ++i) session.frame(1.0 / 60);
  r.finished = session.finished();
  r.code = session.exitCode();
  r.line = session.resultLine();
  for (const auto& record : logs.records()) r.log += record.message + "\n";
  return r;
}

}  // namespace

TEST(PlayRunner, PlaysALevelAndReportsThePaidRewards) {
  kv::test::TempDir dir;
  Played r = play(dir, "career:2", 3);
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.code, 0);
  std::smatch m;
  // The whole line has to match, so a field added, renamed or moved fails here. Groups 3, 4 and 5
  // are the gold, cash and xp read below.
  const std::regex shape(
      R"(\{"mode": "LEVEL", "level": 2, "result": "Won", "stars": ([0-3]), "time": ([0-9.]+), "gold": ([0-9]+), "cash": ([0-9]+), "xp": ([0-9]+), "ads": \{"interstitial": ([0-9]+), "rewarded": ([0-9]+), "appOpen": 0\}\})");
  ASSERT_TRUE(std::regex_match(r.line, m, shape)) << r.line;
  const int gold = std::stoi(m[3]), cash = std::stoi(m[4]), xp = std::stoi(m[5]);
  // The upper bounds are exclusive: 149 gold passes and 150 does not.
  EXPECT_GE(gold, 100);
  EXPECT_LT(gold, 150);
  EXPECT_GE(cash, 500);
  EXPECT_LT(cash, 1000);
  EXPECT_GE(xp, 200);
  EXPECT_LT(xp, 300);
  // The saved profile holds exactly those rewards over the first-run defaults.
  kv::Log log;
  log.setStderr(false);
  ProfileFile file(log);
  ProfileLoad saved = file.load(dir.file("GameState.Gd"));
  ASSERT_EQ(saved.status, ProfileLoad::Status::Loaded);
  const PlayerDataDefaults defaults = content::loadDefaultData();
  EXPECT_EQ(saved.profile.PlayerGold, defaults.PlayerGold + gold);
  EXPECT_EQ(saved.profile.PlayerCash, defaults.PlayerCash + cash);
  // Unlike gold and cash, xp is compared without adding a default.
  EXPECT_EQ(saved.profile.xpoints, xp);
  EXPECT_EQ(saved.profile.CurrentSelectedVehicle, 3);
  EXPECT_EQ(saved.profile.LastUnlockedLevel, 3) << "the level was opened to play it, and the win opened the next";
  // StarsList is indexed from zero, so level 2 is entry 1.
  EXPECT_GT(saved.profile.StarsList[1], 0);
}

TEST(PlayRunner, FreeDriveAndMegaLevels) {
  kv::test::TempDir dir;
  Played free = play(dir, "free");
  EXPECT_EQ(free.code, 0);
  EXPECT_NE(free.line.find(R"("mode": "FREE", "level": 8, "result": "Won", "stars": 0)"), std::string::npos)
      << free.line;
  // Played on the profile the free drive left in the same directory; play() unlocks by default, so
  // level 2 need not be open.
  Played mega = play(dir, "mega:2");
  EXPECT_EQ(mega.code, 0);
  EXPECT_NE(mega.line.find(R"("mode": "MEGA", "level": 2, "result": "Won")"), std::string::npos) << mega.line;
}

TEST(PlayRunner, RefusesWhatItCannotPlay) {
  // Unlocking is on for all four, so none is refused for a locked level: two levels one past the
  // last, a vehicle out of range and a misspelt mode.
  for (auto [what, vehicle] : {std::pair<std::string, std::optional<int>>{"career:16", std::nullopt},
                               {"mega:11", std::nullopt},
                               {"career:1", 6},
                               {"carrer:1", std::nullopt}}) {
    kv::test::TempDir dir;
    Played r = play(dir, what, vehicle);
    EXPECT_TRUE(r.finished) << what;
    EXPECT_EQ(r.code, 1) << what;
    EXPECT_EQ(r.line, "") << what;
  }
}

// Without --unlock a level the profile has locked is refused, and the
// profile keeps its progress; career 1 and open levels play as before.
TEST(PlayRunner, ALockedLevelIsRefusedWithoutUnlock) {
  // The cases share this directory and their order matters: the two refusals need a profile with
  // only level 1 open, and the career win that follows opens level 2, which would change the range
  // in the message.
  kv::test::TempDir dir;
  struct Case {
    const char* what;
    int code;
    int lastUnlocked, lastUnlockedMega;  // in the saved profile afterwards
  } cases[] = {{"career:3", 1, 1, 1}, {"mega:2", 1, 1, 1}, {"career:1", 0, 2, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Played r = play(dir, c.what, std::nullopt, false);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.line.empty(), c.code != 0);
    if (c.code != 0) {
      // The expected text depends only on the first letter, with its level numbers fixed, so
      // another locked case needs this line changed too.
      EXPECT_NE(r.log.find(std::string("--play: ") + (c.what[0] == 'm' ? "mega level 2" : "career level 3") +
                           " is locked in this profile (levels 1 to 1 are open); add --unlock to open it"),
                std::string::npos)
          << r.log;
    }
    kv::Log log;
    log.setStderr(false);
    ProfileFile file(log);
    ProfileLoad saved = file.load(dir.file("GameState.Gd"));
    ASSERT_EQ(saved.status, ProfileLoad::Status::Loaded);
    EXPECT_EQ(saved.profile.LastUnlockedLevel, c.lastUnlocked);
    EXPECT_EQ(saved.profile.LastUnlockedRaceModeLevel, c.lastUnlockedMega);
  }
}

namespace {

// A writer thread held up at its door until the test opens it (or a few
// seconds pass, so that a runner that waits for it still ends).
struct HeldWriter {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  kv::FileResult write(const std::string& path, std::string_view bytes) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::seconds(5), [&] { return open; });
    open = true;
    return kv::writeFileAtomically(path, bytes);
  }
  bool opened() {
    std::lock_guard lock(mutex);
    return open;
  }
  void letThrough() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

}  // namespace

// The frame that shows the result does not wait for the disk: the profile's
// save and the --record replay are written by the writer thread while the
// result screen is up, and only checked once it has been up its while.
TEST(PlayRunner, TheResultFrameDoesNotWaitForTheWrites) {
  level_test::LevelRun run;
  HeldWriter writer;
  auto& saves = run.engine().services().saves;
  saves = std::make_unique<kv::SaveQueue>(
      true, [&](const std::string& path, std::string_view bytes) { return writer.write(path, bytes); });
  const std::string record = run.world.dataDir().file("attempt.kvr");
  run.enter(GAME_MODES::LEVEL, 1, true, std::nullopt, record);
  ASSERT_TRUE(run.until([&] { return run.driver->reported(); }, 120));
  EXPECT_FALSE(writer.opened()) << "the result frame waited for the writer thread";
  writer.letThrough();
  ASSERT_TRUE(run.until([&] { return run.driver->finished(); }, 10));
  EXPECT_EQ(run.driver->exitCode(), 0);
  EXPECT_TRUE(std::filesystem::exists(record));
  saves = std::make_unique<kv::SaveQueue>(false);  // gone before the writer it points to
}
