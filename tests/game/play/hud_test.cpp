// The HUD hub: health and the health bar, health kits, and where each kind
// of ending leads (revive offer or result screen) and when.
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "game/play/health_kit.h"
#include "tests/game/play/mini_level.h"

using play_test::MiniLevel;
using play_test::MiniLevelOptions;

namespace {
MiniLevelOptions noCar() {
  MiniLevelOptions o;
  o.vehicle = false;
  return o;
}
}  // namespace

// Health starts at 100 and each hit takes HudMenuManager::Damage, reset to 20 for each level, so
// the fifth hit lands exactly on 0 and ends the attempt. Health itself has no floor: a sixth hit
// gives -20.
TEST(HudHealth, HitsUntilDead) {
  struct Case {
    int hits;
    float health;
    bool over;
  } cases[] = {{1, 80, false}, {4, 20, false}, {5, 0, true}, {6, -20, true}};
  for (const auto& c : cases) {
    MiniLevel m(noCar());
    m.load();
    // Set after load(), because creating the HUD clears this flag.
    MConstants::isPlayerWin = true;  // damage makes it a loss
    for (int i = 0; i < c.hits; ++i) m.s.hud->doDamage();
    EXPECT_FLOAT_EQ(m.s.hud->currentHealth, c.health) << c.hits << " hits";
    // The bar shows health / 100 with a floor of 0, so 80 gives 0.8 and -20 gives an empty bar,
    // not a negative fill.
    EXPECT_FLOAT_EQ(m.s.hud->PlayerHealth->fillAmount(), std::max(0.0f, c.health / 100)) << c.hits << " hits";
    EXPECT_EQ(m.resultShown(), c.over) << c.hits << " hits";
    if (c.over) {
      EXPECT_FALSE(MConstants::isPlayerWin);
    }
  }
}

TEST(HudHealth, AddHealthIsCappedAtFull) {
  MiniLevel m(noCar());
  m.load();
  // 90 + 30 would be 120; both the number and the bar must stop at full.
  m.s.hud->currentHealth = 90;
  m.s.hud->AddHealth(30);
  EXPECT_FLOAT_EQ(m.s.hud->currentHealth, 100);
  EXPECT_FLOAT_EQ(m.s.hud->PlayerHealth->fillAmount(), 1);
}

// The kit gives 30 per pickup: 40 becomes 70, and the second pickup after the wait brings it to
// 100.
TEST(HudHealth, KitRestoresAndComesBackAfterEightSeconds) {
  // These stay null until load() runs the extra callback. It captures them by reference, so they
  // have to be declared before the level and stay in scope.
  HealthKit* kit = nullptr;
  kv::Collider* playerCollider = nullptr;
  kv::Collider* otherCollider = nullptr;
  MiniLevelOptions o = noCar();
  o.extra = [&](kv::Engine& e, play_test::MiniLevelScene&) {
    auto& go = e.createObject("HealthKit");
    kit = &go.AddComponent<HealthKit>();
    auto& cap = go.AddComponent<kv::CapsuleCollider>();
    cap.isTrigger = true;
    kit->capCollider = &cap;
    kit->Inner = &e.createObject("Inner", &go);
    auto& car = e.createObject("Car");
    // Car and rock stand 100 units off on either side of the kit, so the contacts come from the
    // direct OnTriggerEnter calls below.
    car.transform().setPosition({100, 0, 0});
    auto& body = e.createObject("Body", &car);
    // The tag sits on the child that carries the collider, not on the car's root object.
    body.tag = "Player";
    playerCollider = &body.AddComponent<kv::BoxCollider>();
    auto& rock = e.createObject("Rock");
    rock.transform().setPosition({-100, 0, 0});
    otherCollider = &rock.AddComponent<kv::BoxCollider>();
  };
  MiniLevel m(o);
  m.load();
  m.frames(1);
  m.s.hud->currentHealth = 40;
  kit->OnTriggerEnter(*otherCollider);  // not the player
  EXPECT_FLOAT_EQ(m.s.hud->currentHealth, 40);
  kit->OnTriggerEnter(*playerCollider);
  EXPECT_FLOAT_EQ(m.s.hud->currentHealth, 70);
  EXPECT_FALSE(kit->Inner->activeSelf());
  EXPECT_FALSE(kit->capCollider->enabled());
  // 7.9 s and then 0.2 s more bracket the eight-second wait from both sides.
  m.seconds(7.9);
  EXPECT_FALSE(kit->Inner->activeSelf());
  m.seconds(0.2);
  EXPECT_TRUE(kit->Inner->activeSelf());
  EXPECT_TRUE(kit->capCollider->enabled());
  kit->OnTriggerEnter(*playerCollider);
  EXPECT_FLOAT_EQ(m.s.hud->currentHealth, 100);
}

// A loss offers the revive only with an ad policy that has a rewarded ad loaded.
TEST(HudGameOver, ReviveOfferNeedsALoadedRewardedAd) {
  // The revive needs all three: a policy, a loaded ad and a loss. The last row shows that a win
  // goes to the result screen even with an ad ready.
  struct Case {
    bool policy, rewardedLoaded, won;
    bool revive;
  } cases[] = {
      {false, false, false, false},
      {true, false, false, false},
      {true, true, false, true},
      {true, true, true, false},
  };
  for (const auto& c : cases) {
    MiniLevelOptions o = noCar();
    o.ads = c.policy;
    MiniLevel m(o);
    m.load();
    // The ads pointer is null when the level was made without a policy, as in the first row.
    if (m.ads) m.ads->rewardedReady = c.rewardedLoaded;
    // Raised beforehand so that the check below proves the result path clears it.
    AdsManager::isRevive = true;
    MConstants::isPlayerWin = c.won;
    m.s.hud->GameOver();
    EXPECT_TRUE(MConstants::isGameOver);
    EXPECT_EQ(m.reviveShown(), c.revive) << c.policy << c.rewardedLoaded << c.won;
    EXPECT_EQ(m.resultShown(), !c.revive) << c.policy << c.rewardedLoaded << c.won;
    if (!c.revive) {
      EXPECT_FALSE(AdsManager::isRevive);
    }
  }
}

