// Level setup: which course the mode switches on, how the scene is dressed,
// opponents hidden by the profile, and the start sequence with and without a
// story camera.
#include <gtest/gtest.h>

#include "tests/game/play/mini_level.h"
#include "vehicle/vehicle_prefab.h"

using play_test::MiniLevel;
using play_test::MiniLevelOptions;

// Level numbers count from 1 and the course lists from 0, so career level 3 is Levels[2]. Free
// drive is given number 2 as well, to show that the number switches no career course on there.
TEST(LevelSetup, TheModeSwitchesOnOneCourse) {
  struct Case {
    GAME_MODES mode;
    int level;
  } cases[] = {{GAME_MODES::FREE, 2}, {GAME_MODES::LEVEL, 2}, {GAME_MODES::LEVEL, 3}, {GAME_MODES::MEGA, 1}};
  for (const auto& c : cases) {
    MiniLevelOptions o;
    o.mode = c.mode;
    o.level = c.level;
    o.vehicle = false;
    MiniLevel m(o);
    m.load();
    LevelsManager& lm = *m.s.levels;
    // The shared instance is a weak reference, so it is compared through getIfAlive().
    EXPECT_EQ(LevelsManager::instance.getIfAlive(), &lm);
    // The bounds 3 and 2 match the default careerLevels and megaLevels of MiniLevelOptions.
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(lm.Levels[i]->gameObject().activeSelf(), c.mode == GAME_MODES::LEVEL && i == c.level - 1)
          << toString(c.mode) << " career " << i + 1;
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(lm.MegaLevels[i]->gameObject().activeSelf(), c.mode == GAME_MODES::MEGA && i == c.level - 1)
          << toString(c.mode) << " mega " << i + 1;
    EXPECT_EQ(m.s.freeCourse->activeSelf(), c.mode == GAME_MODES::FREE);
    EXPECT_EQ(m.s.env->activeSelf(), c.mode == GAME_MODES::MEGA);
  }
}

TEST(LevelSetup, MegaModeUsesTheCitySky) {
  auto sky = std::make_shared<kv::Material>();
  MiniLevelOptions o;
  o.mode = GAME_MODES::MEGA;
  o.vehicle = false;
  // The extra callback runs while the scene is being built, so the sky is in place before the
  // controller starts.
  o.extra = [&](kv::Engine&, play_test::MiniLevelScene& s) { s.levels->citySkyBox = sky; };
  MiniLevel m(o);
  m.load();
  EXPECT_EQ(m.engine().renderSettings().skybox, sky);
}

namespace {
// The name is what tells one texture from another in the checks below.
std::shared_ptr<kv::Texture> tex(const std::string& name) {
  auto t = std::make_shared<kv::Texture>();
  t->name = name;
  return t;
}
}  // namespace

TEST(LevelSetup, DressingPicksARampTextureUniformlyWithItsMatchingBase) {
  MiniLevelOptions o;
  o.mode = GAME_MODES::MEGA;
  o.vehicle = false;
  MiniLevel m(o);
  m.load();
  LevelsManager& lm = *m.s.levels;
  // Filled in after load(), so the start-up run cannot have used these lists. Each direct Start()
  // call below makes a new draw.
  lm.megaMaterial = std::make_shared<kv::Material>();
  lm.megaBaseMaterial = std::make_shared<kv::Material>();
  for (int i = 0; i < 3; ++i) {
    lm.megaTextures.push_back(tex("ramp" + std::to_string(i)));
    lm.megaBaseTextures.push_back(tex("base" + std::to_string(i)));
  }
  int seen[3] = {};
  const int draws = 3000;
  for (int k = 0; k < draws; ++k) {
    lm.Start();
    const std::string ramp = lm.megaMaterial->mainTexture->name;
    // Reads the index from the last character, which works only for single digits; "ramp2" gives
    // 2.
    const int i = ramp.back() - '0';
    // The ramp and base lists are parallel: both picks must come from the same index.
    ASSERT_EQ(lm.megaBaseMaterial->mainTexture->name, "base" + std::to_string(i));
    ++seen[i];
  }
  // Each texture is expected 1000 times in 3000 draws, so the counts must lie between 850 and
  // 1150. The standard deviation is about 26, which makes the margin nearly six of them.
  for (int i = 0; i < 3; ++i) {
    EXPECT_GT(seen[i], draws / 3 - 150) << i;
    EXPECT_LT(seen[i], draws / 3 + 150) << i;
  }
}

