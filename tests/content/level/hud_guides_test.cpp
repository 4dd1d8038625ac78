// The HUD's guides on the virtual clock: the 3-2-1-GO countdown that holds
// the car and the clock, the checkpoint counter with the distance to the next
// gate and its missed notice, and the course map.
#include <gtest/gtest.h>

#include <algorithm>

#include "content/level/course_map.h"
#include "content/level/hud_guides.h"
#include "content/level/scene_parts.h"
#include "tests/content/level/level_run.h"

using content::level::CourseProgress;
using content::level::StartCountdown;

namespace {

// Distance over the ground: a change of height alone reads as 0, so a car settling on its wheels
// has not moved.
float flat(kv::Vec3 a, kv::Vec3 b) { return kv::Vec3{a.x - b.x, 0, a.z - b.z}.length(); }

// Gives the first match, or null when there is none; a test that uses the result unchecked relies
// on the level having built the object.
template <class T>
T* find(kv::Engine& e) {
  auto all = e.findObjectsOfType<T>(true);
  return all.empty() ? nullptr : all.front();
}

}  // namespace

TEST(Countdown, ThreeTwoOneGoWithTheCarAndTheClockHeld) {
  level_test::LevelRun run;
  run.enter(GAME_MODES::LEVEL, 1, /*autopilot=*/false);
  run.frame();
  StartCountdown* c = find<StartCountdown>(run.engine());
  ASSERT_NE(c, nullptr);
  // The step times below count from this moment on the virtual clock, not from the entering of the
  // level.
  const double start = run.engine().time().time;
  const kv::Vec3 at = run.player()->transform().position();
  // Held to the end of the test, so the same input shows both that the car is kept still before GO
  // and that it leaves after it.
  run.engine().input().pressKey(kv::Key::Up);  // the player is eager

  struct Step {
    double t;
    const char* shown;
    bool started;
  } steps[] = {{0.5, "3", false}, {1.5, "2", false}, {2.5, "1", false}, {3.3, "GO!", true}};
  for (const Step& s : steps) {
    run.until([&] { return run.engine().time().time >= start + s.t; }, 5);
    EXPECT_TRUE(c->caption->gameObject().activeInHierarchy()) << s.t;
    EXPECT_EQ(c->caption->text, s.shown) << s.t;
    EXPECT_EQ(MConstants::isGameStarted, s.started) << s.t;
    if (!s.started) {
      EXPECT_EQ(run.timer()->time, 0.0f) << "the clock waits, " << s.t;
      EXPECT_LT(flat(run.player()->transform().position(), at), 0.3f) << "the car waits, " << s.t;
    }
  }
  EXPECT_TRUE(c->go->isPlaying());
  // One tick for each of 3, 2 and 1; GO has a sound of its own.
  EXPECT_EQ(c->tick->playCount(), 3u);
  // The last step is 3.3 s after the start and GO comes at 3 s, which leaves 0.3 s on the level's
  // clock.
  EXPECT_NEAR(run.timer()->time, 0.3f, 0.05f) << "the clock runs from GO";
  run.seconds(1);
  EXPECT_FALSE(c->caption->gameObject().activeInHierarchy());
  EXPECT_GT(flat(run.player()->transform().position(), at), 1.0f) << "the car goes at GO";
}

TEST(Countdown, FollowsTheStoryOfALevelThatHasOne) {
  level_test::LevelRun run;
  run.enter(GAME_MODES::LEVEL, 3, /*autopilot=*/false);  // a story camera of 14 s
  // One second short of the story's end, so the countdown must not have begun. Two seconds on, at
  // 15 s, it is running but has not released the car; at 18 s its three seconds are over.
  run.seconds(13);
  StartCountdown* c = find<StartCountdown>(run.engine());
  EXPECT_FALSE(c->counting());
  run.seconds(2);
  EXPECT_TRUE(c->counting());
  EXPECT_FALSE(MConstants::isGameStarted);
  run.seconds(3);
  EXPECT_TRUE(MConstants::isGameStarted);
}

