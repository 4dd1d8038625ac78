// The result screen: progress after a win, stars, rewards, the skip control,
// the rate prompt, the interstitial cover, analytics and the controls that
// leave the level.
#include <gtest/gtest.h>

#include "engine/services/platform.h"
#include "engine/services/random.h"
#include "engine/services/services.h"
#include "game/menus/hub_flags.h"
#include "game/state/profile_file.h"
#include "tests/game/play/mini_level.h"

using play_test::MiniLevel;
using play_test::MiniLevelOptions;

namespace {

// The vehicle and camera rig are left out because these tests end the attempt directly instead of
// driving. Fifteen career and ten mega levels leave room above each level played here, so a win on
// level 8 or a skip from level 4 still has a next level to move to.
MiniLevelOptions at(GAME_MODES mode, int level) {
  MiniLevelOptions o;
  o.mode = mode;
  o.level = level;
  o.vehicle = false;
  o.careerLevels = 15;
  o.megaLevels = 10;
  return o;
}

// Ends the attempt as won or lost and shows the result screen.
void finish(MiniLevel& m, bool won) {
  // The outcome has to be set before GameOverByNoRevive, which takes no argument and ends the
  // attempt without a revive dialog. A failed ASSERT_TRUE returns from this helper only, so the
  // calling test carries on and its own checks then fail as well.
  MConstants::isPlayerWin = won;
  m.s.hud->GameOverByNoRevive();
  ASSERT_TRUE(m.resultShown());
}

}  // namespace

// One row of the progress table. lastUnlocked, selected and the two expected counters belong to
// the career or the mega fields of the profile, depending on mode; careerLastUnlocked is read for
// mega rows alone.
struct ProgressCase {
  const char* name;
  GAME_MODES mode;
  int level;
  int lastUnlocked, selected;           // of the mode played
  int careerLastUnlocked;               // the career counter when playing mega levels
  bool won, rated;
  int gold;
  int expectLastUnlocked, expectSelected;
  bool expectRate, expectSkip;
};

