// Every ending of an attempt, played in the real level scene on the virtual
// clock: which flags it leaves, when the result screen comes, and what the
// result screen says.
#include <gtest/gtest.h>

#include "engine/physics/rigidbody.h"
#include "game/play/finish_line.h"
#include "game/play/health_kit.h"
#include "vehicle/vehicle_audio.h"
#include "tests/content/level/level_run.h"

using level_test::LevelRun;

namespace {

// Game time at which the attempt ended (isGameOver first raised).
double untilOver(LevelRun& run, double maxSeconds) {
  // A timeout here is an EXPECT, not an ASSERT, so the helper still returns the time at which the
  // wait gave up, and the caller's comparisons then run on that number.
  EXPECT_TRUE(run.until([] { return MConstants::isGameOver; }, maxSeconds));
  return run.engine().time().time;
}

// Game time at which the result screen is up. Callers subtract or compare it with the time from
// untilOver, which turns the pair into a measurement of the delay between the ending and its
// screen.
double untilResult(LevelRun& run, double maxSeconds) {
  EXPECT_TRUE(run.until([&] { return run.resultShown(); }, maxSeconds));
  return run.engine().time().time;
}

// One step of the clock, about 0.017 s. It is the tolerance for "at once"; delays of several
// seconds get two steps, because a timer fires on the first frame at or after its due time.
constexpr double kFrame = 1.0 / 60;

}  // namespace

TEST(Endings, HealthEmptiedByAnImpactLosesAtOnce) {
  LevelRun run;
  // Level 6 is also the 45 s survival mission, so the 20 s limit below keeps its clock from being
  // what ended the attempt.
  run.enter(GAME_MODES::LEVEL, 6, false);  // the walled arena
  HudMenuManager::Damage = 100;            // one hard hit is enough
  ASSERT_TRUE(run.until([] { return MConstants::isGameStarted; }, 5));
  const kv::Vec3 at = run.player()->transform().position();
  // The target lies 300 m away, far behind the wall, so the car is still being driven at it when
  // it hits.
  run.steer({{at + kv::Vec3{300, 0, 0}, 30, 0}});  // straight into the east wall
  const double over = untilOver(run, 20);
  EXPECT_TRUE(run.resultShown()) << "no revive without an ad policy: the result comes at once";
  // The screen is already up, so this second wait must end within one frame of the ending.
  EXPECT_NEAR(untilResult(run, 0.1), over, kFrame);
  EXPECT_FALSE(MConstants::isPlayerWin);
  EXPECT_LE(run.hud()->currentHealth, 0);
  EXPECT_GT(run.player()->transform().position().x, 80) << "it hit the wall";
  EXPECT_EQ(run.player()->GetComponentInChildren<vehicle::VehicleAudio>()->crashes(), 1) << "the damaging hit crashes";
  EXPECT_EQ(run.analytics->names().front(), "level_fail");
}

TEST(Endings, FinishCheckpointWinsFreezesAfterOneSecondAndShowsTheResultAfterFour) {
  // Passing true gives the run an ad policy, which a revive offer needs.
  LevelRun run(true);
  run.enter(GAME_MODES::LEVEL, 1);
  run.ads->rewardedReady = true;  // a win never offers the revive
  const double over = untilOver(run, 60);
  // Sampled at the ending and compared exactly further down: a stopped clock must not gain even
  // one frame.
  const float clock = run.timer()->time;
  EXPECT_TRUE(MConstants::isPlayerWin);
  auto* body = run.player()->GetComponent<kv::Rigidbody>();
  // The two waits bracket the one-second freeze: at 0.9 s the body still moves by physics, at 1.1
  // s it is kinematic.
  run.seconds(0.9);
  EXPECT_FALSE(body->isKinematic());
  run.seconds(0.2);
  EXPECT_TRUE(body->isKinematic());
  // About 1.1 s have passed since the ending, so the screen is due roughly 2.9 s into this wait.
  EXPECT_NEAR(untilResult(run, 4), over + 4, 2 * kFrame);
  EXPECT_FALSE(run.reviveShown());
  EXPECT_EQ(run.timer()->time, clock) << "the clock stopped at the finish";
  EXPECT_EQ(run.analytics->find("level_complete")->params.at("level_index"), "1");
  // StarsList counts from zero, so entry 0 belongs to level 1, while the unlocked level is a plain
  // level number.
  EXPECT_EQ(run.profile().StarsList[0], 3);
  EXPECT_EQ(run.profile().LastUnlockedLevel, 2);
}

