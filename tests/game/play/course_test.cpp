// The course's trigger volumes: the checkpoint chain, falls, finish volumes,
// start gates, ramps, the guarded finish line of a lap race and its
// explosion, and the placement tool.
#include <gtest/gtest.h>

#include "engine/physics/rigidbody.h"
#include "game/play/course_triggers.h"
#include "game/play/create_check_point.h"
#include "game/play/finish_line.h"
#include "game/play/health_kit.h"
#include "game/play/ramp_controller.h"
#include "tests/game/play/mini_level.h"
#include "vehicle/vehicle_prefab.h"

using play_test::MiniLevel;
using play_test::MiniLevelOptions;
using play_test::MiniLevelScene;

namespace {

// Colliders that enter volumes in these tests.
struct Visitors {
  kv::Collider* playerBody = nullptr;   // tagged "Player", on a plain object
  kv::Collider* playerCabin = nullptr;  // tagged "PlayerCollider"
  kv::Collider* rock = nullptr;         // untagged, no vehicle
  kv::Collider* opponent = nullptr;     // tagged "AICarCollider", on an opponent car

  // The colliders stand at x = 300 and beyond, far from the course volumes, so physics does not
  // bring them into contact. The tests pass them to OnTriggerEnter by hand.
  void make(kv::Engine& e) {
    auto& a = e.createObject("PlayerBody");
    a.tag = "Player";
    a.transform().setPosition({300, 50, 300});
    playerBody = &a.AddComponent<kv::BoxCollider>();
    auto& b = e.createObject("PlayerCabin");
    b.tag = "PlayerCollider";
    b.transform().setPosition({310, 50, 300});
    playerCabin = &b.AddComponent<kv::BoxCollider>();
    auto& r = e.createObject("Rock");
    r.transform().setPosition({320, 50, 300});
    rock = &r.AddComponent<kv::BoxCollider>();
  }
};

// Makes an object with a box trigger and leaves the behaviour to the caller, who adds the
// component under test to the returned object.
kv::GameObject& volume(kv::Engine& e, const std::string& name, kv::Vec3 at) {
  auto& go = e.createObject(name);
  go.transform().setPosition(at);
  go.AddComponent<kv::BoxCollider>().isTrigger = true;
  return go;
}

// Plain pointers into the loaded scene. They are filled while the level loads and must not be used
// before that or after the level is gone.
struct Chain {
  std::vector<CheckPoint*> points;
  kv::GameObject* finishCamera = nullptr;
};

// Three checkpoints in a row, the last one the finish.
Chain buildChain(kv::Engine& e, int count = 3) {
  Chain c;
  for (int i = 0; i < count; ++i) {
    // The points stand 50 units apart along z, at 50, 100 and 150 for a chain of three.
    auto& go = volume(e, "CheckPoint" + std::to_string(i), {0, 0, 50.0f * static_cast<float>(i + 1)});
    go.AddComponent<kv::MeshRenderer>();
    auto& cp = go.AddComponent<CheckPoint>();
    // The target child serves twice: the arrow points at it while the checkpoint is the next one,
    // and it becomes the reset point once the checkpoint is passed.
    cp.target = &e.createObject("Target", &go);
    cp.isStartPoint = i == 0;
    cp.isFinishPoint = i == count - 1;
    c.points.push_back(&cp);
  }
  // Linking needs a second pass, because a point's successor does not exist yet while the first
  // loop is creating it. The last point is left out here.
  for (int i = 0; i + 1 < count; ++i) c.points[i]->nextPoint = &c.points[i + 1]->gameObject();
  c.finishCamera = &e.createObject("FinishCamera");
  c.finishCamera->SetActive(false);
  // For the finish point, nextPoint is not a checkpoint but the camera object that passing it
  // switches on.
  c.points.back()->nextPoint = c.finishCamera;
  return c;
}

// Dereferences the lookup directly, so the checkpoint must have a collider. The tests read its
// enabled state to tell an open checkpoint from a closed one.
kv::Collider& trigger(CheckPoint* cp) { return *checkPointTrigger(cp->gameObject()); }

MiniLevelOptions withoutVehicle() {
  MiniLevelOptions o;
  o.vehicle = false;
  return o;
}

}  // namespace

TEST(CheckPoints, OnlyTheStartIsOpenAndGreen) {
  Chain chain;
  MiniLevelOptions o;
  o.vehicle = false;
  // The lambda runs inside m.load(), so chain is still empty until then. It is captured by
  // reference, and the variable must outlive the load.
  o.extra = [&](kv::Engine& e, MiniLevelScene&) { chain = buildChain(e); };
  MiniLevel m(o);
  m.load();
  m.frames(1);
  auto green = m.s.levels->greenCheckPointMaterial;
  // The arrow's target and the reset point are held as references that can outlive their objects,
  // so getIfAlive() is compared on both sides.
  EXPECT_EQ(m.s.checkpoints->targetCheckPoint.getIfAlive(), chain.points[0]->target.getIfAlive());
  EXPECT_EQ(chain.points[0]->gameObject().GetComponent<kv::MeshRenderer>()->material(), green);
  EXPECT_TRUE(trigger(chain.points[0]).enabled());
  EXPECT_FALSE(trigger(chain.points[1]).enabled());
  EXPECT_FALSE(trigger(chain.points[2]).enabled());
  EXPECT_NE(chain.points[1]->gameObject().GetComponent<kv::MeshRenderer>()->material(), green);
}