// A win moves the selection to the next level, but raises the unlock counter only when the level
// played was the last open one. The rate prompt goes by the new counter: 5 to 6 shows it because 6
// is a multiple of 3, while 3 to 4 does not. Skip needs a loss on the last open level and at least
// 500 gold.
TEST(ResultProgress, UnlocksSelectsAndOffersRateAndSkip) {
  const ProgressCase cases[] = {
      {"first win of level 5", GAME_MODES::LEVEL, 5, 5, 5, 5, true, false, 100, 6, 6, true, false},
      {"first win, already rated", GAME_MODES::LEVEL, 5, 5, 5, 5, true, true, 100, 6, 6, false, false},
      {"first win of level 3, no multiple of 3", GAME_MODES::LEVEL, 3, 3, 3, 3, true, false, 100, 4, 4, false, false},
      {"win of a completed level", GAME_MODES::LEVEL, 3, 6, 3, 6, true, false, 100, 6, 4, false, false},
      {"loss on the last open level", GAME_MODES::LEVEL, 4, 4, 4, 4, false, false, 500, 4, 4, false, true},
      {"loss with 499 gold", GAME_MODES::LEVEL, 4, 4, 4, 4, false, false, 499, 4, 4, false, false},
      {"loss below the last open level", GAME_MODES::LEVEL, 3, 6, 3, 6, false, false, 900, 6, 3, false, false},
      {"first mega win", GAME_MODES::MEGA, 2, 2, 2, 9, true, false, 100, 3, 3, true, false},
      {"mega loss on the last open mega level", GAME_MODES::MEGA, 2, 2, 2, 9, false, false, 900, 2, 2, false, true},
      {"mega loss where only the career counter matches", GAME_MODES::MEGA, 2, 5, 2, 2, false, false, 900, 5, 2,
       false, false},
  };
  // Each row gets its own scene and profile, so a counter raised by one row cannot leak into the
  // next.
  for (const auto& c : cases) {
    MiniLevel m(at(c.mode, c.level));
    PlayerDataSerializeable& p = m.profile();
    const bool mega = c.mode == GAME_MODES::MEGA;
    (mega ? p.LastUnlockedRaceModeLevel : p.LastUnlockedLevel) = c.lastUnlocked;
    (mega ? p.currentSelectRaceModeLevel : p.currentSelectLevel) = c.selected;
    // Gives the career counter a value of its own. In the last row it equals the level played (2)
    // while the mega counter is 5, so a skip check that read the career counter would wrongly show
    // the button.
    if (mega) p.LastUnlockedLevel = c.careerLastUnlocked;
    p.isRateUSDone = c.rated;
    // Gold sits on both sides of the skip price. A career loss pays no gold, so 499 is still 499
    // when the button is decided and 500 is just enough.
    p.PlayerGold = c.gold;
    m.load();
    finish(m, c.won);
    EXPECT_EQ(mega ? p.LastUnlockedRaceModeLevel : p.LastUnlockedLevel, c.expectLastUnlocked) << c.name;
    EXPECT_EQ(mega ? p.currentSelectRaceModeLevel : p.currentSelectLevel, c.expectSelected) << c.name;
    EXPECT_EQ(m.s.result->RateUsUI->activeSelf(), c.expectRate) << c.name;
    EXPECT_EQ(m.s.result->skipButton->activeSelf(), c.expectSkip) << c.name;
    // lastLevel is the zero-based index of the level that was selected before the result, so
    // selected 5 gives 4 even though a win has already moved the selection to 6.
    EXPECT_EQ(m.s.result->lastLevel, c.selected - 1) << c.name;
    EXPECT_EQ(m.s.result->WinUI->activeSelf(), c.won) << c.name;
    EXPECT_EQ(m.s.result->FailUI->activeSelf(), !c.won) << c.name;
  }
}

// The profile meets the other conditions for a skip, with level 8 as the last open one and 5000
// gold, so the mode alone must keep the button hidden and the counters still.
TEST(ResultProgress, FreeDriveChangesNoProgressAndHasNoSkip) {
  for (bool won : {true, false}) {
    MiniLevel m(at(GAME_MODES::FREE, 8));
    m.profile().PlayerGold = 5000;
    m.profile().LastUnlockedLevel = 8;
    // A copy, not a reference: profile() returns the live object, and comparing that with itself
    // would pass whatever the result screen changed.
    const PlayerDataSerializeable before = m.profile();
    m.load();
    finish(m, won);
    EXPECT_EQ(m.profile().LastUnlockedLevel, before.LastUnlockedLevel);
    EXPECT_EQ(m.profile().currentSelectLevel, before.currentSelectLevel);
    EXPECT_EQ(m.profile().StarsList, before.StarsList);
    EXPECT_FALSE(m.s.result->skipButton->activeSelf());
    // Three seconds is past the moment the last star slot would fill (two seconds), so a count of
    // 0 means the display never ran.
    m.seconds(3);
    EXPECT_EQ(m.s.result->starsCount, 0);  // no star display
  }
}

