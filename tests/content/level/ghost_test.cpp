// The ghost in a level: it follows the level's best attempt on time (the
// autopilot's second attempt drives the same line as its first, so the two
// cars must stay together), the splits show at each checkpoint, the result
// screen tells the difference, and the setting turns the ghost off.
#include <gtest/gtest.h>

#include "content/session.h"
#include "engine/services/prefs.h"
#include "engine/services/services.h"
#include "game/play/vehicle_spawner.h"
#include "game/replay/ghost_car.h"
#include "game/replay/replay_recorder.h"
#include "tests/content/level/level_run.h"

namespace {

struct GhostRun {
  bool hadGhost = false;
  float farthest = 0;  // metres between the ghost and the player while driving
  std::vector<std::string> splits;
  std::string result;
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