// Passing the first of three points hides it, opens the second, turns it green and plays one
// sound. The arrow moves to the second point's target, while the reset point becomes the target of
// the point just passed.
TEST(CheckPoints, PassingOpensTheNextMovesTargetAndResetPoint) {
  Chain chain;
  Visitors v;
  kv::GameObject* inner = nullptr;
  MiniLevelOptions o;
  o.vehicle = false;
  o.extra = [&](kv::Engine& e, MiniLevelScene&) {
    chain = buildChain(e);
    v.make(e);
    inner = &e.createObject("InnerVisual");
    inner->AddComponent<kv::MeshRenderer>();
    // The inner visual is a separate object, tied to the first point, that must turn green
    // together with the second point.
    chain.points[0]->InnerNextPoint = inner;
  };
  MiniLevel m(o);
  m.load();
  m.frames(1);
  chain.points[0]->OnTriggerEnter(*v.rock);
  EXPECT_TRUE(chain.points[0]->gameObject().activeSelf()) << "not the player";
  // Counted after the rock's visit, so the later "plays + 1" belongs to the player's pass alone.
  const unsigned plays = m.s.checkpoints->pickAudioSource->playCount();
  chain.points[0]->OnTriggerEnter(*v.playerBody);
  EXPECT_FALSE(chain.points[0]->gameObject().activeSelf());
  EXPECT_TRUE(trigger(chain.points[1]).enabled());
  EXPECT_EQ(m.s.checkpoints->targetCheckPoint.getIfAlive(), chain.points[1]->target.getIfAlive());
  EXPECT_EQ(m.s.checkpoints->resetPoint.getIfAlive(), chain.points[0]->target.getIfAlive());
  auto green = m.s.levels->greenCheckPointMaterial;
  EXPECT_EQ(chain.points[1]->gameObject().GetComponent<kv::MeshRenderer>()->material(), green);
  EXPECT_EQ(inner->GetComponent<kv::MeshRenderer>()->material(), green);
  EXPECT_EQ(m.s.checkpoints->pickAudioSource->playCount(), plays + 1);
  EXPECT_FALSE(MConstants::isGameOver);
  // The first pass used the "Player" tag and this one uses "PlayerCollider", so both tags are
  // shown to open the next point.
  chain.points[1]->OnTriggerEnter(*v.playerCabin);
  EXPECT_TRUE(trigger(chain.points[2]).enabled());
}

// The bumper carries no tag of its own. It is accepted because it hangs under a vehicle root, so
// an added car part triggers checkpoints without being tagged.
TEST(CheckPoints, AVehicleRootCountsWithoutTheTags) {
  Chain chain;
  kv::Collider* wheelBox = nullptr;
  MiniLevelOptions o;
  o.vehicle = false;
  o.extra = [&](kv::Engine& e, MiniLevelScene&) {
    chain = buildChain(e);
    vehicle::VehicleSpec blueprint;
    auto& car = vehicle::buildVehicle(e, blueprint);
    // Parked well away from the checkpoints, so the car does not set one off before the test calls
    // the trigger itself.
    car.transform().setPosition({200, 20, 0});
    auto& part = e.createObject("Bumper", &car);
    wheelBox = &part.AddComponent<kv::BoxCollider>();
  };
  MiniLevel m(o);
  m.load();
  m.frames(1);
  chain.points[0]->OnTriggerEnter(*wheelBox);
  EXPECT_FALSE(chain.points[0]->gameObject().activeSelf());
}

// A chain of two, so the second point is the finish. The win flags, the finish camera and the
// reset point change at once, while the result screen follows later.
TEST(CheckPoints, TheFinishPointCompletesTheLevel) {
  Chain chain;
  Visitors v;
  MiniLevelOptions o;
  o.extra = [&](kv::Engine& e, MiniLevelScene&) {
    chain = buildChain(e, 2);
    v.make(e);
  };
  MiniLevel m(o);
  m.load();
  m.frames(1);
  chain.points[0]->OnTriggerEnter(*v.playerBody);
  chain.points[1]->OnTriggerEnter(*v.playerBody);
  EXPECT_TRUE(chain.finishCamera->activeSelf());
  EXPECT_TRUE(MConstants::isPlayerWin);
  EXPECT_TRUE(MConstants::isGameOver);
  // The rig's camera must go off when the finish camera comes on, so that the two do not draw
  // together.
  EXPECT_FALSE(m.s.rig->camera()->enabled());
  EXPECT_EQ(m.s.checkpoints->resetPoint.getIfAlive(), chain.points[1]->target.getIfAlive());
  EXPECT_FALSE(chain.points[1]->gameObject().activeSelf());
  // The wait is bounded at 4.1 seconds. A result that comes later, or not at all, fails the test
  // here instead of hanging it.
  ASSERT_TRUE(m.untilResult(4.1));
  EXPECT_EQ(m.s.result->winOrLose, "Won");
}