// A second generator with the scene's seed repeats the draws, so the expected amounts follow from
// the order of the calls. An added, dropped or reordered draw in the reward code, or one made
// before the result, shifts the values and fails the test.
TEST(ResultRewards, DrawnInOrderPaidAndSaved) {
  struct Case {
    GAME_MODES mode;
    bool won;
  } cases[] = {{GAME_MODES::LEVEL, true}, {GAME_MODES::LEVEL, false}, {GAME_MODES::FREE, false}, {GAME_MODES::FREE, true}};
  for (const auto& c : cases) {
    const std::uint64_t seed = 77;
    MiniLevel m(at(c.mode, 2), seed);
    const PlayerDataSerializeable before = m.profile();
    m.load();
    finish(m, c.won);
    kv::Random same(seed);
    const int cash = same.range(500, 1000);
    // This first gold draw never reaches the payout, as the next step replaces it, yet it must be
    // made: without it the xp draw would take the wrong number from the sequence.
    int gold = same.range(100, 150);
    const int xp = same.range(200, 300);
    // A win draws gold again from the same range, a free-drive loss draws from 20 to 50, and a
    // career loss pays 0 without a draw.
    if (c.won) gold = same.range(100, 150);
    else gold = c.mode == GAME_MODES::FREE ? same.range(20, 50) : 0;
    const std::string what = std::string(toString(c.mode)) + (c.won ? " won" : " lost");
    EXPECT_EQ(m.profile().PlayerCash - before.PlayerCash, cash) << what;
    EXPECT_EQ(m.profile().PlayerGold - before.PlayerGold, gold) << what;
    EXPECT_EQ(m.profile().xpoints - before.xpoints, xp) << what;
    EXPECT_EQ(m.s.result->goldReward->text, std::to_string(gold)) << what;
    EXPECT_EQ(m.s.result->freeMode->text, std::to_string(gold)) << what;
    // Reading the file back and comparing the whole profile shows that the save came after the
    // cash, gold and xp were added, not between them.
    ProfileFile file(m.world.log());
    ProfileLoad saved = file.load(m.store->path());
    ASSERT_EQ(saved.status, ProfileLoad::Status::Loaded) << what;
    EXPECT_EQ(saved.profile, m.profile()) << what;
  }
}

// Stars depend on the time used out of the 120 s budget: 30 s earns three and 100 s earns two. A
// win stores the higher of the old and new rating, and a loss leaves the stored one alone.
TEST(ResultStars, BestRatingKeptForTheLevelPlayedAndNoneForALoss) {
  struct Case {
    GAME_MODES mode;
    bool won;
    float elapsed;  // of a 120 s budget
    int stored;
    int expect;
  } cases[] = {
      {GAME_MODES::LEVEL, true, 30, 0, 3},
      {GAME_MODES::LEVEL, true, 100, 3, 3},  // a worse run keeps the best
      {GAME_MODES::LEVEL, false, 110, 0, 0},  // a loss records nothing
      {GAME_MODES::LEVEL, false, 30, 2, 2},   // and leaves what was earned before
      {GAME_MODES::MEGA, true, 100, 0, 2},
  };
  for (const auto& c : cases) {
    MiniLevel m(at(c.mode, 4));
    PlayerDataSerializeable& p = m.profile();
    // The career choice differs from the mega level played, so a mega win that stored its stars
    // under the career selection would show up in slot 6, which belongs to career level 7.
    p.currentSelectLevel = 7;  // the career choice; not the level played in mode MEGA
    if (c.mode == GAME_MODES::LEVEL) p.currentSelectLevel = 4;
    p.currentSelectRaceModeLevel = 4;
    p.LastUnlockedLevel = p.LastUnlockedRaceModeLevel = 9;
    // StarsList is zero-based for career levels, so index 3 is level 4, whereas starsOf below
    // takes the level number itself.
    p.StarsList[3] = c.stored;
    m.load();
    // Set after the load, because the timer belongs to the scene, and with no frame run before the
    // result, so the elapsed time is exactly the row's value.
    m.s.timer->time = c.elapsed;
    finish(m, c.won);
    const bool mega = c.mode == GAME_MODES::MEGA;
    EXPECT_EQ(starsOf(p, mega, 4, m.store->totalLevels()), c.expect) << toString(c.mode) << " " << c.elapsed;
    if (mega) {
      EXPECT_EQ(p.StarsList[3], c.stored) << "a mega win wrote career level 4's stars";
    }
    EXPECT_EQ(p.StarsList[6], 0) << "the career choice is untouched";
  }
}