TEST(LevelSetup, DressingOutsideMegaModeUsesTheLevelBase) {
  for (GAME_MODES mode : {GAME_MODES::FREE, GAME_MODES::LEVEL}) {
    MiniLevelOptions o;
    o.mode = mode;
    o.vehicle = false;
    auto base = tex("levelBase");
    auto material = std::make_shared<kv::Material>();
    o.extra = [&](kv::Engine&, play_test::MiniLevelScene& s) {
      auto* lm = s.levels;
      lm->megaBaseMaterial = material;
      lm->levelBaseTextures = base;
      // The mega lists are filled too, so a wrong pick would show up as another texture instead of
      // passing unnoticed.
      lm->megaTextures = {tex("ramp")};
      lm->megaBaseTextures = {tex("megaBase")};
    };
    MiniLevel m(o);
    m.load();
    m.frames(1);
    EXPECT_EQ(material->mainTexture, base) << toString(mode);
  }
}

TEST(LevelSetup, OpponentsAreHiddenWhileTheProfileModeIsOne) {
  for (int profileMode : {1, 0}) {
    std::vector<kv::GameObject*> cars;
    MiniLevelOptions o;
    o.vehicle = false;
    o.extra = [&](kv::Engine& e, play_test::MiniLevelScene& s) {
      Level& level = *s.levels->Levels[0];
      for (int i = 0; i < 2; ++i) {
        vehicle::VehicleSpec blueprint;
        blueprint.role = vehicle::VehicleRole::Opponent;
        blueprint.name = "Opponent" + std::to_string(i);
        auto& car = vehicle::buildVehicle(e, blueprint);
        // The cars hang under the level, so the test reads activeSelf(), the car's own flag, which
        // does not depend on whether the parent is on.
        car.setParent(&level.gameObject());
        level.smartCarList.push_back(car.GetComponent<SAICSmartAICar>());
        cars.push_back(&car);
      }
    };
    MiniLevel m(o);
    // The store is made in the constructor, so the profile can be changed before load(), in time
    // for the level's start-up.
    m.profile().CurrentMode = profileMode;
    m.load();
    for (auto* car : cars) EXPECT_EQ(car->activeSelf(), profileMode != 1) << profileMode;
  }
}

TEST(LevelSetup, IntroCamerasAndStaggeredOpponentRelease) {
  std::vector<SAICSmartAICar*> cars;
  MiniLevelOptions o;
  o.vehicle = false;
  o.extra = [&](kv::Engine& e, play_test::MiniLevelScene& s) {
    Level& level = *s.levels->Levels[0];
    for (int i = 0; i < 3; ++i) {
      auto& cam = e.createObject("Intro" + std::to_string(i), &level.gameObject());
      cam.AddComponent<kv::Camera>();
      level.CamerasList.push_back(&cam);
      vehicle::VehicleSpec blueprint;
      blueprint.role = vehicle::VehicleRole::Opponent;
      // Built disabled, so that an enabled car later on proves the level released it.
      blueprint.opponentEnabled = false;
      auto& car = vehicle::buildVehicle(e, blueprint);
      car.setParent(&level.gameObject());
      level.smartCarList.push_back(car.GetComponent<SAICSmartAICar>());
      cars.push_back(car.GetComponent<SAICSmartAICar>());
    }
  };
  MiniLevel m(o);
  // With profile mode 1 the opponents would be hidden.
  m.profile().CurrentMode = 0;
  m.load();
  Level& level = *m.s.levels->Levels[0];
  // The camera number counts from 1: 2 switches on CamerasList[1] and leaves the others off.
  level.ActiveCamera(2);
  EXPECT_FALSE(level.CamerasList[0]->activeSelf());
  EXPECT_TRUE(level.CamerasList[1]->activeSelf());
  EXPECT_FALSE(level.CamerasList[2]->activeSelf());
  level.DeActiveCameras();
  for (auto& cam : level.CamerasList) EXPECT_FALSE(cam->activeSelf());
  // The first opponent is released by the first frame and the others follow at 1.5 s intervals,
  // the third after about 3 s.
  m.frames(1);
  EXPECT_TRUE(cars[0]->enabled());
  EXPECT_FALSE(cars[1]->enabled());
  m.seconds(1.5);
  EXPECT_TRUE(cars[1]->enabled());
  EXPECT_FALSE(cars[2]->enabled());
  m.seconds(1.5);
  EXPECT_TRUE(cars[2]->enabled());
  // The index ends one past the last opponent.
  EXPECT_EQ(level.index, 3);

  // Durations are end minus start: 60, 40 and 68. The list comes out in ascending order, not in
  // the order of the cars.
  cars[0]->startTime = 10, cars[0]->endTime = 70;
  cars[1]->startTime = 10, cars[1]->endTime = 50;
  cars[2]->startTime = 12, cars[2]->endTime = 80;
  level.setTimesList();
  EXPECT_EQ(level.timesList, (std::vector<float>{40, 60, 68}));
}

