// The level clock: its text, the stars of a finished attempt, the countdown
// of timed missions and when it stands still.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/play/mini_level.h"

using play_test::MiniLevel;
using play_test::MiniLevelOptions;

TEST(TimerText, WholeMinutesAndSecondsTruncated) {
  // 125.7 is two minutes and five seconds with the rest cut off. 59.99 stays at 59 and does not
  // turn into a full minute.
  struct Case {
    float shown;
    const char* text;
  } cases[] = {{125.7f, "02 : 05"}, {59.99f, "00 : 59"}, {0, "00 : 00"}, {600, "10 : 00"}, {3599.5f, "59 : 59"}};
  for (const auto& c : cases) EXPECT_EQ(Timer::clockText(c.shown), c.text) << c.shown;
}

TEST(TimerStars, ShareOfTheBudgetLeft) {
  // Three stars need at least 30 % of the budget left and two at least 15 %, both edges included:
  // 120 less 84 leaves 36, exactly 30 %. A share that is not a number fails both comparisons and
  // ends at one star.
  struct Case {
    float budget, elapsed;
    int stars;
  } cases[] = {
      {120, 60, 3},    // 50 % left
      {120, 84, 3},    // exactly 30 %
      {120, 100, 2},   // about 16.7 %
      {120, 102, 2},   // exactly 15 %
      {120, 110, 1},   // about 8.3 %
      {120, 130, 1},   // over budget
      {0, 10, 1},      // no budget
      {0, 0, 1},       // not a number
  };
  for (const auto& c : cases) {
    MiniLevelOptions o;
    o.budget = c.budget;
    o.vehicle = false;
    MiniLevel m(o);
    m.load();
    m.s.timer->time = c.elapsed;
    EXPECT_EQ(m.s.timer->getStars(), c.stars) << "budget " << c.budget << ", elapsed " << c.elapsed;
  }
}

TEST(TimerStars, MegaModeRatesAgainstTheCareerLevelOfTheSameNumber) {
  MiniLevelOptions o;
  o.mode = GAME_MODES::MEGA;
  o.level = 2;
  o.vehicle = false;
  MiniLevel m(o);
  m.load();
  m.s.levels->Levels[1]->time = 100;  // career level 2
  // Measured against this budget, 80 s would leave 92 % and earn three stars. The expected two can
  // come only from the career level.
  m.s.levels->MegaLevels[1]->time = 1000;
  m.s.timer->time = 80;  // 20 % of the career budget left
  EXPECT_EQ(m.s.timer->getStars(), 2);
}

TEST(TimerCountdown, TimedMissionOutOfTimeIsLost) {
  MiniLevelOptions o;
  o.timed = true;
  o.budget = 5;
  o.vehicle = false;
  MiniLevel m(o);
  m.load();
  // The 10 s are a limit for waiting; the clock should end the attempt after about five.
  ASSERT_TRUE(m.untilResult(10));
  EXPECT_FALSE(MConstants::isPlayerWin);
  EXPECT_TRUE(MConstants::isTimeOver);
  EXPECT_TRUE(MConstants::isGameOver);
  // Exactly 0, so the last step does not carry the countdown below zero.
  EXPECT_EQ(m.s.timer->tempTime, 0);
  EXPECT_EQ(m.s.timer->timerLabel->text, "00 : 00");
  EXPECT_NEAR(m.engine().time().time, 5.0, 0.1);
  EXPECT_EQ(m.s.result->winOrLose, "Lost");
}

TEST(TimerCountdown, SurvivalMissionOutOfTimeIsWon) {
  MiniLevelOptions o;
  o.timed = true;
  o.survival = true;
  o.budget = 3;
  o.vehicle = false;
  MiniLevel m(o);
  m.load();
  ASSERT_TRUE(m.untilResult(10));
  // The same end of the countdown counts as a win in a survival mission, and isTimeOver stays
  // down.
  EXPECT_TRUE(MConstants::isPlayerWin);
  EXPECT_FALSE(MConstants::isTimeOver);
  EXPECT_EQ(m.s.result->winOrLose, "Won");
}

TEST(TimerCountdown, OnlyCareerModeCountsDown) {
  for (GAME_MODES mode : {GAME_MODES::FREE, GAME_MODES::MEGA}) {
    MiniLevelOptions o;
    o.mode = mode;
    o.timed = true;
    o.budget = 2;
    o.vehicle = false;
    MiniLevel m(o);
    m.load();
    // Twice the budget passes without a result. In these modes tempTime follows the elapsed time
    // upwards, so the label reads 4 seconds.
    m.seconds(4.1);
    EXPECT_FALSE(m.resultShown()) << toString(mode);
    EXPECT_NEAR(m.s.timer->tempTime, m.s.timer->time, 1e-6) << toString(mode);
    EXPECT_NEAR(m.s.timer->time, 4.1, 0.05) << toString(mode);
    EXPECT_EQ(m.s.timer->timerLabel->text, "00 : 04") << toString(mode);
  }
}