// The checks fall just around each step: 0.95 s shows nothing new, 1.05 s the first slot, 1.55 s
// the second and 2.05 s the third. With two stars stored, the first two slots get sprites[0] and
// the third gets sprites[1].
TEST(ResultStars, SlotsFillOneByOneAtOneOneAndAHalfAndTwoSeconds) {
  MiniLevel m(at(GAME_MODES::LEVEL, 2));
  m.profile().currentSelectLevel = 2;
  m.profile().LastUnlockedLevel = 5;
  m.profile().StarsList[1] = 2;
  m.load();
  m.frames(2);
  m.s.timer->time = 110;  // one star now; the stored two stay
  const auto& sprites = m.s.result->starsSpriteList;
  // With the earned sprite already in the third slot, the last check proves that an unearned slot
  // is actively overwritten and not merely left as it was.
  m.s.result->starsList[2]->sprite = sprites[0];  // left over from an earlier showing
  finish(m, true);
  auto shown = [&](int i) { return m.s.result->starsList[static_cast<std::size_t>(i)]->sprite; };
  m.seconds(0.95);
  EXPECT_EQ(shown(0), nullptr);
  EXPECT_EQ(shown(2), sprites[0]);
  m.seconds(0.1);
  EXPECT_EQ(shown(0), sprites[0]);
  EXPECT_EQ(shown(1), nullptr);
  m.seconds(0.5);
  EXPECT_EQ(shown(1), sprites[0]);
  EXPECT_EQ(shown(2), sprites[0]);
  m.seconds(0.5);
  EXPECT_EQ(shown(2), sprites[1]);
  // starsCount counts the slots handled, not the stars earned, so it reaches 3 on a two-star
  // level.
  EXPECT_EQ(m.s.result->starsCount, 3);
}

// With an interstitial ready, the cover replaces the menu for a second and then the ad is
// requested; without one the menu is there at once and no ad is requested. Both paths end with the
// cover off and the menu on.
TEST(ResultAd, CoverForOneSecondThenTheInterstitial) {
  for (bool ready : {false, true}) {
    MiniLevelOptions o = at(GAME_MODES::LEVEL, 1);
    o.ads = true;
    MiniLevel m(o);
    m.load();
    m.ads->interstitialReady = ready;
    // The banner count is taken after the load, so removals made while the level starts do not
    // matter and the result screen must add exactly one.
    const int removalsBefore = m.ads->bannerRemovals;
    finish(m, true);
    EXPECT_EQ(m.s.result->ViewAdvertisment->activeSelf(), ready);
    EXPECT_EQ(m.s.result->GameOverMenu->activeSelf(), !ready);
    EXPECT_EQ(m.ads->bannerRemovals, removalsBefore + 1);
    m.seconds(1.05);
    EXPECT_EQ(m.ads->placementAds, ready ? 1 : 0);
    EXPECT_FALSE(m.s.result->ViewAdvertisment->activeSelf());
    EXPECT_TRUE(m.s.result->GameOverMenu->activeSelf());
  }
}

TEST(ResultAnalytics, OutcomeEventsByMode) {
  struct Case {
    GAME_MODES mode;
    bool won;
    const char* event;
    const char* winOrLose;
  } cases[] = {
      {GAME_MODES::LEVEL, true, "level_complete", "Won"}, {GAME_MODES::FREE, true, "level_complete", "Won"},
      {GAME_MODES::MEGA, true, "level_complete_r", "Won"}, {GAME_MODES::LEVEL, false, "level_fail", "Lost"},
      {GAME_MODES::FREE, false, "level_fail", "Lost"},    {GAME_MODES::MEGA, false, "level_fail_r", "Lost"},
  };
  for (const auto& c : cases) {
    MiniLevel m(at(c.mode, 6));
    m.load();
    finish(m, c.won);
    // The order matters, outcome first and LevelEnd second. ASSERT stops the test here if an event
    // is absent, since the lines below index sent[0] and sent[1].
    ASSERT_EQ(m.analytics->names(), (std::vector<std::string>{c.event, "LevelEnd"})) << c.event;
    EXPECT_EQ(m.analytics->sent[0].params, (std::map<std::string, std::string>{{"level_index", "6"}}));
    EXPECT_EQ(m.analytics->sent[1].params,
              (std::map<std::string, std::string>{{"Level", "6"}, {"WinOrLoose", c.winOrLose}}));
    // The reason text is hidden in one case alone, a mega loss; a mega win and both outcomes in
    // the other modes show it.
    EXPECT_EQ(m.s.result->failedReason->activeSelf(), c.mode != GAME_MODES::MEGA || c.won) << c.event;
  }
}

