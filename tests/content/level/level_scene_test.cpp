// The level scene as built from the content: what each mode switches on, the
// UI's controls and their bindings, the vehicle templates and the looks.
#include <gtest/gtest.h>

#include "content/level/scene_parts.h"
#include "engine/audio/audio.h"
#include "game/play/course_triggers.h"
#include "game/play/ready_to_go.h"
#include "tests/content/level/level_run.h"

using level_test::LevelRun;

namespace {

// Walks breadth first and returns the root itself ahead of everything below it, so a caller also
// checks components sitting on the root.
std::vector<kv::GameObject*> descendants(kv::GameObject& root) {
  std::vector<kv::GameObject*> all{&root};
  // The vector grows while it is being walked, so the size is read again on each pass and items
  // are reached by index; push_back may reallocate and would leave an iterator or a range-for
  // dangling.
  for (std::size_t i = 0; i < all.size(); ++i)
    for (auto* c : all[i]->children()) all.push_back(c);
  return all;
}

}  // namespace

// Bindings name their operation as data, so a misspelt one would otherwise show up only when a
// player pressed the button. This walks the whole scene from its roots and asks each target
// whether it knows the name.
TEST(LevelScene, EveryControlCallsAnOperationItsTargetHas) {
  LevelRun run;
  run.enter(GAME_MODES::LEVEL, 10, false);
  run.frame();
  int buttons = 0;
  for (auto* root : run.engine().rootObjects())
    for (auto* go : descendants(*root))
      for (auto* b : go->GetComponents<kv::Button>()) {
        ++buttons;
        for (const auto& binding : b->onClick) {
          // Fatal, because the next check dereferences the target.
          ASSERT_TRUE(binding.target) << go->path();
          EXPECT_TRUE(binding.target->hasOperation(binding.op)) << go->path() << " -> " << binding.op;
        }
        EXPECT_FALSE(b->onClick.empty()) << go->path() << " does nothing";
      }
  // Without a lower bound the test would pass on a scene where the walk found no buttons at all.
  EXPECT_GT(buttons, 20);
}

TEST(LevelScene, ResultScreenPauseAndReviveStartHidden) {
  LevelRun run;
  run.enter(GAME_MODES::LEVEL, 1, false);
  run.frame();
  kv::GameObject* result = nullptr;
  for (auto* root : run.engine().rootObjects())
    if (root->name == "ResultScreen") result = root;
  ASSERT_NE(result, nullptr);
  EXPECT_FALSE(result->activeSelf());
  // LevelRun::resultShown() looks through this reference, so runs that wait for the result depend
  // on it being this very object.
  EXPECT_EQ(run.hud()->gameOverMenu.getIfAlive(), result);
  EXPECT_FALSE(run.hud()->reviveMenu->activeSelf());
  EXPECT_FALSE(run.spawner()->PauseMenu->activeSelf());
  EXPECT_EQ(result->GetComponent<GameOverMenuManager>()->starsList.size(), 3u);
}

TEST(LevelScene, HudControlsPauseAndReset) {
  LevelRun run;
  run.enter(GAME_MODES::LEVEL, 1, false);
  run.seconds(0.5);
  auto* pause = run.engine().find("HUD/PauseButton")->GetComponent<kv::Button>();
  ASSERT_TRUE(pause->press());
  EXPECT_TRUE(run.spawner()->PauseMenu->activeSelf());
  EXPECT_FLOAT_EQ(run.engine().time().timeScale, kDialogTimeScale);
  run.engine().find("PauseMenu")->find("Panel/Box/ResumeButton")->GetComponent<kv::Button>()->press();
  EXPECT_EQ(run.engine().time().timeScale, 1);

  // Moves the car off by hand, so the distance measured at the end shows where the reset put it.
  run.player()->transform().setPosition({30, 4, 30});
  run.spawner()->showResetInfo();
  EXPECT_EQ(run.spawner()->reviveText->text, "Tap Here to Revive");
  run.engine().find("HUD/ResetPrompt")->GetComponent<kv::Button>()->press();
  EXPECT_EQ(run.spawner()->countAd, 1);
  EXPECT_EQ(run.spawner()->reviveText->text, "");
  // No frame runs between the press and this check, so gravity has not yet pulled the car down
  // from its 3 units above the reset point and a tolerance of 0.01 is enough.
  const kv::Vec3 start = CheckPointController::instance->resetPoint->transform().position();
  EXPECT_NEAR(distance(run.player()->transform().position(), start + kv::Vec3{0, 3, 0}), 0, 0.01);
}

TEST(LevelScene, ModesSwitchOnTheirCourseAndDressTheScene) {
  struct Case {
    GAME_MODES mode;
    int level;
    const char* course;
    bool city;
  } cases[] = {{GAME_MODES::LEVEL, 3, "Rooftop Run", false},
               {GAME_MODES::MEGA, 5, "City Flyer", true},
               {GAME_MODES::FREE, 8, "Free Drive", false}};
  for (const auto& c : cases) {
    LevelRun run;
    run.enter(c.mode, c.level, false);
    run.frame();
    kv::GameObject* courses = run.engine().find("Courses");
    ASSERT_NE(courses, nullptr);
    int active = 0;
    for (auto* course : courses->children())
      if (course->activeSelf()) {
        ++active;
        EXPECT_EQ(course->name, c.course);
      }
    // Together with the name check in the loop, this means the expected course is on and the
    // others are off.
    EXPECT_EQ(active, 1);
    LevelsManager& lm = *run.levels();
    EXPECT_EQ(lm.env->activeSelf(), c.city);
    if (c.city) {
      EXPECT_EQ(run.engine().renderSettings().skybox, lm.citySkyBox);
      // The ramp texture may be any in the list, but the base must come from the same position:
      // ramp texture 2 requires base texture 2. The search recovers that index, and the assertion
      // stops a texture missing from the list from indexing one past the end.
      const auto& ramps = lm.megaTextures;
      const auto it = std::find(ramps.begin(), ramps.end(), lm.megaMaterial->mainTexture);
      ASSERT_NE(it, ramps.end());
      EXPECT_EQ(lm.megaBaseMaterial->mainTexture, lm.megaBaseTextures[static_cast<std::size_t>(it - ramps.begin())]);
    } else {
      EXPECT_EQ(lm.megaBaseMaterial->mainTexture, lm.levelBaseTextures);
    }
  }
}