TEST(StartSequence, WithoutAStoryCameraDrivingStartsAtOnce) {
  for (GAME_MODES mode : {GAME_MODES::LEVEL, GAME_MODES::FREE, GAME_MODES::MEGA}) {
    MiniLevelOptions o;
    o.mode = mode;
    MiniLevel m(o);
    m.load();
    m.frames(1);
    EXPECT_TRUE(MConstants::isGameStarted) << toString(mode);
    // The counter is 0 after the statics are reset, so 5 after one frame means the sequence ran to
    // its end without waiting.
    EXPECT_EQ(ReadyToGO::count, 5);
    EXPECT_FALSE(m.s.missionInfo->activeSelf());
    EXPECT_FALSE(m.s.ready->blackImage->activeSelf());
    // The caption is built active, so this proves that it was switched off.
    EXPECT_FALSE(m.s.ready->TextArray[0]->activeSelf());
    EXPECT_TRUE(m.s.rig->camera()->enabled());
  }
}

TEST(StartSequence, StoryCameraPlaysForFourteenSeconds) {
  MiniLevelOptions o;
  o.storyCamera = true;
  MiniLevel m(o);
  m.load();
  m.frames(1);
  // The story camera is built inactive; the sequence turns it on and keeps the driving camera off
  // meanwhile.
  kv::GameObject* story = m.s.levels->Levels[0]->storyCamera.get();
  EXPECT_FALSE(MConstants::isGameStarted);
  EXPECT_TRUE(story->activeSelf());
  EXPECT_TRUE(m.s.missionInfo->activeSelf());
  EXPECT_FALSE(m.s.rig->camera()->enabled());
  // 13.9 s and then 0.2 s more bracket the fourteen seconds.
  m.seconds(13.9);
  EXPECT_FALSE(MConstants::isGameStarted);
  m.seconds(0.2);
  EXPECT_TRUE(MConstants::isGameStarted);
  EXPECT_FALSE(story->activeSelf());
  EXPECT_FALSE(m.s.missionInfo->activeSelf());
  EXPECT_TRUE(m.s.rig->camera()->enabled());
}

TEST(StartSequence, FreeDriveSkipsTheStoryAndSwitchesItsCameraOffAgain) {
  MiniLevelOptions o;
  o.mode = GAME_MODES::FREE;
  o.storyCamera = true;  // on the career level of the current number
  MiniLevel m(o);
  m.load();
  m.frames(1);
  EXPECT_TRUE(MConstants::isGameStarted);
  // activeSelf() is checked because the career course around it is off in free drive, which would
  // hide the camera whatever its own flag said.
  EXPECT_FALSE(m.s.levels->Levels[0]->storyCamera->activeSelf());
  EXPECT_FALSE(m.s.missionInfo->activeSelf());
}

// In mega mode the scene builder gives the camera to the mega level being played and to no career
// level, so a lookup in the career list would find none.
TEST(StartSequence, MegaStoryCameraComesFromTheMegaLevel) {
  MiniLevelOptions o;
  o.mode = GAME_MODES::MEGA;
  o.storyCamera = true;
  MiniLevel m(o);
  m.load();
  m.frames(1);
  EXPECT_FALSE(MConstants::isGameStarted);
  EXPECT_TRUE(m.s.levels->MegaLevels[0]->storyCamera->activeSelf());
  m.seconds(14.1);
  EXPECT_TRUE(MConstants::isGameStarted);
  EXPECT_FALSE(m.s.levels->MegaLevels[0]->storyCamera->activeSelf());
}
