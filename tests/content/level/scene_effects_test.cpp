// The effects of the level scene as the content places them: the weather
// file, the skidmark manager and the marking wheels, the guide arrow, the
// start swoop, and the scenery of the course being played.
#include <gtest/gtest.h>

#include "content/level/scene_effects.h"
#include "game/effects/camera_effects.h"
#include "game/effects/gate_lights.h"
#include "game/effects/helper_arrow.h"
#include "game/effects/looping_motions.h"
#include "game/effects/skidmarks.h"
#include "game/effects/vehicle_attached.h"
#include "game/effects/weather.h"
#include "game/effects/wheel_skidmarks.h"
#include "tests/content/level/level_run.h"

using content::level::CourseDataError;
using content::level::parseWeather;
using level_test::LevelRun;

TEST(WeatherFile, ListsTheLevelsWithWeatherAndRejectsWhatItCannotMean) {
  auto w = parseWeather(R"({"weather": [{"mode": "free"}, {"mode": "career", "level": 4, "rain": true}]})", "w.json");
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0].mode, "free");
  EXPECT_FALSE(w[0].rain);
  EXPECT_EQ(w[1].level, 4);
  EXPECT_TRUE(w[1].rain);

  struct Case {
    const char* text;
    const char* says;
  } bad[] = {
      {"{", "not valid JSON"},
      {R"({"weather": [], "snow": 1})", "unknown field 'snow'"},
      {R"({"weather": [{"mode": "moon"}]})", "weather entry 1: 'mode' must be"},
      {R"({"weather": [{"mode": "career"}]})", "missing field 'level'"},
      {R"({"weather": [{"mode": "mega", "level": 0}]})", "'level' must be 1 or more"},
      {R"({"weather": [{"mode": "free", "rain": "yes"}]})", "'rain' must be true or false"},
  };
  for (const Case& c : bad) {
    try {
      parseWeather(c.text, "w.json");
      ADD_FAILURE() << c.text;
    } catch (const CourseDataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

TEST(SceneEffects, ARainyCareerLevelHasItsRainMarksArrowSwoopAndScenery) {
  LevelRun run;
  run.enter(GAME_MODES::LEVEL, 4, false);  // the shipped weather file makes it rain here
  kv::Engine& e = run.engine();
  // The swoop waits for the start sequence to hand over the car.
  auto swoop = [&] {
    auto* s = e.findObjectOfType<FieldOfViewWithTime>(true);
    return s && s->enabled();
  };
  run.frame();
  ASSERT_TRUE(run.until(swoop, 30));
  run.frame();

  auto* weather = e.findObjectOfType<WeatherEffcetManager>();
  ASSERT_NE(weather, nullptr);
  EXPECT_TRUE(weather->rainEffect->activeSelf());
  EXPECT_EQ(e.renderSettings().ambientLight, WeatherEffcetManager::kRainyAmbient);

  // Every wheel of the player's car marks into the scene's one manager.
  auto* marks = e.findObjectOfType<SAICSkidmarks>();
  ASSERT_NE(marks, nullptr);
  auto wheels = run.player()->GetComponentsInChildren<SAICWheelSkidmarks>();
  ASSERT_EQ(wheels.size(), 4u);
  for (auto* w : wheels) EXPECT_EQ(w->skidmarks.getIfAlive(), marks);
  EXPECT_EQ(run.player()->GetComponentsInChildren<LightsController>().size(), 1u);

  // The swoop starts wide with control and hands back to the chase view.
  auto* rig = e.findObjectOfType<vehicle::CarCamera>();
  ASSERT_NE(rig, nullptr);
  EXPECT_GT(rig->camera()->fieldOfView, 90);
  run.seconds(1.5);
  EXPECT_LT(rig->camera()->fieldOfView, 80);

  // The arrow rides with the camera and points at the open checkpoint.
  auto* arrow = e.findObjectOfType<Helper>();
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->gameObject().parent(), &rig->gameObject());
  ASSERT_TRUE(arrow->Target);
  EXPECT_EQ(arrow->Target.getIfAlive(), CheckPointController::instance->targetCheckPoint.getIfAlive());
  EXPECT_TRUE(arrow->gameObject().GetComponentInChildren<ArrowFacing>()) << "its mesh turns to the camera";

  // Of the course's checkpoints, the one the arrow points at carries the beacon.
  int beacons = 0;
  for (GateLights* g : e.findObjectsOfType<GateLights>()) {
    EXPECT_EQ(g->beacon->activeSelf(), g->target.getIfAlive() == arrow->Target.getIfAlive());
    beacons += g->beacon->activeSelf();
  }
  EXPECT_EQ(beacons, 1);

  // Only the played course's scenery is live: one flock of birds.
  EXPECT_EQ(e.findObjectsOfType<MovingBird>().size(), 6u);
}

TEST(SceneEffects, FreeDriveHasNoArrowAndALevelWithoutWeatherKeepsItsSky) {
  LevelRun run;
  run.enter(GAME_MODES::FREE, 1, false);
  run.seconds(1);
  EXPECT_EQ(run.engine().findObjectOfType<Helper>(), nullptr) << "the arrow is switched off in free drive";

  LevelRun plain;
  plain.enter(GAME_MODES::LEVEL, 1, false);
  plain.seconds(0.5);
  EXPECT_EQ(plain.engine().findObjectOfType<WeatherEffcetManager>(true), nullptr);
  EXPECT_NE(plain.engine().findObjectOfType<SAICSkidmarks>(), nullptr);
}