// A point that has no nextPoint and is not a finish still plays the sound, sets the reset point
// and hides itself. It has nowhere to send the arrow, so the arrow must keep its old target.
TEST(CheckPoints, WithoutANextPointTheArrowStays) {
  CheckPoint* lone = nullptr;
  Visitors v;
  MiniLevelOptions o;
  o.vehicle = false;
  o.extra = [&](kv::Engine& e, MiniLevelScene&) {
    auto& go = volume(e, "Lone", {0, 0, 10});
    lone = &go.AddComponent<CheckPoint>();
    lone->target = &e.createObject("LoneTarget", &go);
    v.make(e);
  };
  MiniLevel m(o);
  m.load();
  m.frames(1);
  // A target unrelated to the checkpoint, set by hand after loading, so that "unchanged" can be
  // told from "set to the checkpoint's own target".
  auto& arrow = m.engine().createObject("ArrowTarget");
  m.s.checkpoints->targetCheckPoint = &arrow;
  const unsigned plays = m.s.checkpoints->pickAudioSource->playCount();
  lone->OnTriggerEnter(*v.playerBody);
  EXPECT_EQ(m.s.checkpoints->pickAudioSource->playCount(), plays + 1);
  EXPECT_EQ(m.s.checkpoints->resetPoint.getIfAlive(), lone->target.getIfAlive());
  EXPECT_FALSE(lone->gameObject().activeSelf());
  EXPECT_EQ(m.s.checkpoints->targetCheckPoint.getIfAlive(), &arrow);
}

TEST(CheckPoints, OnACourseEndingInAFinishVolumeTheArrowGoesOnToItAfterTheLastCheckpoint) {
  CheckPoint* last = nullptr;
  kv::GameObject* finish = nullptr;
  Visitors v;
  MiniLevelOptions o;
  o.vehicle = false;
  o.extra = [&](kv::Engine& e, MiniLevelScene&) {
    auto& go = volume(e, "Last", {0, 0, 10});
    last = &go.AddComponent<CheckPoint>();
    last->target = &e.createObject("LastTarget", &go);
    last->isStartPoint = true;
    finish = &e.createObject("FinishTarget");
    // The guide sits on its own object and knows the last checkpoint and the finish target. The
    // checkpoint has no nextPoint, so the guide is what moves the arrow on.
    auto& guide = e.createObject("Course").AddComponent<FinishGuide>();
    guide.lastCheckPoint = &go;
    guide.finishTarget = finish;
    v.make(e);
  };
  MiniLevel m(o);
  m.load();
  // Several frames pass before the check, so a guide that moved the arrow too early would have had
  // time to do so.
  m.frames(3);
  EXPECT_EQ(m.s.checkpoints->targetCheckPoint.getIfAlive(), last->target.getIfAlive()) << "not before it is passed";
  last->OnTriggerEnter(*v.playerBody);
  // The guide gets a frame to act after the pass. The trigger call itself does not move the arrow
  // here.
  m.frames(1);
  EXPECT_EQ(m.s.checkpoints->targetCheckPoint.getIfAlive(), finish);
  EXPECT_EQ(m.s.checkpoints->resetPoint.getIfAlive(), last->target.getIfAlive()) << "resets still go to the checkpoint";
}

// The sphere is added after the box and still wins, so the choice goes by collider kind and not by
// the order of adding.
TEST(CheckPoints, ASphereIsTheTriggerBeforeABox) {
  MiniLevel m(withoutVehicle());
  m.load();
  auto& go = m.engine().createObject("Both");
  auto& box = go.AddComponent<kv::BoxCollider>();
  EXPECT_EQ(checkPointTrigger(go), &box);
  auto& sphere = go.AddComponent<kv::SphereCollider>();
  EXPECT_EQ(checkPointTrigger(go), &sphere);
}