TEST(CourseProgressHud, CountsCheckpointsPassedAndToGoAndNoticesAMiss) {
  level_test::LevelRun run;
  run.enter(GAME_MODES::LEVEL, 1, /*autopilot=*/false);
  run.until([] { return MConstants::isGameStarted; }, 5);
  CourseProgress* p = find<CourseProgress>(run.engine());
  ASSERT_NE(p, nullptr);
  // One more frame lets the HUD write its text after the start before it is read.
  run.frame();
  EXPECT_EQ(p->counter->text, "CHECKPOINT 0/4");

  // Round the first gate (at z = 50, 12 m wide) on its right: a miss.
  run.steer({{{16, 0, 35}, 10, 3}, {{16, 0, 62}, 10, 3}});
  // The waypoints at x = 16 pass well outside a gate 12 m wide, which the later path takes at x =
  // 0.
  ASSERT_TRUE(run.until([&] { return p->misses() > 0; }, 15));
  EXPECT_TRUE(p->missedNotice->activeInHierarchy());
  EXPECT_EQ(p->passed(), 0);
  run.seconds(3);
  EXPECT_FALSE(p->missedNotice->activeInHierarchy()) << "the notice goes again";

  // Back round and through it: counted, and no miss for that.
  run.steer({{{16, 0, 80}, 8, 4}, {{-10, 0, 80}, 8, 4}, {{-4, 0, 30}, 8, 4}, {{0, 0, 40}, 8, 3}, {{0, 0, 60}, 10, 3}});
  // The way back from (-10, 80) to (-4, 30) crosses the gate's line at about x = -6.4 and against
  // the course. The miss count must still be 1 afterwards, so neither this crossing nor the proper
  // pass may add to it.
  ASSERT_TRUE(run.until([&] { return p->passed() == 1; }, 40));
  run.frame();
  EXPECT_EQ(p->counter->text, "CHECKPOINT 1/4");
  EXPECT_EQ(p->misses(), 1);
}

TEST(NitroHud, TheGaugeEmptiesAndLightsWhileTheNitroFires) {
  level_test::LevelRun run;
  run.enter(GAME_MODES::LEVEL, 1, /*autopilot=*/false);
  run.until([] { return MConstants::isGameStarted; }, 5);
  auto* gauge = find<content::level::NitroGauge>(run.engine());
  ASSERT_NE(gauge, nullptr);
  run.frame();
  EXPECT_FALSE(gauge->firing());
  EXPECT_FLOAT_EQ(gauge->fill->fillAmount(), 1.0f);
  // Taken before the nitro fires, as the caption's colour while firing is compared with it.
  const kv::Color idle = gauge->caption->color;
  run.engine().input().pressKey(kv::Key::Up);
  run.engine().input().pressKey(kv::Key::LeftShift);
  run.seconds(1);
  EXPECT_TRUE(gauge->firing());
  EXPECT_LT(gauge->fill->fillAmount(), 0.9f);
  EXPECT_NE(gauge->caption->color.b, idle.b) << "lit";
  EXPECT_EQ(gauge->nitroButton->color.a, gauge->lit.a);
  run.engine().input().releaseKey(kv::Key::LeftShift);
  // A short wait is enough for the gauge to drop its lit look; the gas key is still held, so only
  // the nitro key can be the cause.
  run.seconds(0.2);
  EXPECT_FALSE(gauge->firing());
  EXPECT_EQ(gauge->nitroButton->color.a, gauge->idle.a);
}

TEST(ResultSummary, TheResultScreenShowsTheTimeCashAndExperienceEarned) {
  level_test::LevelRun run;
  run.enter(GAME_MODES::LEVEL, 2);  // the autopilot drives
  ASSERT_TRUE(run.until([&] { return run.resultShown(); }, 120));
  run.frame();
  kv::GameObject* win = run.hud()->gameOverMenu->find("GameOverMenu/WinUI");
  ASSERT_NE(win, nullptr);
  ASSERT_TRUE(win->activeInHierarchy());
  auto text = [&](const char* name) { return win->find(name)->GetComponent<kv::Text>()->text; };
  // Formatted by the menu's own function from the level's timer, so the check covers the value
  // shown and not a second way of rounding it.
  EXPECT_EQ(text("TimeValue"), GameOverMenuManager::FloatToTime(run.timer()->time, "0:00.0"));
  // stoi throws on text that does not begin with a number, so an unfilled label fails the test
  // too.
  const int cash = std::stoi(text("CashValue")), xp = std::stoi(text("XpValue"));
  EXPECT_GE(cash, 500);
  EXPECT_LT(cash, 1000);
  EXPECT_GE(xp, 200);
  EXPECT_LT(xp, 300);
  EXPECT_GE(std::stoi(text("GoldReward")), 100);
  EXPECT_EQ(win->GetComponent<kv::Image>()->color.a, 1.0f) << "no text over the scene";
}