TEST(LevelScene, EveryCourseHasAFallVolumeAndAStartMarker) {
  LevelRun run;
  run.enter(GAME_MODES::LEVEL, 1, false);
  run.frame();
  kv::GameObject* courses = run.engine().find("Courses");
  // Children are listed whether active or not, so a single run on level 1 covers the courses of
  // the other levels and modes too.
  EXPECT_EQ(courses->children().size(), 26u);
  for (auto* course : courses->children()) {
    EXPECT_NE(course->find("FallTrigger"), nullptr) << course->name;
    // The lookup is guarded instead of asserted, so one course without the volume is reported and
    // the loop still checks the rest.
    if (auto* fall = course->find("FallTrigger")) {
      EXPECT_NE(fall->GetComponent<FallTrigger>(), nullptr);
    }
    EXPECT_NE(course->find("StartMarker"), nullptr) << course->name;
    EXPECT_NE(course->GetComponent<content::level::CourseRoute>(), nullptr) << course->name;
  }
}

TEST(LevelScene, VehicleTemplatesCarryThePlayerTagsAndTheDamageSource) {
  LevelRun run;
  run.enter(GAME_MODES::LEVEL, 1, false);
  run.frame();
  EXPECT_EQ(run.spawner()->selectableVehicles.size(), 5u);
  std::set<std::string> names;
  for (const kv::Prefab& p : run.spawner()->selectableVehicles) {
    kv::GameObject* car = run.engine().instantiate(p, {500, 5, 500}, {});
    ASSERT_NE(car, nullptr);
    names.insert(car->name);
    EXPECT_EQ(car->tag, "PlayerMain");
    EXPECT_NE(car->GetComponent<VehicleController>(), nullptr);
    EXPECT_NE(car->GetComponent<content::level::ImpactDamage>(), nullptr);
    // Only objects with a collider count, since a tag matters here for what a trigger touches.
    // Both tags must occur somewhere on the vehicle; further tags are allowed.
    std::set<std::string> tags;
    for (auto* go : descendants(*car))
      if (go->GetComponent<kv::Collider>()) tags.insert(go->tag);
    EXPECT_TRUE(tags.count("Player")) << car->name;
    EXPECT_TRUE(tags.count("PlayerCollider")) << car->name;
    run.engine().destroy(*car);
  }
  // The set drops duplicates, so two templates sharing a name would leave 4 here even though 5
  // were instantiated.
  EXPECT_EQ(names.size(), 5u) << "five distinct vehicles";
}

TEST(LevelScene, TheChosenVehicleIsSpawnedAtTheStart) {
  LevelRun run;
  run.enter(GAME_MODES::LEVEL, 2, false, 4);
  run.frame();
  EXPECT_EQ(run.player()->name, "Monster Pickup");
  // Level numbers start at 1 and the list at 0, so level 2 is entry 1. The autopilot is off, which
  // keeps the car near its start for the comparison.
  const kv::Vec3 start = run.levels()->Levels[1]->LastKnownPosition->transform().position();
  EXPECT_LT(distance(run.player()->transform().position(), start), 1.5f);
}

TEST(LevelScene, GeneratedTexturesHaveTheirPixels) {
  LevelRun run;
  run.enter(GAME_MODES::MEGA, 1, false);
  run.frame();
  LevelsManager& lm = *run.levels();
  std::vector<std::shared_ptr<kv::Texture>> all = lm.megaTextures;
  all.insert(all.end(), lm.megaBaseTextures.begin(), lm.megaBaseTextures.end());
  all.push_back(lm.levelBaseTextures);
  all.push_back(lm.citySkyBox->mainTexture);
  for (const auto& t : all) {
    ASSERT_TRUE(t);
    // An empty texture would satisfy the size check below, as 0 pixels need 0 bytes. With four
    // bytes a pixel, a 2 by 2 texture must hold 16.
    EXPECT_GT(t->width, 0);
    EXPECT_EQ(t->rgba.size(), static_cast<std::size_t>(t->width * t->height * 4)) << t->name;
  }
  EXPECT_NE(lm.greenCheckPointMaterial->color, kv::Color::white());
}

TEST(LevelScene, EveryModePlaysTheDrivingMusicLoopedUnderTheMusicLevel) {
  for (GAME_MODES mode : {GAME_MODES::LEVEL, GAME_MODES::MEGA, GAME_MODES::FREE}) {
    SCOPED_TRACE(toString(mode));
    LevelRun run;
    run.enter(mode, 2, false);
    run.seconds(0.5);
    std::vector<kv::AudioSource*> music;
    for (kv::AudioSource* s : run.engine().findObjectsOfType<kv::AudioSource>())
      if (s->group == kv::AudioGroup::Music) music.push_back(s);
    // Exactly one source may be in the music group: a second would play over the first, and with
    // none the index below would be out of range, hence the fatal check.
    ASSERT_EQ(music.size(), 1u);
    ASSERT_TRUE(music[0]->clip);
    EXPECT_EQ(music[0]->clip->name, "music_level");
    EXPECT_TRUE(music[0]->loop);
    EXPECT_TRUE(music[0]->isPlaying());
  }
}