TEST(TimerRuns, StandsStillDuringTheStoryAndAfterTheEnd) {
  MiniLevelOptions o;
  o.timed = true;
  o.budget = 60;
  o.storyCamera = true;
  o.vehicle = false;
  MiniLevel m(o);
  m.frames(1);  // the scene loads after a frame of the menus
  m.load();
  m.frames(1);
  // One step has already been taken off the 60 s, and from then on the value must not move during
  // the story. Cutting the fraction makes the label read 59.
  const float shown = m.s.timer->tempTime;
  EXPECT_LT(shown, 60);
  EXPECT_GT(shown, 59.9f);
  m.seconds(10);
  EXPECT_EQ(m.s.timer->tempTime, shown);
  EXPECT_EQ(m.s.timer->timerLabel->text, "00 : 59");
  // 16 s have passed since the story began and it takes 14, so about two seconds of play are gone
  // from the 60.
  m.seconds(6);  // the story is over after 14 s
  EXPECT_TRUE(MConstants::isGameStarted);
  EXPECT_NEAR(m.s.timer->tempTime, 60 - 2, 0.15);
  // Raising this flag alone stops the clock, without a result screen.
  MConstants::isGameOver = true;
  const float stopped = m.s.timer->time;
  m.seconds(2);
  EXPECT_EQ(m.s.timer->time, stopped);
}

TEST(TimerRuns, ResetTimeRestartsTheCountdown) {
  MiniLevelOptions o;
  o.timed = true;
  o.budget = 30;
  o.vehicle = false;
  MiniLevel m(o);
  m.load();
  m.seconds(10);
  // Raised by hand, to show that resetTime lowers it along with restarting the clock.
  MConstants::isTimeOver = true;
  m.s.timer->resetTime();
  EXPECT_FALSE(MConstants::isTimeOver);
  // The remaining time is worked out again as frames run; without the reset it would be near 20.
  m.frames(2);
  EXPECT_NEAR(m.s.timer->tempTime, 30, 0.05);
}

TEST(TimerRuns, SlowedGameSlowsTheClock) {
  MiniLevelOptions o;
  o.vehicle = false;
  MiniLevel m(o);
  m.load();
  m.frames(1);
  m.engine().time().timeScale = 0.001f;
  const float before = m.s.timer->time;
  m.seconds(10);
  // Ten seconds at a thousandth of the speed add 0.01 s. The tolerance leaves room for about one
  // ordinary frame.
  EXPECT_NEAR(m.s.timer->time - before, 0.01f, 0.021f);
}

TEST(TimerRuns, ALevelNumberWithoutALevelIsReportedAtSetUpAndTheClockStandsStill) {
  MiniLevelOptions o;
  o.level = 9;  // the scene holds three career levels
  o.vehicle = false;
  MiniLevel m(o);
  m.load();
  m.seconds(1);
  // The reports of setup and of the first second are counted here, and two more seconds must add
  // none.
  const std::size_t reports = m.world.logs().count("Levels has no level 9");
  EXPECT_GE(reports, 1u);
  m.seconds(2);
  EXPECT_EQ(m.world.logs().count("Levels has no level 9"), reports) << "not again every step";
  EXPECT_EQ(m.s.timer->time, 0);
  EXPECT_EQ(m.s.timer->getStars(), 1);
}

// What the level cards show for each star: the slowest tenth the clock still
// rates so, whatever the budget's float arithmetic does at the edge.
TEST(TimerStars, StarTimeIsTheSlowestTenthThatEarnsIt) {
  for (float budget : {17.0f, 28.0f, 45.0f, 52.0f, 60.0f, 70.0f, 90.0f, 120.0f, 37.5f}) {
    for (int stars : {2, 3}) {
      const float t = Timer::starTime(budget, stars);
      EXPECT_EQ(Timer::starsForTime(budget, t), stars) << budget << " " << stars;
      // One tenth slower must already cost the star. The time is rounded to whole tenths before
      // the step, so float error in t cannot blur it.
      EXPECT_LT(Timer::starsForTime(budget, static_cast<float>(std::lround(t * 10) + 1) / 10.0f), stars) << budget << " " << stars;
    }
  }
  // Three stars may use 70 % of the budget, 42 of 60 s, and two stars 85 %, 51 s.
  EXPECT_FLOAT_EQ(Timer::starTime(60, 3), 42);
  EXPECT_FLOAT_EQ(Timer::starTime(60, 2), 51);
}
