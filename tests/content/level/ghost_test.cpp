// The ghost in a level: it follows the level's best attempt on time (the
// autopilot's second attempt drives the same line as its first, so the two
// cars must stay together), the splits show at each checkpoint, the result
// screen tells the difference, and the setting turns the ghost off.
#include <gtest/gtest.h>

#include "content/session.h"
#include "engine/services/prefs.h"
#include "engine/services/services.h"
#include "engine/services/files.h"
#include "engine/services/sha256.h"
#include "game/menus/bests_board.h"
#include "game/play/vehicle_spawner.h"
#include "game/replay/world_ghosts.h"
#include "game/replay/ghost_car.h"
#include "game/replay/replay_recorder.h"
#include "tests/content/level/level_run.h"

namespace {

struct GhostRun {
  bool hadGhost = false;
  float farthest = 0;  // metres between the ghost and the player while driving
  std::vector<std::string> splits;
  std::string result;
  std::string owner;  // whose ghost the HUD named, while it did
  bool finished = false;
};

GhostRun drive(const std::string& dataDir, bool ghostsOn = true) {
  level_test::resetStatics();
  ReplayRecorder::next = {};
  content::SessionOptions o;
  o.dataDir = dataDir;
  o.seed = 3;
  o.logToStderr = false;
  o.play = "career:1";
  content::GameSession session(o);
  if (!ghostsOn) session.engine().services().prefs->SetInt(GhostCar::kPrefKey, 0);
  GhostRun r;
  if (!session.start()) return r;
  for (int i = 0; i < 60 * 300 && !session.finished(); ++i) {
    session.frame(1.0 / 60);
    GhostCar* ghost = GhostCar::instance.getIfAlive();
    if (!ghost) continue;
    kv::GameObject* model = ghost->model.getIfAlive();
    r.hadGhost = r.hadGhost || (model && model->activeInHierarchy());
    VehicleSpawner* spawner = VehicleSpawner::instance.getIfAlive();
    kv::GameObject* car = spawner ? spawner->player.getIfAlive() : nullptr;
    if (model && car && MConstants::isGameStarted && !MConstants::isGameOver)
      r.farthest = std::max(r.farthest, distance(model->transform().position(), car->transform().position()));
    if (kv::Text* split = ghost->splitLabel.getIfAlive(); split && split->gameObject().activeSelf())
      if (r.splits.empty() || r.splits.back() != split->text) r.splits.push_back(split->text);
    if (kv::Text* result = ghost->resultLabel.getIfAlive(); result && result->gameObject().activeSelf())
      r.result = result->text;
    if (kv::Text* owner = ghost->ownerLabel.getIfAlive(); owner && owner->gameObject().activeInHierarchy())
      r.owner = owner->text;
  }
  r.finished = session.finished() && session.exitCode() == 0;
  return r;
}

}  // namespace

TEST(Ghost, FollowsTheBestAttemptOnTimeWithSplitsAndTheResult) {
  kv::test::TempDir dir;
  const GhostRun first = drive(dir.path());
  ASSERT_TRUE(first.finished);
  EXPECT_FALSE(first.hadGhost);
  EXPECT_TRUE(first.splits.empty());
  EXPECT_EQ(first.result, "New best!");

  const GhostRun second = drive(dir.path());
  ASSERT_TRUE(second.finished);
  EXPECT_TRUE(second.hadGhost);
  // Interpolated between samples 0.1 s apart, it keeps within a few centimetres.
  EXPECT_LT(second.farthest, 0.25f);
  ASSERT_FALSE(second.splits.empty());
  for (const std::string& s : second.splits) EXPECT_EQ(s, "-0.0 s");
  EXPECT_EQ(second.result, "-0.0 s against your best");  // a tie is not a new best

  EXPECT_FALSE(drive(dir.path(), false).hadGhost);
}