// LevelEnd depends on the profile store, while the outcome event and the winOrLose text do not. Do
// not call m.profile() in this test, because it dereferences the store pointer.
TEST(ResultAnalytics, WithoutAProfileStoreOnlyTheOutcomeIsReported) {
  MiniLevelOptions o = at(GAME_MODES::LEVEL, 2);
  o.profile = false;
  MiniLevel m(o);
  m.load();
  finish(m, true);
  EXPECT_EQ(m.analytics->names(), (std::vector<std::string>{"level_complete"}));
  EXPECT_EQ(m.s.result->winOrLose, "Won");
}

// CurrentEnvironment picks one of three scene names. A value outside 1 to 3 still shows the
// loading screen and reports the level start, but the active scene stays the level scene.
TEST(ResultControls, RetryLoadsTheEnvironmentOfTheProfile) {
  struct Case {
    int environment;
    const char* scene;  // nullptr: nothing loads
  } cases[] = {{1, "EnvOne"}, {2, "EnvTwo"}, {3, "EnvThree"}, {4, nullptr}};
  for (const auto& c : cases) {
    for (GAME_MODES mode : {GAME_MODES::LEVEL, GAME_MODES::MEGA}) {
      MiniLevel m(at(mode, 2));
      for (const char* name : {"EnvOne", "EnvTwo", "EnvThree"}) m.engine().registerScene(name, [](kv::Engine&) {});
      MConstants::Env_1 = "EnvOne";
      MConstants::Env_2 = "EnvTwo";
      MConstants::Env_3 = "EnvThree";
      m.profile().CurrentEnvironment = c.environment;
      m.load();
      finish(m, false);
      // Drops the events sent by the result itself, so the list checked below holds what Retry
      // sent.
      m.analytics->sent.clear();
      m.s.result->Retry();
      EXPECT_TRUE(m.s.loading->activeSelf());
      const char* event = mode == GAME_MODES::MEGA ? "level_start_r" : "level_start";
      ASSERT_EQ(m.analytics->names(), (std::vector<std::string>{event}));
      EXPECT_EQ(m.analytics->sent[0].params.at("level_index"), "2");
      // The scene change is checked after a frame has run, not straight after the call.
      m.frames(1);
      EXPECT_EQ(m.engine().activeSceneName(), c.scene ? c.scene : MiniLevel::kScene) << c.environment;
    }
  }
}