// The volumes accept different visitors. The fall ignores an object that merely has the "Player"
// tag and needs a part of the vehicle, the gate needs the "PlayerCollider" tag, and the finish
// ignores the rock but takes the car's body.
TEST(CourseTriggers, FallFinishGateAndIndicator) {
  FallTrigger* fall = nullptr;
  FinishGame* finish = nullptr;
  StartHider* gate = nullptr;
  Visitors v;
  MiniLevelOptions o;
  o.extra = [&](kv::Engine& e, MiniLevelScene&) {
    fall = &volume(e, "Fall", {0, -20, 0}).AddComponent<FallTrigger>();
    finish = &volume(e, "Finish", {0, 0, 500}).AddComponent<FinishGame>();
    gate = &volume(e, "Gate", {0, 0, 5}).AddComponent<StartHider>();
    v.make(e);
  };
  MiniLevel m(o);
  m.load();
  m.frames(2);
  // Looked up after loading, when the player's car exists. Its "Body" box is a real part of the
  // vehicle, unlike the plain tagged objects in Visitors.
  kv::Collider& carBody = *m.player()->find("Body")->GetComponent<kv::BoxCollider>();

  fall->OnTriggerEnter(*v.playerBody);  // tags alone: a fall needs the vehicle
  EXPECT_FALSE(m.s.spawner->resetAnim->enabled());
  // A fall offers the revive: the reset animation is switched on and its text set.
  fall->OnTriggerEnter(carBody);
  EXPECT_TRUE(m.s.spawner->resetAnim->enabled());
  EXPECT_EQ(m.s.spawner->reviveText->text, "Tap Here to Revive");

  // The "Player" tag alone must not hide the gate. The same call with "PlayerCollider" does.
  gate->OnTriggerEnter(*v.playerBody);
  EXPECT_TRUE(gate->gameObject().activeSelf());
  gate->OnTriggerEnter(*v.playerCabin);
  EXPECT_FALSE(gate->gameObject().activeSelf());

  finish->OnTriggerEnter(*v.rock);
  EXPECT_FALSE(MConstants::isGameOver);
  finish->OnTriggerEnter(carBody);
  EXPECT_TRUE(MConstants::isGameOver);
  ASSERT_TRUE(m.untilResult(4.1));
}

TEST(CourseTriggers, PositionIndicatorHiddenWhileTheProfileModeIsOne) {
  for (int mode : {1, 2}) {
    kv::GameObject* indicator = nullptr;
    MiniLevelOptions o;
    o.vehicle = false;
    o.extra = [&](kv::Engine& e, MiniLevelScene&) {
      indicator = &e.createObject("Position");
      indicator->AddComponent<IndicatorController>();
    };
    MiniLevel m(o);
    // The mode is written to the profile before load(), so the indicator finds it there when it
    // starts. Mode 1 hides the indicator and mode 2 leaves it showing.
    m.profile().CurrentMode = mode;
    m.load();
    m.frames(1);
    EXPECT_EQ(indicator->activeSelf(), mode != 1);
  }
}

struct RampScene {
  RampController* ramp = nullptr;
  RampTrigger* secondary = nullptr;
  std::vector<VehicleController*> parked;
  kv::GameObject* particles = nullptr;
};

// Builds a ramp, with three cars to take over if it is a switcher, and a second trigger volume 10
// units further on that belongs to the same ramp.
RampScene buildRamp(kv::Engine& e, bool switcher, bool finishPoint) {
  RampScene r;
  auto& go = volume(e, "Ramp", {0, 0, 100});
  r.ramp = &go.AddComponent<RampController>();
  r.ramp->isVehicleSwitcher = switcher;
  r.ramp->isFinishPoint = finishPoint;
  r.particles = &e.createObject("Marker", &go);
  r.ramp->Particles = r.particles;
  if (switcher)
    for (int i = 0; i < 3; ++i) {
      vehicle::VehicleSpec blueprint;
      // The names TakeOver0 to TakeOver2 differ so that a test can tell which car the ramp picked.
      blueprint.name = "TakeOver" + std::to_string(i);
      auto& car = vehicle::buildVehicle(e, blueprint);
      car.transform().setPosition({20.0f * static_cast<float>(i), 10, 200});
      // The cars wait inactive until the ramp hands the player one of them.
      car.SetActive(false);
      r.parked.push_back(car.GetComponent<VehicleController>());
      r.ramp->currentCarController.push_back(r.parked.back());
    }
  auto& side = volume(e, "RampSide", {0, 0, 110});
  r.secondary = &side.AddComponent<RampTrigger>();
  // The side trigger has no lockout flag of its own here. The tests watch isCameraSwitched on the
  // ramp it points to.
  r.secondary->ramp = r.ramp;
  return r;
}

// isCameraSwitched doubles as the lockout: a trigger sets it, and it falls back about two seconds
// later. The checks at 1.9 seconds and just after two bracket that time.
TEST(Ramps, TwoSecondLockoutAfterAnyTrigger) {
  RampScene r;
  Visitors v;
  MiniLevelOptions o;
  o.extra = [&](kv::Engine& e, MiniLevelScene&) {
    r = buildRamp(e, false, false);
    v.make(e);
  };
  MiniLevel m(o);
  m.load();
  m.frames(2);
  kv::Collider& carBody = *m.player()->find("Body")->GetComponent<kv::BoxCollider>();
  r.secondary->OnTriggerEnter(*v.playerBody);  // only "PlayerCollider" counts here
  EXPECT_FALSE(r.ramp->isCameraSwitched);
  r.secondary->OnTriggerEnter(*v.playerCabin);
  EXPECT_TRUE(r.ramp->isCameraSwitched);
  m.seconds(1.9);
  EXPECT_TRUE(r.ramp->isCameraSwitched);
  // Slowed by hand to show that the end of the lockout sets the speed back to 1. Even at half
  // speed the next 0.3 seconds add at least 0.15 of game time, and 1.9 + 0.15 = 2.05 is past the
  // limit.
  m.engine().time().timeScale = 0.5f;
  m.seconds(0.3);
  EXPECT_FALSE(r.ramp->isCameraSwitched);
  EXPECT_EQ(m.engine().time().timeScale, 1) << "the lockout's end restores normal speed";
  // With the lockout over, the ramp's own volume accepts the car's body and locks again.
  r.ramp->OnTriggerEnter(carBody);
  EXPECT_TRUE(r.ramp->isCameraSwitched);
}