// A world ghost chosen on the board drives instead of the player's own best:
// its splits show, the HUD names its driver and the result is told against
// them. One that is no longer kept, or no longer passes its check, leaves the
// player's own best to drive.
TEST(Ghost, AWorldGhostChosenOnTheBoardDrivesWithItsSplitsAndItsDriversName) {
  kv::test::TempDir dir;
  ASSERT_TRUE(drive(dir.path()).finished);
  // The attempt becomes a world ghost kept as a download, and the player's own best goes.
  const std::filesystem::path own = std::filesystem::path(dir.path()) / "replays" / "ghost-career-1.kvr";
  std::string bytes;
  ASSERT_TRUE(kv::readWholeFile(own.string(), bytes));
  const std::string id = kv::sha256Hex(bytes);
  kv::Log log;
  replay::Replay kept;
  std::string error;
  replay::WorldGhosts world(dir.path() + "/world-ghosts", log);
  ASSERT_TRUE(world.keep(id, bytes, kept, error)) << error;
  std::filesystem::remove(own);
  {
    kv::PreferenceStore prefs(dir.path() + "/prefs.json", log);
    replay::chooseRaceGhost(prefs, GAME_MODES::LEVEL, 1, {id, "Ace"});
  }

  const GhostRun race = drive(dir.path());
  ASSERT_TRUE(race.finished);
  EXPECT_TRUE(race.hadGhost);
  EXPECT_LT(race.farthest, 0.25f);
  ASSERT_FALSE(race.splits.empty());
  for (const std::string& split : race.splits) EXPECT_EQ(split, "-0.0 s");
  EXPECT_EQ(race.owner, "Ghost: Ace");
  EXPECT_EQ(race.result, "-0.0 s against Ace   New best!") << "the player had no best of their own left";

  // The download edited on disk: the player's own best (just made) drives.
  std::string edited = bytes;
  edited[edited.size() / 2] ^= 1;
  ASSERT_TRUE(kv::writeFileAtomically(world.path(id), edited));
  const GhostRun own2 = drive(dir.path());
  ASSERT_TRUE(own2.finished);
  EXPECT_TRUE(own2.hadGhost);
  EXPECT_EQ(own2.owner, "");
  EXPECT_EQ(own2.result, "-0.0 s against your best");
  EXPECT_FALSE(std::filesystem::exists(world.path(id))) << "a download that no longer passes is removed";
}

// WATCH of a downloaded ghost: the session plays it back from the downloads
// folder as it plays the player's own, then the menus return.
TEST(Ghost, ADownloadedGhostIsWatchedAsTheOwnOneIs) {
  kv::test::TempDir dir;
  ASSERT_TRUE(drive(dir.path()).finished);
  std::string bytes;
  ASSERT_TRUE(kv::readWholeFile(dir.path() + "/replays/ghost-career-1.kvr", bytes));
  kv::Log log;
  replay::Replay kept;
  std::string error;
  replay::WorldGhosts world(dir.path() + "/world-ghosts", log);
  ASSERT_TRUE(world.keep(kv::sha256Hex(bytes), bytes, kept, error)) << error;

  level_test::resetStatics();
  ReplayRecorder::next = {};
  content::SessionOptions o;
  o.dataDir = dir.path();
  o.seed = 3;
  o.logToStderr = false;
  content::GameSession session(o);
  ASSERT_TRUE(session.start());
  kv::Engine& e = session.engine();
  ASSERT_TRUE(level_test::runSessionUntil(session, [&] { return e.activeSceneName() == "UIScene"; }));
  BestsBoard::watchRequest = world.path(kv::sha256Hex(bytes));
  ASSERT_TRUE(level_test::runSessionUntil(session, [&] { return e.activeSceneName() == "MegaRamp_City"; }, 10));
  ReplayRecorder* playing = ReplayRecorder::instance.getIfAlive();
  ASSERT_TRUE(playing);
  EXPECT_EQ(playing->mode(), ReplayRecorder::Mode::PlayInputs);
  ASSERT_TRUE(level_test::runSessionUntil(session, [&] { return e.activeSceneName() == "UIScene"; }));
  EXPECT_FALSE(session.finished());
}

TEST(Ghost, SplitTextAndColour) {
  struct Case {
    float difference;
    const char* text;
    bool green;
  } cases[] = {{-1.2f, "-1.2 s", true}, {0.8f, "+0.8 s", false}, {0.04f, "+0.0 s", false},
               {-0.05f, "-0.1 s", true}, {0, "-0.0 s", true},  {12.345f, "+12.3 s", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(GhostCar::splitText(c.difference), c.text) << c.difference;
    EXPECT_EQ(GhostCar::splitColor(c.difference).g > 0.5f, c.green) << c.difference;
  }
}