TEST(ResultControls, ContinueAndNextLevelSetTheHubFlags) {
  {
    MiniLevel m(at(GAME_MODES::LEVEL, 2));
    m.load();
    finish(m, true);
    // Starts as true so that the check below proves Continue clears it; NextLevel, further down,
    // sets the same flag to true in all three modes.
    MainMenuManagerFlags::isGoToGrage = true;
    m.analytics->sent.clear();
    m.s.result->Continue();
    EXPECT_FALSE(MainMenuManagerFlags::isGoToGrage);
    EXPECT_EQ(m.analytics->names(), (std::vector<std::string>{"GameOverExit"}));
    EXPECT_TRUE(m.s.loading->activeSelf());
    m.frames(1);
    EXPECT_EQ(m.engine().activeSceneName(), "UIScene");
  }
  struct Case {
    GAME_MODES mode;
    bool campaign, mega;
  } cases[] = {{GAME_MODES::LEVEL, true, false}, {GAME_MODES::MEGA, false, true}, {GAME_MODES::FREE, false, false}};
  for (const auto& c : cases) {
    MiniLevel m(at(c.mode, 2));
    m.load();
    finish(m, true);
    m.s.result->NextLevel();
    EXPECT_EQ(MainMenuManagerFlags::isGoToCampaign, c.campaign);
    EXPECT_EQ(MainMenuManagerFlags::isGoToMega, c.mega);
    EXPECT_TRUE(MainMenuManagerFlags::isGoToGrage);
    m.frames(1);
    EXPECT_EQ(m.engine().activeSceneName(), "UIScene");
  }
}

// Confirming a skip costs 500 gold, whatever the level. The third row calls the handlers directly
// on a level below the last open one: the gold is still taken, but the counters stay and level 2
// is replayed.
TEST(ResultSkip, PaysGoldUnlocksAndReplaysTheNextLevel) {
  struct Case {
    GAME_MODES mode;
    int level, lastUnlocked, selected;
    int expectLastUnlocked, expectSelected, expectLevel;
  } cases[] = {
      {GAME_MODES::LEVEL, 4, 4, 4, 5, 5, 5},
      {GAME_MODES::MEGA, 3, 3, 3, 4, 4, 4},
      {GAME_MODES::LEVEL, 2, 4, 2, 4, 2, 2},  // not the last open level: nothing unlocks
  };
  for (const auto& c : cases) {
    MiniLevel m(at(c.mode, c.level));
    PlayerDataSerializeable& p = m.profile();
    const bool mega = c.mode == GAME_MODES::MEGA;
    (mega ? p.LastUnlockedRaceModeLevel : p.LastUnlockedLevel) = c.lastUnlocked;
    (mega ? p.currentSelectRaceModeLevel : p.currentSelectLevel) = c.selected;
    p.PlayerGold = 800;
    m.load();
    finish(m, false);
    // Read after the result screen has paid its rewards, so the 500 is measured on its own.
    const int goldAfterResult = p.PlayerGold;
    m.s.result->skipButtonClick();
    EXPECT_TRUE(m.s.result->SkipUI->activeSelf());
    // Answering no closes the dialog; the gold check further down would also catch a charge made
    // here, as it allows for a single payment of 500.
    m.s.result->skipLevelNoClick();
    EXPECT_FALSE(m.s.result->SkipUI->activeSelf());
    m.s.result->skipButtonClick();
    m.analytics->sent.clear();
    m.s.result->skipLevelYesClick();
    EXPECT_FALSE(m.s.result->SkipUI->activeSelf());
    EXPECT_EQ(p.PlayerGold, goldAfterResult - 500);
    EXPECT_EQ(mega ? p.LastUnlockedRaceModeLevel : p.LastUnlockedLevel, c.expectLastUnlocked);
    EXPECT_EQ(mega ? p.currentSelectRaceModeLevel : p.currentSelectLevel, c.expectSelected);
    EXPECT_EQ(MConstants::CurrentLevelNumber, c.expectLevel);
    EXPECT_EQ(m.analytics->names(), (std::vector<std::string>{mega ? "level_start_r" : "level_start"}));
    // The gold and the unlock reached the file together.
    ProfileFile file(m.world.log());
    ProfileLoad saved = file.load(m.store->path());
    ASSERT_EQ(saved.status, ProfileLoad::Status::Loaded);
    EXPECT_EQ(saved.profile.PlayerGold, goldAfterResult - 500);
    EXPECT_EQ(mega ? saved.profile.LastUnlockedRaceModeLevel : saved.profile.LastUnlockedLevel, c.expectLastUnlocked);
    m.frames(1);
    EXPECT_EQ(m.engine().activeSceneName(), MiniLevel::kScene);
  }
}