TEST(Ramps, SwitcherFinishRampTakesOverARandomVehicleAndMarksTheWin) {
  std::map<std::string, int> chosen;
  // Thirty fixed seeds make the random choice repeatable. If the three cars are equally likely,
  // the chance that a given one is never picked is (2/3)^30, about 5 in a million, so a missing
  // car points to a faulty choice.
  for (std::uint64_t seed = 1; seed <= 30; ++seed) {
    RampScene r;
    MiniLevelOptions o;
    o.extra = [&](kv::Engine& e, MiniLevelScene&) { r = buildRamp(e, true, true); };
    MiniLevel m(o, seed);
    m.load();
    m.frames(2);
    // Kept to compare against the new player. Its body is taken before the switch, since it is the
    // car that drives onto the ramp.
    kv::GameObject* old = m.player();
    kv::Collider& carBody = *old->find("Body")->GetComponent<kv::BoxCollider>();
    r.ramp->OnTriggerEnter(carBody);
    ASSERT_NE(m.player(), old);
    EXPECT_EQ(r.ramp->Target.getIfAlive(), m.player());
    // The marker goes once the ramp has been used.
    EXPECT_FALSE(r.particles->activeSelf());
    EXPECT_TRUE(MConstants::isPlayerWin);
    EXPECT_FALSE(MConstants::isGameOver) << "the win mark does not end the attempt";
    ++chosen[m.player()->name];
    // A second trigger within the lockout changes nothing.
    kv::GameObject* now = m.player();
    // Uses the body of the car now driven, so that the lockout, and not an outdated collider, is
    // what stops a second switch.
    r.ramp->OnTriggerEnter(*now->find("Body")->GetComponent<kv::BoxCollider>());
    EXPECT_EQ(m.player(), now);
  }
  // Each of the three parked cars was picked at least once over the thirty runs.
  EXPECT_EQ(chosen.size(), 3u);
}

// The pieces of a lap race. The checker allows a crossing, the line judges it, and the counter
// counts it.
struct LapScene {
  FinishLineController* line = nullptr;
  FinishPointMechanism* checker = nullptr;
  FinishPointMechanism* counter = nullptr;
  kv::GameObject* hurdle = nullptr;
  kv::GameObject* cylinder = nullptr;
  ExplosionController* explosion = nullptr;
  SAICSmartAICar* opponent = nullptr;
  kv::Collider* opponentCollider = nullptr;
  std::vector<LapSector*> sectors;
};

// Lays the volumes along z in driving order: checker at -20, line at 0, counter at 8. A car going
// the right way meets the checker first. One that reaches the line without it counts as driving
// the wrong way.
LapScene buildLapRace(kv::Engine& e, bool withExplosion, int sectors = 0) {
  LapScene l;
  auto& lineGo = volume(e, "FinishLine", {0, 0, 0});
  l.line = &lineGo.AddComponent<FinishLineController>();
  l.line->lineResetPoint = &e.createObject("PastTheLine");
  // Must equal the number of gates built below. With 0 the laps need no gates.
  l.line->sectorCount = sectors;
  for (int k = 0; k < sectors; ++k) {
    auto& gate = volume(e, "Sector" + std::to_string(k + 1), {40, 0, 20.0f * static_cast<float>(k)});
    auto& sector = gate.AddComponent<LapSector>();
    // The order counts from zero, while the object names count from one: "Sector1" has order 0.
    sector.order = k;
    sector.target = &e.createObject("AtSector" + std::to_string(k + 1), &gate);
    l.sectors.push_back(&sector);
  }
  l.cylinder = &e.createObject("Cylinder", &lineGo);
  l.line->cylinder = l.cylinder;
  l.checker = &volume(e, "Checker", {0, 0, -20}).AddComponent<FinishPointMechanism>();
  // Checker and counter share one class, and this flag decides which of the two roles a volume
  // plays.
  l.checker->isfinishLineCorectChecker = true;
  l.hurdle = &e.createObject("Hurdle");
  l.checker->hurdle = l.hurdle;
  l.counter = &volume(e, "Counter", {0, 0, 8}).AddComponent<FinishPointMechanism>();
  if (withExplosion) {
    auto& boom = e.createObject("Explosion");
    boom.transform().setPosition({0, 0, 2});
    l.explosion = &boom.AddComponent<ExplosionController>();
    l.explosion->particle = &e.createObject("Fire", &boom);
    l.explosion->particle->SetActive(false);
    for (int i = 0; i < 2; ++i) {
      auto& part = e.createObject("Barrel" + std::to_string(i), &boom);
      // The two barrels stand at x = 3 * 0 - 1.5 = -1.5 and 3 * 1 - 1.5 = 1.5, one on either side
      // of the explosion's centre.
      part.transform().setLocalPosition({3.0f * static_cast<float>(i) - 1.5f, 0.5f, 0});
      // The parts need a body, because the test measures the velocity that the blast gives them.
      part.AddComponent<kv::Rigidbody>().setMass(20);
      part.AddComponent<kv::BoxCollider>();
      l.explosion->partsToExplode.push_back(&part);
    }
    // The banner is in the other list: it is switched off by the explosion, not thrown.
    auto& banner = e.createObject("Banner", &boom);
    l.explosion->partsToDeactive.push_back(&banner);
  }
  vehicle::VehicleSpec blueprint;
  blueprint.role = vehicle::VehicleRole::Opponent;
  blueprint.opponentEnabled = false;
  auto& ai = vehicle::buildVehicle(e, blueprint);
  ai.transform().setPosition({50, 0, 50});
  l.opponent = ai.GetComponent<SAICSmartAICar>();
  l.opponentCollider = ai.find("Body")->GetComponent<kv::BoxCollider>();
  return l;
}