TEST(CourseProgressHud, TheDistanceToTheNextGateShrinksAsTheCarDrivesAtIt) {
  // Distances below zero show as 0, those under 1000 m to the metre, and longer ones in tens: 1234
  // becomes 1230.
  struct Case {
    float metres;
    const char* shown;
  } cases[] = {{0, "NEXT 0 m"}, {-3, "NEXT 0 m"}, {26.4f, "NEXT 26 m"}, {999.4f, "NEXT 999 m"}, {1234, "NEXT 1230 m"}};
  for (const Case& c : cases) EXPECT_EQ(CourseProgress::distanceText(c.metres), c.shown) << c.metres;
  EXPECT_EQ(CourseProgress::counterText(4, 4), "CHECKPOINTS 4/4");

  level_test::LevelRun run;
  run.enter(GAME_MODES::LEVEL, 1);  // the autopilot drives
  StartCountdown* countdown = find<StartCountdown>(run.engine());
  // Waits for the countdown to begin before waiting for its end, since counting() is false
  // beforehand as well and the second wait would return at once.
  ASSERT_TRUE(run.until([&] { return countdown->counting(); }, 25));
  ASSERT_TRUE(run.until([&] { return !countdown->counting(); }, 5));
  CourseProgress* p = find<CourseProgress>(run.engine());
  run.frame();
  ASSERT_TRUE(p->distance->gameObject().activeInHierarchy());
  // Skips the five characters of "NEXT "; stoi then stops at the space before the unit, so "NEXT
  // 26 m" gives 26.
  auto metres = [&] { return std::stoi(p->distance->text.substr(5)); };
  const int first = metres();
  const CheckPoint* gate = p->nextGate();
  // The straight distance with height included; the tolerance of 1 takes up the rounding to whole
  // metres.
  EXPECT_NEAR(first, (gate->transform().position() - run.player()->transform().position()).length(), 1);
  run.seconds(2);
  // The two readings compare only while the gate is the same, as passing it would make the
  // distance jump to the next one.
  EXPECT_EQ(p->nextGate(), gate);
  EXPECT_LT(metres(), first - 8);
}

TEST(CourseMapHud, DrawsTheRacingLineAndPutsTheCarAndTheNextGateOnIt) {
  level_test::LevelRun run;
  run.enter(GAME_MODES::LEVEL, 1);
  run.until([] { return MConstants::isGameStarted; }, 25);
  run.seconds(3);
  auto* map = find<content::level::CourseMap>(run.engine());
  ASSERT_TRUE(map && map->drawn());
  const std::shared_ptr<kv::Texture> picture = map->picture->sprite;
  ASSERT_TRUE(picture);
  // Reads the picture's opacity at a map position. Map y grows upwards while the picture's rows
  // run downwards, hence 1 - m.y; the clamp keeps a position of exactly 1 in the last column or
  // row. Each pixel takes four bytes, with alpha the fourth.
  auto alphaAt = [&](kv::Vec2 m) {
    const int x = std::clamp(static_cast<int>(m.x * picture->width), 0, picture->width - 1);
    const int y = std::clamp(static_cast<int>((1 - m.y) * picture->height), 0, picture->height - 1);
    return picture->rgba[(static_cast<std::size_t>(y) * picture->width + x) * 4 + 3];
  };
  // The line is drawn through every point of the route, and the map is clear far from it.
  const auto* route = content::level::activeCourse()->GetComponent<content::level::CourseRoute>();
  ASSERT_FALSE(route->points.empty());
  for (const content::level::RoutePoint& pt : route->points) {
    const kv::Vec2 m = map->frame().toMap(pt.pos);
    EXPECT_GT(m.x, 0.0f);
    EXPECT_LT(m.x, 1.0f);
    EXPECT_GT(alphaAt(m), 200) << pt.pos.x << "," << pt.pos.z;
  }
  int clear = 0;
  // Starts at the first alpha byte and steps by whole pixels, counting those fully transparent;
  // more than half of the picture must be.
  for (std::size_t i = 3; i < picture->rgba.size(); i += 4) clear += picture->rgba[i] == 0;
  EXPECT_GT(clear, picture->width * picture->height / 2);

  const kv::Vec2 car = map->frame().toMap(run.player()->transform().position());
  // The markers are placed by their anchors, which are fractions of the map, so they compare
  // directly with what toMap gives.
  EXPECT_NEAR(map->car->anchorMin.x, car.x, 1e-4f);
  EXPECT_NEAR(map->car->anchorMin.y, car.y, 1e-4f);
  const CheckPoint* next = find<CourseProgress>(run.engine())->nextGate();
  ASSERT_TRUE(next);
  const kv::Vec2 gate = map->frame().toMap(next->transform().position());
  EXPECT_NEAR(map->gate->anchorMin.x, gate.x, 1e-4f);
  EXPECT_NEAR(map->gate->anchorMin.y, gate.y, 1e-4f);
  // Heading north-east-ish or not, the heading marker sits ahead of the car.
  const kv::Vec3 f = run.player()->transform().forward();
  const kv::Vec2 h{map->heading->anchorMin.x - car.x, map->heading->anchorMin.y - car.y};
  // World x runs along map x and world z along map y. A positive dot product puts the marker
  // within 90 degrees of the car's forward direction, whichever way the course has turned it.
  EXPECT_GT(h.x * f.x + h.y * f.z, 0.0f);
}