TEST(Endings, FinishVolumeAfterTheFinishRampWinsFourSecondsLater) {
  LevelRun run(true);
  run.enter(GAME_MODES::LEVEL, 8);
  run.ads->rewardedReady = true;
  // This course ends in two stages: the ramp raises the win flag first, and the attempt goes on
  // until the finish volume raises isGameOver. The four seconds count from the second stage.
  ASSERT_TRUE(run.until([] { return MConstants::isPlayerWin; }, 60)) << "the finish ramp marks the win";
  EXPECT_FALSE(MConstants::isGameOver) << "marking the win does not end the attempt";
  const double over = untilOver(run, 30);
  EXPECT_NEAR(untilResult(run, 4.5), over + 4, 2 * kFrame);
  EXPECT_FALSE(run.reviveShown());
  EXPECT_EQ(run.hud()->gameOverMenu->GetComponent<GameOverMenuManager>()->winOrLose, "Won");
}

TEST(Endings, LapRaceEndsOnTheLastLapWithTheWinFlagAsTheCourseSetIt) {
  LevelRun run;
  run.enter(GAME_MODES::LEVEL, 10);
  const double over = untilOver(run, 200);
  // Unlike the finish volume and the finish checkpoint, the last lap brings the result with no
  // four-second delay.
  EXPECT_NEAR(untilResult(run, 0.1), over, kFrame) << "GameOver at once";
  EXPECT_EQ(run.levels()->PlayerLaps, 3);  // the start crossing and two laps
  EXPECT_EQ(run.levels()->PlayerPosition, 1);
  EXPECT_TRUE(MConstants::isPlayerWin) << "set by the finish ramp on the lap";
  EXPECT_GT(run.levels()->endTime, 0);
}

TEST(Endings, WrongWayOverTheFinishLineExplodesAndLosesFiveSecondsLater) {
  LevelRun run;
  run.enter(GAME_MODES::LEVEL, 10, false);
  run.until([] { return MConstants::isGameStarted; }, 20);
  run.frame();
  kv::GameObject* car = run.player();
  // Past the line, facing back down the start straight.
  car->transform().setPositionAndRotation({0, 0.5f, 40}, kv::Quat::euler(0, 180, 0));
  // From z = 40 the target at z = -60 leads back across the line, against the direction of the
  // lap.
  run.steer({{{0, 0, -60}, 20, 0}});
  auto* explosion = run.engine().findObjectOfType<ExplosionController>();
  ASSERT_NE(explosion, nullptr);
  // The crossing only schedules the ending, so isGameOver would be too late a signal. The pending
  // gameOver call marks the moment of the crossing, from which the five seconds are measured.
  ASSERT_TRUE(run.until([] { return FinishLineController::instance && MConstants::isPlayerWin == false &&
                                    FinishLineController::instance->IsInvoking("gameOver"); },
                        20));
  const double crossed = run.engine().time().time;
  EXPECT_TRUE(explosion->particle->activeInHierarchy());
  EXPECT_TRUE(explosion->particle->GetComponent<kv::AudioSource>()->isPlaying()) << "it bangs";
  EXPECT_EQ(run.levels()->PlayerLaps, 0) << "the counting volume ignored the crossing";
  EXPECT_NEAR(untilResult(run, 6), crossed + 5, 2 * kFrame);
  EXPECT_FALSE(MConstants::isPlayerWin);
  EXPECT_EQ(run.hud()->gameOverMenu->GetComponent<GameOverMenuManager>()->winOrLose, "Lost");
}

TEST(Endings, TimedMissionRunsOutAndLoses) {
  LevelRun run;
  run.enter(GAME_MODES::LEVEL, 1, false);  // nobody drives
  run.until([] { return MConstants::isGameStarted; }, 5);  // after the countdown
  // The mission clock waits for the countdown, so the budget is measured from here and not from
  // entering the level.
  const double began = run.engine().time().time;
  const double over = untilOver(run, 70);
  // Level 1 has a budget of 60 s; the tolerance of 0.1 s is six frames.
  EXPECT_NEAR(over - began, 60, 0.1);
  EXPECT_TRUE(run.resultShown());
  // This flag tells running out of time apart from the other ways to lose.
  EXPECT_TRUE(MConstants::isTimeOver);
  EXPECT_FALSE(MConstants::isPlayerWin);
  EXPECT_EQ(run.timer()->timerLabel->text, "00 : 00");
}