// A mini level holding the lap race and the colliders that visit it, loaded.
struct LapRaceLevel {
  // The order of these members matters. m is declared last, so l and v are already constructed
  // when loading fills them, and they are destroyed after it.
  LapScene l;
  Visitors v;
  MiniLevel m;
  explicit LapRaceLevel(bool withExplosion, int sectors = 0) : m(options(withExplosion, sectors)) { m.load(); }

 private:
  MiniLevelOptions options(bool withExplosion, int sectors) {
    MiniLevelOptions o;
    o.vehicle = false;
    // Captures this, so the object must stay where it was built. The two settings are copied
    // because the parameters of options() are gone by the time load() runs the lambda.
    o.extra = [this, withExplosion, sectors](kv::Engine& e, MiniLevelScene&) {
      l = buildLapRace(e, withExplosion, sectors);
      v.make(e);
    };
    return o;
  }
};

// The first crossing starts the race, and the second and third complete a lap each, so PlayerLaps
// reaches 3 for two laps driven and the result appears at the third.
TEST(LapRace, ThirdValidCrossingFinishesTwoLaps) {
  LapRaceLevel race(true);
  auto& l = race.l;
  auto& v = race.v;
  auto& m = race.m;
  m.frames(1);
  LevelsManager& lm = *m.s.levels;
  MConstants::isPlayerWin = true;  // the lap race leaves the win flag alone
  for (int crossing = 1; crossing <= 3; ++crossing) {
    // The order of the three calls is the order on the track. The checker marks the crossing valid
    // and clears the hurdle, the line then lets it through, and the counter adds the lap and takes
    // the mark back. Each lap therefore needs the checker again.
    l.checker->OnTriggerEnter(*v.playerCabin);
    EXPECT_TRUE(l.line->isValidFinishLineCrossing);
    EXPECT_FALSE(l.hurdle->activeSelf());
    l.line->OnTriggerEnter(*v.playerCabin);  // a valid crossing: no explosion
    l.counter->OnTriggerEnter(*v.playerBody);  // only "PlayerCollider" counts
    EXPECT_TRUE(l.line->isValidFinishLineCrossing);
    l.counter->OnTriggerEnter(*v.playerCabin);
    EXPECT_FALSE(l.line->isValidFinishLineCrossing);
    EXPECT_EQ(lm.PlayerLaps, crossing);
    EXPECT_EQ(m.resultShown(), crossing == 3) << crossing;
  }
  // The place is one more than the opponents already finished, and here there are none.
  EXPECT_EQ(lm.PlayerPosition, 1);
  EXPECT_GT(lm.endTime, 0);
  EXPECT_TRUE(MConstants::isPlayerWin);
  EXPECT_FALSE(l.explosion->particle->activeSelf());
}

// With sector gates round the lap, a crossing after the start counts only
// when every gate was passed in order since the last one; resets follow the
// gates passed and start again just past the line.
TEST(LapRace, ALapCountsOnlyThroughEverySectorGateInOrder) {
  LapRaceLevel race(false, 3);
  auto& l = race.l;
  auto& v = race.v;
  race.m.frames(1);
  LevelsManager& lm = *race.m.s.levels;
  // A reference to the live field, so later checks see its current value without fetching it
  // again.
  kv::Ref<kv::GameObject>& resetPoint = race.m.s.checkpoints->resetPoint;
  // One complete crossing in the right direction. Leaving out the checker would make it a
  // wrong-way crossing and end the race.
  auto cross = [&] {
    l.checker->OnTriggerEnter(*v.playerCabin);
    l.line->OnTriggerEnter(*v.playerCabin);
    l.counter->OnTriggerEnter(*v.playerCabin);
  };
  auto pass = [&](int k) { l.sectors[static_cast<std::size_t>(k)]->OnTriggerEnter(*v.playerCabin); };
  auto at = [&](int k) { return l.sectors[static_cast<std::size_t>(k)]->target.get(); };

  cross();
  EXPECT_EQ(lm.PlayerLaps, 1) << "the start needs no gates";
  EXPECT_EQ(resetPoint.get(), l.line->lineResetPoint.get());
  pass(0);
  pass(2);  // out of order: the second gate was skipped
  EXPECT_EQ(resetPoint.get(), at(0)) << "never ahead of the last gate passed in order";
  // Gate 1 follows gate 0, so it counts now. The earlier early pass of gate 2 was not remembered,
  // which leaves the lap incomplete at the next crossing.
  pass(1);
  EXPECT_EQ(resetPoint.get(), at(1));
  pass(0);  // again, backwards: nothing
  EXPECT_EQ(resetPoint.get(), at(1));
  // The lap is refused, but the gates start over: the full round after this has to begin again at
  // gate 0.
  cross();
  EXPECT_EQ(lm.PlayerLaps, 1) << "the third gate is missing";
  EXPECT_EQ(resetPoint.get(), l.line->lineResetPoint.get()) << "a new lap starts at the line";
  for (int k = 0; k < 3; ++k) pass(k);
  cross();
  EXPECT_EQ(lm.PlayerLaps, 2);
  for (int k = 0; k < 3; ++k) pass(k);
  cross();
  EXPECT_EQ(lm.PlayerLaps, 3);
  EXPECT_TRUE(race.m.resultShown());
}

