// Progress through a mode in the real level scene: the counters and stars the
// result screen leaves after a win, a loss, a retry after a win and a skip,
// on the first, a middle and the last level of each mode; survival ratings;
// and stars that settle on what was recorded whatever the player paused.
#include <gtest/gtest.h>

#include "game/state/profile_file.h"
#include "tests/content/level/level_run.h"
#include "tests/support/ui_driver.h"

using level_test::LevelRun;

namespace {

const std::string kResult = "ResultScreen/GameOverMenu/";

void untilStarted(LevelRun& run) {
  ASSERT_TRUE(run.until([] { return MConstants::isGameStarted; }, 20)) << "the start sequence ends";
}

// Ends the attempt running now as the game does: a win through the finish
// checkpoint's path, a loss through the game-over path; then the result screen.
void endAttempt(LevelRun& run, bool win) {
  untilStarted(run);
  if (win) {
    run.hud()->GameComplete();
  } else {
    MConstants::isPlayerWin = false;
    run.hud()->GameOver();
  }
  ASSERT_TRUE(run.until([&] { return run.resultShown(); }, 5));
}

// The course switched on in the level scene, or nullptr when there is none.
const kv::GameObject* activeCourse(LevelRun& run) {
  LevelsManager* lm = run.levels();
  if (!lm) return nullptr;
  const auto& list = MConstants::CurrentGameMode == GAME_MODES::MEGA ? lm->MegaLevels : lm->Levels;
  for (const auto& level : list)
    if (level && level->gameObject().activeSelf()) return &level->gameObject();
  return nullptr;
}

bool loggedAnException(LevelRun& run) {
  for (const auto& r : run.world.logs().records())
    if (r.message.find("Exception") != std::string::npos) return true;
  return false;
}

enum class Step { Win, Loss, RetryAfterWin, Skip };

struct ProgressCase {
  const char* name;
  GAME_MODES mode;
  int level;  // played as the last open and selected level of its mode
  Step step;
  int expectLastUnlocked, expectSelected;
  int expectStars;  // on the level played
  bool expectSkipOffered;
  int expectLevelNumber;  // what the level scene plays next (retry, skip)
};

}  // namespace