TEST(HudGameOver, CreationClearsTheAttemptFlagsAndHidesMegaControls) {
  MiniLevelOptions o = noCar();
  o.mode = GAME_MODES::MEGA;
  MConstants::isGameOver = true;
  MiniLevel m(o);
  // The constructor resets the process-wide statics, so the flags are raised after it and before
  // load(). Only then can the checks show that creating the scene clears them.
  MConstants::isGameOver = true;
  MConstants::isPlayerWin = true;
  m.load();
  EXPECT_FALSE(MConstants::isGameOver);
  EXPECT_FALSE(MConstants::isPlayerWin);
  // The button is built active, so finding it inactive means the mega mode hid it.
  EXPECT_FALSE(m.s.hud->buttonsToHide[0]->activeSelf());
}

TEST(HudGameOver, EnablingRequestsTheBanner) {
  MiniLevelOptions o = noCar();
  o.ads = true;
  MiniLevel m(o);
  m.load();
  EXPECT_EQ(m.ads->bannerRequests, 1);
}

TEST(HudGameOver, CompletionStopsTheClockFreezesAfterOneSecondAndShowsTheResultAfterFour) {
  // Keeps the default vehicle, because the freeze is observed on the player's rigid body.
  MiniLevelOptions o;
  o.ads = true;  // a loaded rewarded ad must not turn a win into a revive offer
  MiniLevel m(o);
  m.load();
  m.ads->rewardedReady = true;
  m.seconds(2);
  m.s.hud->currentHealth = 10;
  const double t0 = m.engine().time().time;
  m.s.hud->GameComplete();
  // Read right after completion and compared exactly about four seconds later, so even one more
  // tick of the clock would fail the test.
  const float clock = m.s.timer->time;
  auto* body = m.player()->GetComponent<kv::Rigidbody>();
  // The car is still dynamic at 0.95 s and kinematic at 1.05 s, which brackets the one-second
  // freeze.
  m.seconds(0.95);
  EXPECT_FALSE(body->isKinematic());
  m.seconds(0.1);
  EXPECT_TRUE(body->isKinematic());
  ASSERT_TRUE(m.untilResult(5));
  // Measured in game time from t0. The tolerance covers the frame on which the delay runs out.
  EXPECT_NEAR(m.engine().time().time - t0, 4, 0.05);
  EXPECT_FALSE(m.reviveShown());
  EXPECT_EQ(m.s.timer->time, clock);
  EXPECT_EQ(m.s.result->winOrLose, "Won");
}

TEST(HudGameOver, FinishVolumeShowsTheResultAfterFourSecondsWithTheCourseWinFlag) {
  for (bool won : {false, true}) {
    MiniLevelOptions o = noCar();
    o.ads = true;
    MiniLevel m(o);
    m.load();
    m.ads->rewardedReady = true;
    m.frames(2);
    // Stands in for the course's verdict. Even the losing round, with an ad loaded, must skip the
    // revive offer.
    MConstants::isPlayerWin = won;
    const double t0 = m.engine().time().time;
    m.s.hud->GameOverByFinish();
    EXPECT_TRUE(MConstants::isGameOver);
    ASSERT_TRUE(m.untilResult(5));
    EXPECT_NEAR(m.engine().time().time - t0, 4, 0.05);
    EXPECT_FALSE(m.reviveShown());
    EXPECT_EQ(m.s.result->winOrLose, won ? "Won" : "Lost");
  }
}

TEST(HudRevive, FullHealthFreshClockAndBackAtTheResetPoint) {
  MiniLevelOptions o;
  o.timed = true;
  o.budget = 60;
  MiniLevel m(o);
  m.load();
  m.seconds(1);
  auto& point = m.engine().createObject("ResetPoint");
  point.transform().setPosition({5, 2, 7});
  point.transform().setRotation(kv::Quat::euler(0, 45, 0));
  m.s.checkpoints->resetPoint = &point;
  m.seconds(20);
  m.s.hud->currentHealth = 0;
  MConstants::isGameOver = true;
  AdsManager::isRevive = true;
  // The same near-stop that the revive dialog applies; Revive() has to bring it back to 1.
  m.engine().time().timeScale = 0.001f;
  m.s.hud->Revive();
  EXPECT_FALSE(AdsManager::isRevive);
  EXPECT_FLOAT_EQ(m.s.hud->currentHealth, 100);
  EXPECT_FLOAT_EQ(m.s.hud->PlayerHealth->fillAmount(), 1);
  EXPECT_FALSE(MConstants::isGameOver);
  EXPECT_EQ(m.engine().time().timeScale, 1);
  // Read before another frame runs, so physics has not moved the car yet. The point is at y = 2
  // and the car lands at y = 5, three units above it.
  const kv::Vec3 p = m.player()->transform().position();
  EXPECT_NEAR(p.x, 5, 1e-4);
  EXPECT_NEAR(p.y, 5, 1e-4);
  EXPECT_NEAR(p.z, 7, 1e-4);
  m.frames(2);
  // About 21 seconds were played before the revive, so a reading near the full 60 means the clock
  // was restarted. The tolerance allows for the two frames just run.
  EXPECT_NEAR(m.s.timer->tempTime, 60, 0.05);
}
