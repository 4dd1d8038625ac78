// The vehicle spawner: where the vehicle starts, taking over vehicles on the
// course, the reset prompt and the reset itself.
#include <gtest/gtest.h>

#include "engine/physics/rigidbody.h"
#include "engine/services/platform.h"
#include "engine/services/services.h"
#include "tests/game/play/mini_level.h"
#include "vehicle/vehicle_prefab.h"

using play_test::MiniLevel;
using play_test::MiniLevelOptions;

namespace {

void expectNear(kv::Vec3 a, kv::Vec3 b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// A vehicle placed on the course, ready to be taken over.
VehicleController& parkedCar(kv::Engine& e, kv::Vec3 at, const std::string& name) {
  // Everything but the name keeps the default of the specification.
  vehicle::VehicleSpec blueprint;
  blueprint.name = name;
  auto& car = vehicle::buildVehicle(e, blueprint);
  car.transform().setPosition(at);
  // The controller belongs to the vehicle's object, so the reference is good only while that
  // vehicle exists.
  return *car.GetComponent<VehicleController>();
}

}  // namespace

TEST(Spawn, OneUnitAboveTheMarkerAndLevel) {
  MiniLevelOptions o;
  o.level = 2;
  MiniLevel m(o);
  m.load();
  // A marker pitched and rolled: the vehicle keeps only its heading.
  kv::GameObject* marker = m.s.careerMarkers[1];
  // The vehicle appears in the first frame after loading, so the marker has to be turned before
  // that frame runs.
  marker->transform().setRotation(kv::Quat::euler(10, 90, 5));
  m.frames(1);
  kv::GameObject* car = m.player();
  ASSERT_NE(car, nullptr);
  expectNear(car->transform().position(), marker->transform().position() + kv::Vec3{0, 1, 0});
  const kv::Quat q = car->transform().rotation();
  // Exactly 0, not nearly: pitch and roll are dropped altogether and only the turn about the
  // vertical axis is kept.
  EXPECT_EQ(q.x, 0);
  EXPECT_EQ(q.z, 0);
  EXPECT_NEAR(q.yawDegrees(), 90, 1.5);
  EXPECT_FALSE(marker->activeSelf());
  // The hidden marker goes on serving as the reset point, so it may be switched off but not
  // destroyed.
  EXPECT_EQ(m.s.checkpoints->resetPoint.getIfAlive(), marker);
  EXPECT_TRUE(car->GetComponent<VehicleController>()->canControl);
  EXPECT_EQ(m.s.rig->target.getIfAlive(), car);
  EXPECT_EQ(car->tag, "PlayerMain");
}

TEST(Spawn, FreeDriveStillReadsTheCareerMarkerOfTheLevelNumber) {
  MiniLevelOptions o;
  o.mode = GAME_MODES::FREE;
  o.level = 8;
  // Level 8 needs a career marker at index 7, so the scene must hold at least eight of them.
  o.careerLevels = 8;
  MiniLevel m(o);
  m.load();
  m.frames(1);
  // The career marker of level 8 is switched off even though the vehicle starts at freeSpawn.
  // Marker 0 stays active, so the level number picked the marker.
  EXPECT_FALSE(m.s.careerMarkers[7]->activeSelf());
  EXPECT_TRUE(m.s.careerMarkers[0]->activeSelf());
  expectNear(m.player()->transform().position(), m.s.freeSpawn->transform().position() + kv::Vec3{0, 1, 0});
  EXPECT_EQ(m.s.checkpoints->resetPoint.getIfAlive(), m.s.freeSpawn);
}

TEST(Spawn, MegaLevelStartsAndResetsAtItsOwnMarker) {
  MiniLevelOptions o;
  o.mode = GAME_MODES::MEGA;
  o.level = 2;
  MiniLevel m(o);
  m.load();
  m.frames(1);
  // Level 2 stands for entry 1 in both marker lists, but only the mega marker sets the place and
  // the reset point.
  expectNear(m.player()->transform().position(), m.s.megaMarkers[1]->transform().position() + kv::Vec3{0, 1, 0});
  EXPECT_FALSE(m.s.megaMarkers[1]->activeSelf());
  EXPECT_FALSE(m.s.careerMarkers[1]->activeSelf()) << "the career marker is still read";
  EXPECT_EQ(m.s.checkpoints->resetPoint.getIfAlive(), m.s.megaMarkers[1]);
}

TEST(Spawn, ReplacesAVehicleAlreadyUnderControlAtItsPlace) {
  VehicleController* old = nullptr;
  MiniLevelOptions o;
  o.extra = [&](kv::Engine& e, play_test::MiniLevelScene&) {
    old = &parkedCar(e, {30, 0, 30}, "Leftover");
    // Being under control is what marks this vehicle as the one to replace.
    old->canControl = true;
  };
  MiniLevel m(o);
  m.load();
  // Taken after load, when the scene callback has filled the pointer, and before the frames that
  // remove the vehicle. The Ref can tell afterwards that its target is gone, which a plain pointer
  // cannot.
  kv::Ref<VehicleController> oldRef(old);
  m.frames(2);
  EXPECT_FALSE(oldRef);
  // The old vehicle stood at height 0, so the new one starts one unit higher, as it would above a
  // marker.
  expectNear(m.player()->transform().position(), {30, 1, 30}, 0.05f);  // settling a little
}

TEST(Spawn, TheProfileChoosesTheTemplate) {
  MiniLevelOptions o;
  o.extra = [&](kv::Engine&, play_test::MiniLevelScene& s) {
    vehicle::VehicleSpec second;
    second.name = "SecondCar";
    s.spawner->selectableVehicles.push_back(vehicle::vehiclePrefab(second));
  };
  MiniLevel m(o);
  // The profile counts vehicles from 1 and the spawner from 0, so 2 selects index 1, the template
  // added above.
  m.profile().CurrentSelectedVehicle = 2;
  m.load();
  m.frames(1);
  EXPECT_EQ(m.s.spawner->selectedCarIndex, 1);
  EXPECT_EQ(m.player()->name, "SecondCar");
  EXPECT_EQ(VehicleController::behavior(), vehicle::kRacingPreset);
}

TEST(Spawn, AMissingTemplateIsLoggedAndTheFirstSpawns) {
  MiniLevel m;
  // There is no fourth template. The log names the number from the profile, and the spawner falls
  // back to the first template instead of leaving the level without a vehicle.
  m.profile().CurrentSelectedVehicle = 4;
  m.load();
  m.frames(1);
  ASSERT_NE(m.player(), nullptr);
  EXPECT_EQ(m.player()->name, "TestCar");
  EXPECT_TRUE(m.world.logs().contains("no vehicle template 4"));
}

TEST(TakeOver, NewVehicleGetsOnePointTwoTimesTheSpeed) {
  VehicleController* parked = nullptr;
  MiniLevelOptions o;
  o.extra = [&](kv::Engine& e, play_test::MiniLevelScene&) {
    // The parked vehicle is inactive and hangs below another object, so the takeover has to detach
    // it as well as switch it on.
    auto& holder = e.createObject("Parking");
    parked = &parkedCar(e, {0, 5, 80}, "Parked");
    parked->gameObject().setParent(&holder);
    parked->gameObject().SetActive(false);
  };
  MiniLevel m(o);
  m.load();
  m.frames(2);
  kv::GameObject* old = m.player();
  old->GetComponent<kv::Rigidbody>()->setVelocity({0, 0, 20});
  // A copy of the view before the switch, as the takeover changes it.
  const auto viewBefore = m.s.rig->view;
  m.s.spawner->switchVehicle(*parked);
  EXPECT_EQ(m.player(), &parked->gameObject());
  EXPECT_FALSE(old->activeSelf());
  EXPECT_TRUE(parked->gameObject().activeSelf());
  EXPECT_EQ(parked->gameObject().parent(), nullptr);
  EXPECT_TRUE(parked->canControl);
  EXPECT_TRUE(parked->engineRunning());
  EXPECT_NE(m.s.rig->view, viewBefore);
  EXPECT_EQ(m.s.rig->target.getIfAlive(), &parked->gameObject());
  const kv::Vec3 v = parked->gameObject().GetComponent<kv::Rigidbody>()->velocity();
  // 20 times 1.2 gives 24 along z. The direction stays the same, so x remains 0.
  EXPECT_NEAR(v.z, 24, 1e-3);
  EXPECT_NEAR(v.x, 0, 1e-3);
}

TEST(TakeOver, SwitcherVolumeTakesOverAndHidesItsMarker) {
  VehicleController* parked = nullptr;
  VehicleSwitcher* switcher = nullptr;
  MiniLevelOptions o;
  o.extra = [&](kv::Engine& e, play_test::MiniLevelScene&) {
    parked = &parkedCar(e, {0, 5, 80}, "Parked");
    parked->gameObject().SetActive(false);
    auto& go = e.createObject("Switcher");
    // Well away from the vehicle; the test calls OnTriggerEnter by hand instead of driving into
    // the volume.
    go.transform().setPosition({0, 0, 200});
    go.AddComponent<kv::BoxCollider>().isTrigger = true;
    switcher = &go.AddComponent<VehicleSwitcher>();
    switcher->currentCarController = parked;
    switcher->Particles = &e.createObject("Particles", &go);
  };
  MiniLevel m(o);
  m.load();
  m.frames(2);
  auto& rock = m.engine().createObject("Rock");
  auto& rockCollider = rock.AddComponent<kv::BoxCollider>();
  switcher->OnTriggerEnter(rockCollider);  // no vehicle: nothing
  EXPECT_NE(m.player(), &parked->gameObject());
  // The collider belongs to the Body part, not to the vehicle object itself, so the switcher has
  // to find the vehicle from one of its parts.
  switcher->OnTriggerEnter(*m.player()->find("Body")->GetComponent<kv::BoxCollider>());
  EXPECT_EQ(m.player(), &parked->gameObject());
  EXPECT_FALSE(switcher->Particles->activeSelf());
}

TEST(ResetPrompt, CaptionOffersTheAdOnlyEveryThirdResetWithAnAdReady) {
  // The caption needs both conditions: countAd at 2, which stands for the third reset, and a
  // rewarded ad that is ready. The last row has the right count but no ad and falls back to the
  // tap caption.
  struct Case {
    int countAd;
    bool adReady;
    const char* caption;
  } cases[] = {{0, true, "Tap Here to Revive"},
               {1, true, "Tap Here to Revive"},
               {2, true, "Watch Ad to Revive"},
               {2, false, "Tap Here to Revive"}};
  for (const auto& c : cases) {
    MiniLevelOptions o;
    o.ads = true;
    MiniLevel m(o);
    m.load();
    m.frames(1);
    // The caption is empty until the prompt is shown.
    EXPECT_EQ(m.s.spawner->reviveText->text, "");
    m.ads->rewardedReady = c.adReady;
    m.s.spawner->countAd = c.countAd;
    m.s.spawner->showResetInfo();
    EXPECT_TRUE(m.s.spawner->resetAnim->enabled());
    EXPECT_EQ(m.s.spawner->reviveText->text, c.caption) << c.countAd << c.adReady;
  }
}

TEST(Reset, ThreeUnitsAboveTheResetPointTurnedAsItWithoutSpeed) {
  MiniLevel m;
  m.load();
  m.frames(2);
  auto& point = m.engine().createObject("Point");
  point.transform().setPosition({40, 2, -10});
  point.transform().setRotation(kv::Quat::euler(0, -30, 0));
  // Replaces the point set when the vehicle appeared, so the height and heading checked below can
  // come only from this object.
  m.s.checkpoints->resetPoint = &point;
  kv::GameObject* car = m.player();
  car->GetComponent<kv::Rigidbody>()->setVelocity({5, 3, 9});
  m.s.spawner->showResetInfo();
  // A size as the running animation might leave it. The reset must bring it back to 1, because
  // switching the animation off alone would freeze it at 1.3.
  m.s.spawner->resetAnim->transform().setLocalScale({1.3f, 1.3f, 1});
  m.s.spawner->ResetCar();
  // The point lies at height 2 and the vehicle is put three units above it, at 5.
  expectNear(car->transform().position(), {40, 5, -10});
  EXPECT_NEAR(car->transform().rotation().yawDegrees(), -30, 0.01);
  expectNear(car->GetComponent<kv::Rigidbody>()->velocity(), {});
  EXPECT_TRUE(VehicleController::isResetting);
  EXPECT_FALSE(m.s.spawner->resetAnim->enabled());
  expectNear(m.s.spawner->resetAnim->transform().localScale(), {1, 1, 1});
  EXPECT_EQ(m.s.spawner->reviveText->text, "");
  // The flag outlasts the reset for a short time: still up after 0.05 s, down by 0.15 s.
  m.seconds(0.05);
  EXPECT_TRUE(VehicleController::isResetting);
  m.seconds(0.1);
  EXPECT_FALSE(VehicleController::isResetting);
}

TEST(Reset, CountAdCyclesThroughThree) {
  MiniLevel m;
  m.load();
  m.frames(2);
  // Starting from 0 the counter runs 1, 2 and back to 0 on the third reset, so the value 2 that
  // allows the ad caption returns every three resets.
  std::vector<int> seen;
  for (int i = 0; i < 5; ++i) {
    m.s.spawner->ResetCar();
    seen.push_back(m.s.spawner->countAd);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1, 2}));
}