TEST(LapRace, TheArrowGoesToTheLineThenRoundTheSectorGatesInOrder) {
  LapRaceLevel race(false, 2);
  auto& l = race.l;
  auto& v = race.v;
  // The guide is added to a level that is already running, and it reads the gate targets from a
  // list that must be in the same order as the gates.
  auto& guide = l.line->gameObject().AddComponent<LapGuide>();
  guide.lineTarget = l.line->lineResetPoint;
  for (LapSector* s : l.sectors) guide.sectorTargets.push_back(s->target);
  kv::Ref<kv::GameObject>& arrow = race.m.s.checkpoints->targetCheckPoint;
  // The guide moves the arrow as frames run, so each check lets one frame pass before reading it.
  auto step = [&] { race.m.frames(1); return arrow.get(); };
  auto cross = [&] {
    l.checker->OnTriggerEnter(*v.playerCabin);
    l.line->OnTriggerEnter(*v.playerCabin);
    l.counter->OnTriggerEnter(*v.playerCabin);
  };
  auto pass = [&](int k) { l.sectors[static_cast<std::size_t>(k)]->OnTriggerEnter(*v.playerCabin); };
  EXPECT_EQ(step(), l.line->lineResetPoint.get()) << "before the start";
  cross();
  EXPECT_EQ(step(), l.sectors[0]->target.get());
  pass(1);  // out of order: still the first
  EXPECT_EQ(step(), l.sectors[0]->target.get());
  pass(0);
  EXPECT_EQ(step(), l.sectors[1]->target.get());
  pass(1);
  EXPECT_EQ(step(), l.line->lineResetPoint.get()) << "the lap driven: back to the line";
  // The crossing closes the lap, and the arrow begins again at the first gate.
  cross();
  EXPECT_EQ(step(), l.sectors[0]->target.get());
}

// The checker was not passed, so the crossing is not marked valid and the counter must leave the
// laps at 0.
TEST(LapRace, CountingVolumeIgnoresAnInvalidCrossing) {
  LapRaceLevel race(true);
  auto& l = race.l;
  auto& v = race.v;
  auto& m = race.m;
  m.frames(1);
  l.counter->OnTriggerEnter(*v.playerCabin);
  EXPECT_EQ(m.s.levels->PlayerLaps, 0);
}

// Reaching the line without the checker loses the race. The ending comes 5 seconds later when
// there is an explosion to watch and 1 second later when there is none.
TEST(LapRace, WrongWayExplodesAndEndsLostLater) {
  struct Case {
    bool explosion;
    double after;
  } cases[] = {{true, 5}, {false, 1}};
  for (const auto& c : cases) {
    LapRaceLevel race(c.explosion);
    auto& l = race.l;
    auto& v = race.v;
    auto& m = race.m;
    m.frames(2);
    // Set to true first, so that the drop to false can be seen. A visit by the "Player" tag must
    // leave it alone.
    MConstants::isPlayerWin = true;
    l.line->OnTriggerEnter(*v.playerBody);  // needs "PlayerCollider"
    EXPECT_TRUE(MConstants::isPlayerWin);
    const double t0 = m.engine().time().time;
    l.line->OnTriggerEnter(*v.playerCabin);
    EXPECT_FALSE(MConstants::isPlayerWin);
    if (c.explosion) {
      EXPECT_TRUE(l.explosion->particle->activeSelf());
      // The fire and the barrels are detached from the explosion object, so they have no parent
      // any more and move by themselves.
      EXPECT_EQ(l.explosion->particle->parent(), nullptr);
      for (auto& part : l.explosion->partsToExplode) {
        EXPECT_EQ(part->parent(), nullptr);
        EXPECT_GT(part->GetComponent<kv::Rigidbody>()->velocity().length(), 0.5f);
      }
      EXPECT_FALSE(l.explosion->partsToDeactive[0]->activeSelf());
    }
    l.line->OnTriggerEnter(*v.playerCabin);  // again before the end: still one ending
    // The wait may run 0.1 seconds past the expected moment, and the next check then holds the
    // ending to within 0.05 seconds of it.
    ASSERT_TRUE(m.untilResult(c.after + 0.1));
    EXPECT_NEAR(m.engine().time().time - t0, c.after, 0.05);
    EXPECT_EQ(m.s.result->winOrLose, "Lost");
    // A single scene load in the log shows that the second wrong crossing did not start an ending
    // of its own.
    EXPECT_EQ(m.world.logs().count("Loading scene"), 1u);
  }
}