TEST(Endings, SurvivalMissionOutlastedWins) {
  LevelRun run;
  run.enter(GAME_MODES::LEVEL, 6);
  run.until([] { return MConstants::isGameStarted; }, 5);  // after the countdown
  const double began = run.engine().time().time;
  const double over = untilOver(run, 60);
  // The mission lasts 45 s from the start; the limit of 60 s leaves room for a late ending to show
  // up as a wrong number.
  EXPECT_NEAR(over - began, 45, 0.1);
  EXPECT_TRUE(run.resultShown());
  EXPECT_TRUE(MConstants::isPlayerWin);
  // Here the clock running down is the goal, so it must not be reported as a time-out.
  EXPECT_FALSE(MConstants::isTimeOver);
}

// Three answers to the same dialog must leave the same state: result shown, dialog closed, normal
// time scale, attempt lost. Each case plays a fresh run up to the time-out.
TEST(Endings, DecliningTheReviveOrNotFinishingTheAdShowsTheResult) {
  struct Case {
    const char* name;
    std::function<void(LevelRun&, ReviveMenuManager&)> answer;
  } cases[] = {
      {"declined", [](LevelRun&, ReviveMenuManager& dialog) { dialog.NoRevive(); }},
      {"ad closed early",
       [](LevelRun& run, ReviveMenuManager& dialog) {
         // The ad really starts here. The lines after the wait stand in for the policy's report:
         // the revive flag is cleared first, then the HUD is told to end the attempt.
         dialog.YesRevive();
         EXPECT_EQ(run.ads->rewardedShows, 1);
         run.seconds(0.5);
         // The ad policy reports the cancelled ad.
         AdsManager::isRevive = false;
         run.hud()->GameOverByNoRevive();
       }},
      {"no ad any more",
       [](LevelRun& run, ReviveMenuManager& dialog) {
         // The ad was ready when the dialog opened and is gone when the player accepts, so
         // accepting must lead to the result as well.
         run.ads->rewardedReady = false;
         dialog.YesRevive();
       }},
  };
  for (const auto& c : cases) {
    LevelRun run(true);
    run.enter(GAME_MODES::LEVEL, 1, false);
    run.ads->rewardedReady = true;
    // The 60 s budget plus a countdown of about 3 s fits within the limit of 70.
    untilOver(run, 70);  // out of time
    ASSERT_TRUE(run.reviveShown()) << c.name;
    EXPECT_FALSE(run.resultShown()) << c.name;
    // The open dialog changes the time scale, which is why the checks after the answer want it
    // back at 1.
    EXPECT_FLOAT_EQ(run.engine().time().timeScale, kDialogTimeScale);
    auto* dialog = run.hud()->reviveMenu->GetComponent<ReviveMenuManager>();
    c.answer(run, *dialog);
    run.frame();
    EXPECT_TRUE(run.resultShown()) << c.name;
    EXPECT_FALSE(run.reviveShown()) << c.name;
    EXPECT_EQ(run.engine().time().timeScale, 1) << c.name;
    EXPECT_EQ(dialog->gameObject().activeSelf(), false);
    EXPECT_EQ(run.hud()->gameOverMenu->GetComponent<GameOverMenuManager>()->winOrLose, "Lost") << c.name;
  }
}

TEST(Endings, AWatchedReviveAdContinuesTheAttempt) {
  LevelRun run(true);
  run.enter(GAME_MODES::LEVEL, 1, false);
  run.ads->rewardedReady = true;
  run.until([] { return MConstants::isGameStarted; }, 5);  // after the countdown
  run.steer({{run.player()->transform().position() + kv::Vec3{0, 0, 48}, 15, 0}});  // through the first gate
  untilOver(run, 70);
  ASSERT_TRUE(run.reviveShown());
  kv::GameObject* reset = CheckPointController::instance->resetPoint.get();
  run.hud()->reviveMenu->GetComponent<ReviveMenuManager>()->YesRevive();
  run.hud()->Revive();  // the ad policy reports the watched ad
  EXPECT_FALSE(MConstants::isGameOver);
  // No frame runs between the revive and this reading, so the car has had no time to fall from the
  // 3 m above the reset point where it was placed.
  const kv::Vec3 p = run.player()->transform().position();
  EXPECT_NEAR(distance(p, reset->transform().position() + kv::Vec3{0, 3, 0}), 0, 0.01);
  run.seconds(1);
  // tempTime counts down: 60 s less the one second just played is 59. Without a refill it would
  // still be near zero and the attempt would end again.
  EXPECT_NEAR(run.timer()->tempTime, 59, 0.1) << "the countdown starts again from the full budget";
  EXPECT_FALSE(run.resultShown());
}