TEST(Reset, WithoutAResetPointOnlyTheFlagIsRaised) {
  MiniLevel m;
  m.load();
  m.frames(2);
  m.s.checkpoints->resetPoint.reset();
  kv::GameObject* car = m.player();
  const kv::Vec3 before = car->transform().position();
  // Starts at 1 so that both a step to 2 and a return to 0 would be noticed. Without a reset point
  // the counter, the place and the caption all stay as they were.
  m.s.spawner->countAd = 1;
  m.s.spawner->showResetInfo();
  m.s.spawner->ResetCar();
  EXPECT_TRUE(VehicleController::isResetting);
  expectNear(car->transform().position(), before);
  EXPECT_EQ(m.s.spawner->countAd, 1);
  EXPECT_EQ(m.s.spawner->reviveText->text, "Tap Here to Revive");
}

TEST(SpawnerControls, SelectionBehaviourRestartPauseAndQuit) {
  MiniLevel m;
  m.load();
  m.frames(1);
  m.s.spawner->SelectVehicle(0);
  EXPECT_EQ(m.s.spawner->selectedCarIndex, 0);
  m.s.spawner->SelectBehavior(4);
  m.s.spawner->InitBehavior();
  EXPECT_EQ(VehicleController::behavior(), 4);
  // The reload takes effect in this frame. The log then holds at least two loads of the scene, the
  // first one and this one.
  m.frames(1);
  EXPECT_NE(m.s.spawner, nullptr);
  EXPECT_EQ(m.engine().activeSceneName(), MiniLevel::kScene);
  EXPECT_TRUE(m.world.logs().count("Loading scene 'MegaRamp_City'") >= 2);
  m.s.spawner->SelectBehavior(7);  // out of range: the preset stays
  m.s.spawner->InitBehavior();
  EXPECT_EQ(VehicleController::behavior(), 4);
  m.frames(1);
  m.s.spawner->PauseGame();
  EXPECT_TRUE(m.s.pauseRoot->activeSelf());
  // The quit is only recorded by the platform service, so the test can ask for it and carry on.
  m.s.spawner->Quit();
  EXPECT_TRUE(m.engine().services().platform->quitRequested());
}