TEST(Progress, CountersAndStarsAfterEachOutcomeOnFirstMiddleAndLastLevels) {
  const ProgressCase cases[] = {
      {"career 1 won", GAME_MODES::LEVEL, 1, Step::Win, 2, 2, 3, false, 1},
      {"career 8 won", GAME_MODES::LEVEL, 8, Step::Win, 9, 9, 3, false, 8},
      {"career 15 won", GAME_MODES::LEVEL, 15, Step::Win, 15, 15, 3, false, 15},
      {"career 1 lost", GAME_MODES::LEVEL, 1, Step::Loss, 1, 1, 0, true, 1},
      {"career 15 lost", GAME_MODES::LEVEL, 15, Step::Loss, 15, 15, 0, false, 15},
      {"career 1 won again after a retry", GAME_MODES::LEVEL, 1, Step::RetryAfterWin, 2, 2, 3, false, 1},
      {"career 15 won again after a retry", GAME_MODES::LEVEL, 15, Step::RetryAfterWin, 15, 15, 3, false, 15},
      {"career 8 skipped", GAME_MODES::LEVEL, 8, Step::Skip, 9, 9, 0, true, 9},
      {"mega 1 won", GAME_MODES::MEGA, 1, Step::Win, 2, 2, 3, false, 1},
      {"mega 10 won", GAME_MODES::MEGA, 10, Step::Win, 10, 10, 3, false, 10},
      {"mega 10 lost", GAME_MODES::MEGA, 10, Step::Loss, 10, 10, 0, false, 10},
      {"mega 10 won again after a retry", GAME_MODES::MEGA, 10, Step::RetryAfterWin, 10, 10, 3, false, 10},
      {"mega 5 skipped", GAME_MODES::MEGA, 5, Step::Skip, 6, 6, 0, true, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LevelRun run;
    kv::test::UiDriver ui(run.engine());
    run.enter(c.mode, c.level, false);
    PlayerDataSerializeable& p = run.profile();
    const bool mega = c.mode == GAME_MODES::MEGA;
    std::int32_t& lastUnlocked = mega ? p.LastUnlockedRaceModeLevel : p.LastUnlockedLevel;
    std::int32_t& selected = mega ? p.currentSelectRaceModeLevel : p.currentSelectLevel;
    lastUnlocked = selected = c.level;
    if (mega) p.LastUnlockedLevel = 15;  // the career counter must not matter
    p.PlayerGold = 1000;
    const std::vector<std::int32_t> starsBefore = p.StarsList;

    endAttempt(run, c.step != Step::Loss && c.step != Step::Skip);
    // Five retry-and-win cycles of the same level.
    for (int i = 0; c.step == Step::RetryAfterWin && i < 5; ++i) {
      ASSERT_TRUE(ui.press(kResult + "WinUI/RetryButton"));
      run.frame();
      EXPECT_EQ(MConstants::CurrentLevelNumber, c.level) << "the retry replays the level won";
      endAttempt(run, true);
    }
    EXPECT_EQ(ui.isActive(kResult + "FailUI/SkipButton"), c.expectSkipOffered);
    if (c.step == Step::Skip) {
      ASSERT_TRUE(ui.press(kResult + "FailUI/SkipButton"));
      ASSERT_TRUE(ui.press("ResultScreen/SkipUI/Box/YesButton"));
      EXPECT_EQ(p.PlayerGold, 500) << "a loss pays no gold; the skip costs 500 of the 1000 held";
      run.frame();
      // Left through pause -> menu before playing it: the level bought is in the file.
      ProfileFile file(run.world.log());
      const PlayerDataSerializeable saved = file.load(PlayerDataController::Instance->path()).profile;
      EXPECT_EQ(mega ? saved.LastUnlockedRaceModeLevel : saved.LastUnlockedLevel, c.expectLastUnlocked);
      EXPECT_EQ(saved.PlayerGold, 500);
    }

    EXPECT_EQ(lastUnlocked, c.expectLastUnlocked);
    EXPECT_EQ(selected, c.expectSelected);
    EXPECT_LE(selected, lastUnlocked);
    EXPECT_EQ(MConstants::CurrentLevelNumber, c.expectLevelNumber);
    // A mega level's stars follow the career ones: no career level's change.
    const int total = PlayerDataController::Instance->totalLevels();
    const std::size_t played = starsIndex(mega, c.level, total);
    EXPECT_EQ(starsOf(p, mega, c.level, total), c.expectStars);
    for (std::size_t i = 0; i < p.StarsList.size(); ++i)
      if (i != played) {
        EXPECT_EQ(p.StarsList[i], i < starsBefore.size() ? starsBefore[i] : 0) << "stars entry " << i;
      }
    // Whatever the level scene plays next exists: a course and a car.
    if (c.step == Step::Skip || c.step == Step::RetryAfterWin) {
      run.seconds(0.1);
      EXPECT_NE(activeCourse(run), nullptr);
      EXPECT_NE(run.player(), nullptr);
    }
    EXPECT_FALSE(loggedAnException(run));
  }
}

TEST(Progress, MegaStarsLiveAfterTheCareerOnesAndKeepThroughASave) {
  LevelRun run;
  run.enter(GAME_MODES::MEGA, 2, false);
  PlayerDataSerializeable& p = run.profile();
  const int total = PlayerDataController::Instance->totalLevels();
  ASSERT_EQ(static_cast<int>(p.StarsList.size()), total) << "a profile as older files have it";
  p.StarsList[1] = 1;  // career level 2's own stars
  endAttempt(run, true);
  EXPECT_EQ(p.StarsList[1], 1) << "the mega win wrote career level 2's stars";
  EXPECT_EQ(starsOf(p, true, 2, total), 3);
  EXPECT_EQ(starsOf(p, true, 1, total), 0);
  ProfileFile file(run.world.log());
  const PlayerDataSerializeable saved = file.load(PlayerDataController::Instance->path()).profile;
  EXPECT_EQ(saved.StarsList, p.StarsList) << "the longer list is kept whole";
  EXPECT_EQ(static_cast<int>(saved.StarsList.size()), total + 2);
}

TEST(Progress, TheSkipOfTheLastLevelIsNeverSold) {
  for (auto [mode, level] : {std::pair{GAME_MODES::LEVEL, 15}, {GAME_MODES::MEGA, 10}}) {
    LevelRun run;
    run.enter(mode, level, false);
    run.profile().PlayerGold = 1000;
    endAttempt(run, false);
    auto* result = run.hud()->gameOverMenu->GetComponent<GameOverMenuManager>();
    EXPECT_FALSE(result->skipButton->activeInHierarchy());
    result->skipLevelYesClick();  // the dialog's confirm, pressed anyway
    run.frame();
    EXPECT_EQ(run.profile().PlayerGold, 1000) << toString(mode);
    EXPECT_EQ(MConstants::CurrentLevelNumber, level) << toString(mode);
    EXPECT_EQ(mode == GAME_MODES::MEGA ? run.profile().LastUnlockedRaceModeLevel : run.profile().LastUnlockedLevel,
              level);
    EXPECT_FALSE(loggedAnException(run));
  }
}

// Career 6 outlasts its clock whatever happens: it is rated by the health left.
TEST(Progress, SurvivalMissionRatedByTheHealthLeft) {
  const struct {
    float health;
    int stars;
  } cases[] = {{100, 3}, {70, 3}, {69, 2}, {40, 2}, {39, 1}};
  for (const auto& c : cases) {
    LevelRun run;
    kv::test::UiDriver ui(run.engine());
    run.enter(GAME_MODES::LEVEL, 6, false);
    untilStarted(run);
    run.hud()->currentHealth = c.health;
    run.timer()->time = run.levels()->careerLevel().time - 0.5f;
    ASSERT_TRUE(run.until([&] { return run.resultShown(); }, 2));
    ASSERT_TRUE(MConstants::isPlayerWin);
    EXPECT_EQ(run.profile().StarsList[5], c.stars) << c.health;
    run.seconds(2.1);
    for (int i = 1; i <= 3; ++i) {
      const kv::Texture* star = ui.picture(kResult + "WinUI/Star" + std::to_string(i));
      EXPECT_EQ(star, run.hud()->gameOverMenu->GetComponent<GameOverMenuManager>()->starsSpriteList[i <= c.stars ? 0 : 1].get())
          << c.health << " health, slot " << i;
    }
  }
}

// The pause menu opened during the finish camera stays up while the result
// screen comes (the game-over delay runs a thousand times slower): the slots
// still fill in their second and a half and show what was saved.
TEST(Progress, ResultStarsSettleOnTheSavedStarsWhateverThePause) {
  LevelRun run;
  kv::test::UiDriver ui(run.engine());
  run.enter(GAME_MODES::LEVEL, 2, false);
  untilStarted(run);
  run.timer()->time = 50;  // of 60: two stars
  run.hud()->GameComplete();
  run.seconds(3.9);
  ASSERT_TRUE(ui.press("HUD/PauseButton"));
  run.frame();
  ASSERT_FLOAT_EQ(run.engine().time().timeScale, kDialogTimeScale);
  // The last tenth of a second of the finish, in long real frames.
  for (int i = 0; i < 2000 && !run.resultShown(); ++i) run.engine().runFrames(1, 1.0 / 3);
  ASSERT_TRUE(run.resultShown());
  run.seconds(2.1);
  auto* result = run.hud()->gameOverMenu->GetComponent<GameOverMenuManager>();
  ProfileFile file(run.world.log());
  const int saved = file.load(PlayerDataController::Instance->path()).profile.StarsList[1];
  EXPECT_EQ(saved, 2);
  EXPECT_EQ(result->starsCount, 3) << "every slot settled";
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(ui.picture(kResult + "WinUI/Star" + std::to_string(i)), result->starsSpriteList[i <= saved ? 0 : 1].get())
        << "slot " << i;
}