// Winning level 2 for the first time raises the counter to 3, a multiple of 3, which brings up the
// prompt. Closing it leaves isRateUSDone false, while refusing or opening the rating link sets it.
TEST(ResultRate, PromptStepsAndAnswers) {
  MiniLevel m(at(GAME_MODES::LEVEL, 2));
  m.profile().LastUnlockedLevel = 2;
  m.profile().currentSelectLevel = 2;
  m.load();
  finish(m, true);
  RateUIMenuManager& rate = *m.s.rate;
  ASSERT_TRUE(m.s.result->RateUsUI->activeSelf());
  EXPECT_TRUE(rate.UI1->activeSelf());
  EXPECT_FALSE(rate.UI2->activeSelf());
  rate.enjoyingGame();
  EXPECT_FALSE(rate.UI1->activeSelf());
  EXPECT_TRUE(rate.UI2->activeSelf());
  m.s.result->closeRateUs();
  EXPECT_FALSE(m.s.result->RateUsUI->activeSelf());
  EXPECT_FALSE(m.profile().isRateUSDone);

  m.s.result->RateUsUI->SetActive(true);
  EXPECT_TRUE(rate.UI1->activeSelf()) << "each showing starts at the first step";
  m.s.result->NeverShoRateUS();
  EXPECT_FALSE(m.s.result->RateUsUI->activeSelf());
  EXPECT_TRUE(m.profile().isRateUSDone);

  // Cleared before each further answer, otherwise the flag set by the previous one would make the
  // next check pass by itself.
  m.profile().isRateUSDone = false;
  m.s.result->RateUsUI->SetActive(true);
  rate.RateUSURL();
  EXPECT_FALSE(m.s.result->RateUsUI->activeSelf());
  EXPECT_TRUE(m.profile().isRateUSDone);
  m.profile().isRateUSDone = false;
  m.s.result->RateUsUI->SetActive(true);
  rate.NeverShoRateUS();
  EXPECT_TRUE(m.profile().isRateUSDone);
  m.s.result->RateUSURL();
  // Two links for two RateUSURL calls, one on the prompt and one on the result screen; closing or
  // refusing must open none.
  ASSERT_EQ(m.engine().services().platform->openedLinks().size(), 2u);
  EXPECT_EQ(m.engine().services().platform->openedLinks()[0], MConstants::RATE_US);
}

// 75.25 s is 1 minute, 15 seconds and 0.25. Formats without a minutes part drop the minute and put
// a colon before the fraction, so "00.00" gives 15:25. The digits after the point set the length
// of the fraction: 2, 25 or 250. A format that is not recognised, the empty one included, gives
// "error".
TEST(ResultFormat, FloatToTime) {
  struct Case {
    float t;
    const char* format;
    const char* text;
  } cases[] = {
      {75.25f, "0:00.00", "1:15.25"}, {75.25f, "#0:00.00", "1:15.25"}, {75.25f, "00.0", "15:2"},
      {75.25f, "#0:00", "1:15"},      {75.25f, "#00:00", "01:15"},      {75.25f, "0:00.0", "1:15.2"},
      {75.25f, "#0:00.0", "1:15.2"},  {75.25f, "0:00.000", "1:15.250"}, {75.25f, "#0:00.000", "1:15.250"},
      {75.25f, "#0.0", "15:2"},       {75.25f, "00.00", "15:25"},       {75.25f, "00.000", "15:250"},
      {75.25f, "#00.000", "15:250"},  {5.5f, "00.0", "05:5"},           {5.5f, "#0.0", "5:5"},
      {605.0f, "#00:00", "10:05"},    {75.25f, "mm:ss", "error"},       {75.25f, "", "error"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GameOverMenuManager::FloatToTime(c.t, c.format), c.text) << c.t << " " << c.format;
}