TEST(LapRace, OpponentsCountLapsAndBrakeAfterTheLast) {
  LapRaceLevel race(false);
  auto& l = race.l;
  auto& v = race.v;
  auto& m = race.m;
  m.frames(1);
  LevelsManager& lm = *m.s.levels;
  l.checker->OnTriggerEnter(*l.opponentCollider);  // the checker is the player's
  EXPECT_EQ(l.opponent->currentLap, 0);
  // The opponent needs no checker before the counter: three visits give three laps. The third also
  // marks it as finished, puts it in the brake zone and stamps its end time.
  for (int i = 0; i < 3; ++i) l.counter->OnTriggerEnter(*l.opponentCollider);
  EXPECT_EQ(l.opponent->currentLap, 3);
  EXPECT_EQ(lm.totalVehicleReachedBeforePlayer, 1);
  EXPECT_TRUE(l.opponent->inBrakeZone);
  EXPECT_GT(l.opponent->endTime, 0);
  // The player finishes second; a later opponent still counts but the place stays.
  lm.PlayerLaps = 2;
  // With the laps set to 2 by hand, one valid crossing is the player's third and finishes the
  // race. One opponent is already in, so the place is 1 + 1 = 2.
  l.checker->OnTriggerEnter(*v.playerCabin);
  l.counter->OnTriggerEnter(*v.playerCabin);
  EXPECT_EQ(lm.PlayerPosition, 2);
  // The same opponent is used again as a later finisher. The count rises to 2, but the player's
  // place was fixed at the finish.
  l.counter->OnTriggerEnter(*l.opponentCollider);
  EXPECT_EQ(lm.totalVehicleReachedBeforePlayer, 2);
  EXPECT_EQ(lm.PlayerPosition, 2);
}

// Three conditions must hold together: enough time, a valid crossing and the "PlayerCollider" tag.
// The test adds them one at a time.
TEST(LapRace, StandingOnAValidLineHidesTheCylinderAfterThreeSeconds) {
  LapRaceLevel race(false);
  auto& l = race.l;
  auto& v = race.v;
  auto& m = race.m;
  m.seconds(2);
  l.line->OnTriggerStay(*v.playerCabin);
  EXPECT_TRUE(l.cylinder->activeSelf());
  // That makes 3.2 seconds in the level but just 1.2 since the first stay, so the three seconds
  // are not measured from when the car came to stand on the line.
  m.seconds(1.2);
  l.line->OnTriggerStay(*v.playerCabin);
  EXPECT_TRUE(l.cylinder->activeSelf()) << "not valid yet";
  // Set directly instead of through the checker, so that nothing but the validity changes between
  // the checks.
  l.line->isValidFinishLineCrossing = true;
  l.line->OnTriggerStay(*v.playerBody);
  EXPECT_TRUE(l.cylinder->activeSelf()) << "only \"PlayerCollider\"";
  l.line->OnTriggerStay(*v.playerCabin);
  EXPECT_FALSE(l.cylinder->activeSelf());
}

TEST(PlacementTool, CopiesTheTemplateToTheMarkerUnderTheParent) {
  MiniLevel m(withoutVehicle());
  m.load();
  auto& holder = m.engine().createObject("Holder");
  auto& marker = m.engine().createObject("Marker");
  marker.transform().setPosition({7, 1, -3});
  auto& tool = m.engine().createObject("Tool").AddComponent<CreateCheckPoint>();
  tool.parent = &holder;
  tool.transformPos = &marker;
  // The template is a function that builds a new object on each call. It sets a turn of 30 degrees
  // but no position, so the two sources can be told apart in the copy.
  tool.clone = kv::Prefab{"CheckPoint", [](kv::Engine& e) {
                            auto& go = e.createObject("CheckPointCopy");
                            go.transform().setRotation(kv::Quat::euler(0, 30, 0));
                            return &go;
                          }};
  tool.createObject();
  // Called twice to show that every call adds another copy and does not replace the one before.
  tool.createObject();
  ASSERT_EQ(holder.children().size(), 2u);
  const kv::GameObject* copy = holder.children()[0];
  // The position comes from the marker and the rotation from the template. Both are read in world
  // space and compared with a small tolerance for rounding.
  EXPECT_NEAR(distance(copy->transform().position(), kv::Vec3{7, 1, -3}), 0, 1e-4);
  EXPECT_NEAR(copy->transform().rotation().yawDegrees(), 30, 0.01);
}
