// The ambient behaviours of the scenes, each on a small scene of its own.
#include <gtest/gtest.h>

#include <regex>

#include "engine/render/screen_capture.h"
#include "engine/services/data_dir.h"
#include "engine/services/random.h"
#include "engine/services/services.h"
#include "game/effects/camera_effects.h"
#include "game/effects/custom_animation.h"
#include "game/effects/developer_aids.h"
#include "game/effects/gate_lights.h"
#include "game/effects/helper_arrow.h"
#include "game/effects/looping_motions.h"
#include "game/effects/ui_effects.h"
#include "game/effects/vehicle_attached.h"
#include "game/effects/weather.h"
#include "game/play/check_point.h"
#include "game/state/mconstants.h"
#include "tests/support/test_world.h"
#include "tests/vehicle/vehicle_fixture.h"
#include "vehicle/car_camera.h"
#include "vehicle/smart_ai_car.h"

using namespace kv;

namespace {

// Builds one object with a single component inside a construction scope that closes on return.
// Tests that use it set the component's fields afterwards but before the first frame; a test that
// wants fields set while the scope is still open, as the swoop tests do, opens its own.
template <class T>
T& add(test::TestWorld& w, const std::string& name = "Object", Vec3 at = {}) {
  Engine::ConstructionScope scope(w.engine());
  auto& go = w->createObject(name);
  go.transform().setPosition(at);
  return go.AddComponent<T>();
}

GameObject& object(test::TestWorld& w, const std::string& name, Vec3 at = {}) {
  Engine::ConstructionScope scope(w.engine());
  auto& go = w->createObject(name);
  go.transform().setPosition(at);
  return go;
}

}  // namespace

// ---- weather ----

struct Day {
  bool rainy;
  Color ambient;
};

// Plays one day in a world of its own, so no weather carries over between seeds. The choice is
// read back from the skybox after one frame, and both effect objects must agree with it. The two
// materials are made alike, so only their identity tells them apart.
Day playDay(std::uint64_t seed, bool rainMode) {
  test::TestWorld w(seed);
  auto clear = std::make_shared<Material>(), rainy = std::make_shared<Material>();
  GameObject& rain = object(w, "Rain");
  GameObject& sun = object(w, "Sunshine");
  auto& weather = add<WeatherEffcetManager>(w, "Weather");
  weather.clearDaySkyBox = clear;
  weather.rainyDaySkyBox = rainy;
  weather.rainEffect = &rain;
  weather.clearDayEffect = &sun;
  weather.isRainMode = rainMode;
  w.frames(1);
  const bool isRainy = w->renderSettings().skybox == rainy;
  EXPECT_EQ(rain.activeSelf(), isRainy);
  EXPECT_EQ(sun.activeSelf(), !isRainy);
  // isRainy is also false when the skybox was never set; this check rules that case out.
  EXPECT_EQ(w->renderSettings().skybox, isRainy ? rainy : clear);
  return {isRainy, w->renderSettings().ambientLight};
}

TEST(Weather, ThreeDaysInFourAreClearAndTheDesignersRainModeAlwaysRains) {
  int clear = 0;
  for (std::uint64_t seed = 1; seed <= 120; ++seed) {
    Day d = playDay(seed, false);
    if (!d.rainy) ++clear;
    else EXPECT_EQ(d.ambient, WeatherEffcetManager::kRainyAmbient);
  }
  // Three quarters of 120 days is 90, and the bounds leave 18 either way, nearly four standard
  // deviations (about 4.7 days each). An even split, around 60, would fall well outside.
  EXPECT_GT(clear, 72);
  EXPECT_LT(clear, 108);
  // If the mode were ignored, only about five of these twenty days would be rainy.
  for (std::uint64_t seed = 1; seed <= 20; ++seed) EXPECT_TRUE(playDay(seed, true).rainy);
}

TEST(Weather, TheRainHangsAboveTheCameraTurnedWithItsHeading) {
  test::TestWorld w;
  GameObject& cam = object(w, "Camera", {10, 2, 5});
  cam.transform().setRotation(Quat::euler(20, 90, 0));  // pitched down, heading +x
  GameObject& rain = object(w, "Rain");
  auto& snow = add<SnowController>(w, "Snow");
  snow.Camera = &cam;
  snow.RainFallParticleSystem = &rain;
  // One frame is not enough: during the first, the rain still has its unturned axes, so 7 back
  // would run along z and leave it near (10, 27, -2).
  w.frames(2);
  // The second frame offsets along the rain's own axes, already turned to +x: up 25, back 7.
  const Vec3 p = rain.transform().position();
  // The camera stands at (10, 2, 5) heading +x, so 7 back gives x = 10 - 7 = 3 and 25 up gives y =
  // 2 + 25 = 27, while z stays 5. The camera's downward pitch must not bend this offset.
  EXPECT_NEAR(p.x, 3, 1e-3);
  EXPECT_NEAR(p.y, 27, 1e-3);
  EXPECT_NEAR(p.z, 5, 1e-3);
  EXPECT_NEAR(rain.transform().rotation().yawDegrees(), 90, 1e-3);
  // The yaw check alone would miss a copied pitch. With the camera's 20 degrees the up vector's y
  // would be cos 20, about 0.94.
  EXPECT_NEAR((rain.transform().rotation() * Vec3::up()).y, 1, 1e-5) << "no pitch";
}

// ---- camera touches ----

TEST(CameraEffects, TheSwoopNarrowsToTwentyInHalfASecondAndRestartsWhenReEnabled) {
  test::TestWorld w;
  Camera* camera;
  FieldOfViewWithTime* swoop;
  {
    Engine::ConstructionScope scope(w.engine());
    auto& go = w->createObject("Camera");
    camera = &go.AddComponent<Camera>();
    swoop = &go.AddComponent<FieldOfViewWithTime>();
    // Set while the scope is open, so the swoop has its camera before the scope closes.
    swoop->camera = camera;
  }
  Camera& cam = *camera;
  w.frames(1);
  // One frame is a sixtieth of a second. Going from 60 to 20 in half a second is 80 degrees a
  // second, so the first frame leaves about 58.7.
  EXPECT_GT(cam.fieldOfView, 55);
  w.seconds(0.25);
  EXPECT_NEAR(cam.fieldOfView, 40, 3);
  w.seconds(0.5);
  EXPECT_FLOAT_EQ(cam.fieldOfView, 20);
  swoop->setEnabled(false);
  swoop->setEnabled(true);
  // No frame runs between the re-enable and this check, so enabling itself must put the view back
  // to 60.
  EXPECT_FLOAT_EQ(cam.fieldOfView, 60);
}

TEST(CameraEffects, OnTheDrivingRigTheSwoopPlaysOverTheChaseViewAndHandsBack) {
  test::TestWorld w;
  GameObject& car = object(w, "Car", {0, 0, 20});
  vehicle::CarCamera* rigp;
  {
    Engine::ConstructionScope scope(w.engine());
    auto& go = w->createObject("DrivingCamera");
    auto& camera = go.AddComponent<Camera>();
    rigp = &go.AddComponent<vehicle::CarCamera>();
    auto& swoop = go.AddComponent<FieldOfViewWithTime>();
    swoop.StartFielOfView = 100;
    swoop.camera = &camera;
  }
  vehicle::CarCamera& rig = *rigp;
  rig.SetTarget(car);
  w.frames(1);
  EXPECT_GT(rig.camera()->fieldOfView, 95) << "the rig draws the wider swoop";
  w.seconds(0.25);
  // The pace is the same 80 degrees a second as in the test above, not a fixed duration: starting
  // from 100, a quarter of a second brings the view to 80. It would need a full second to reach
  // 20, so the next wait of one second is past the end.
  EXPECT_NEAR(rig.camera()->fieldOfView, 80, 3);
  w.seconds(1.0);
  EXPECT_FLOAT_EQ(rig.camera()->fieldOfView, rig.baseFieldOfView) << "narrowed past the chase view: the rig's own";
}

TEST(CameraEffects, LayerCullingSetsThreeLayersAndLeavesTheRestToTheFarPlane) {
  test::TestWorld w;
  auto& cam = add<Camera>(w, "Camera");
  // Filled with a value that is not expected for any layer, so a layer the script fails to write
  // shows up as 7 instead of passing as an untouched 0.
  cam.layerCullDistances.fill(7);
  { Engine::ConstructionScope scope(w.engine()); cam.gameObject().AddComponent<LayerCullingScript>(); }
  w.frames(1);
  for (int layer = 0; layer < 32; ++layer) {
    const float want = layer == 14 ? 120 : layer == 16 ? 80 : layer == 21 ? 60 : 0;
    EXPECT_EQ(cam.layerCullDistances[static_cast<std::size_t>(layer)], want) << layer;
  }
}

// ---- vehicle-attached ----

TEST(VehicleAttached, BrakeLightsShineWhileTheCarBrakes) {
  vehicle::test::Drive d;
  auto lamps = vehicle::brakeLights(*d.root);
  LightsController* lights;
  {
    Engine::ConstructionScope scope(d.w.engine());
    lights = &d.root->find("BrakeLights")->AddComponent<LightsController>();
    for (auto* l : lamps) lights->Lights.emplace_back(l);
  }
  d.w.frames(1);
  EXPECT_FALSE(lights->isLightOn);
  d.hold({.throttle = 1}, 1.0);
  for (auto* l : lamps) EXPECT_FALSE(l->activeSelf());
  d.hold({.brake = 1}, 0.2);
  for (auto* l : lamps) EXPECT_TRUE(l->activeSelf());
  // Each hold passes a fresh input, so naming only the throttle also puts the brake back to its
  // default. The lamps must go out without a separate release.
  d.hold({.throttle = 1}, 0.2);
  for (auto* l : lamps) EXPECT_FALSE(l->activeSelf());
}

TEST(VehicleAttached, TheDriverLeansWithTheSteeringButtons) {
  // The cases fix two rules: a partial press such as 0.4 is enough to lean, and the left button
  // wins when both are held.
  struct Case {
    float left, right;
    const char* pose;
  } cases[] = {{0, 0, "ideal"}, {1, 0, "leftturn"}, {0, 0.4f, "rightturn"}, {1, 1, "leftturn"}};
  test::TestWorld w;
  vehicle::MobileButtons& buttons = vehicle::buildMobileButtons(w.engine());
  LeftRightAnimation* pose;
  Animator* animator;
  {
    Engine::ConstructionScope scope(w.engine());
    auto& driver = w->createObject("Driver");
    animator = &driver.AddComponent<Animator>();
    pose = &driver.AddComponent<LeftRightAnimation>();
  }
  w.frames(1);
  // The test never hands the component its buttons, so it must have found them by the end of the
  // first frame. The buttons are built before the driver for that reason, and without them the
  // cases below would prove nothing.
  ASSERT_TRUE(pose->left);
  for (const Case& c : cases) {
    buttons.leftButton->sensitivity = buttons.rightButton->sensitivity = 0;  // hold the input as set
    buttons.leftButton->gravity = buttons.rightButton->gravity = 0;
    buttons.leftButton->input = c.left;
    buttons.rightButton->input = c.right;
    w.frames(1);
    // The three flags are checked together because the animator is kept from case to case: a pose
    // left on from the previous case fails here.
    for (const char* p : {"ideal", "leftturn", "rightturn"})
      EXPECT_EQ(animator->GetBool(p), std::string(p) == c.pose) << c.left << "/" << c.right << " " << p;
  }
}

// ---- looping motions ----

TEST(Motions, MoveRepeatedlyTakesMoveSpeedSecondsALegAndLandsOnTheEnds) {
  // The timeline is a wait to 0.5 s, a leg to 2.5 s, a rest to 3.0 s, the leg back to 5.0 s and a
  // rest to 5.5 s. The checks fall at 0.5, 1.5, 2.6, 2.95 and 5.45 s, so the last one has only
  // 0.05 s to spare before the platform leaves again.
  test::TestWorld w;
  GameObject& target = object(w, "Target", {10, 0, 0});
  auto& mover = add<MoveRepeatedly>(w, "Platform");
  mover.targetPoint = &target;
  mover.WaitTime = 0.5f;
  // This is a duration, not a speed: halfway through a 2 s leg of 10 units the platform is at 5.
  // At 2 units a second it would only be at 2.
  mover.MoveSpeed = 2;
  const Transform& t = mover.transform();
  w.seconds(0.5);
  EXPECT_NEAR(t.position().x, 0, 0.2);
  w.seconds(1.0);
  EXPECT_NEAR(t.position().x, 5, 0.3);
  w.seconds(1.1);  // the leg has ended: resting at the end
  EXPECT_EQ(t.position(), (Vec3{10, 0, 0}));
  w.seconds(0.35);
  EXPECT_EQ(t.position(), (Vec3{10, 0, 0}));
  w.seconds(2.5);  // back at the start
  EXPECT_EQ(t.position(), Vec3{});
}

TEST(Motions, ABirdBobsAboutItsStartHeightAndFliesAtItsSpeedPerSecond) {
  test::TestWorld w;
  auto& bird = add<MovingBird>(w, "Bird", {0, 30, 4});
  bird.horizontalSpeed = 3;
  bird.verticalSpeed = 2;
  bird.amplitude = 1.5f;
  float lo = 1e9f, hi = -1e9f;
  // 240 frames are 4 s. With a vertical speed of 2 a full bob takes pi seconds, about 3.14, so
  // both the top at 30 + 1.5 and the bottom at 30 - 1.5 are passed within the run.
  for (int i = 0; i < 240; ++i) {
    w.frames(1);
    lo = std::min(lo, bird.transform().position().y);
    hi = std::max(hi, bird.transform().position().y);
  }
  EXPECT_NEAR(lo, 28.5f, 0.05f);
  EXPECT_NEAR(hi, 31.5f, 0.05f);
  EXPECT_NEAR(bird.transform().position().x, 12, 0.1f);  // 4 s at 3 a second
  EXPECT_FLOAT_EQ(bird.transform().position().z, 4);
}

TEST(Motions, SwingsSpinsFollowersWaterAndWheels) {
  // The five motions share one clock, and the order of the waits matters: the checks fall at about
  // 1.57, 2.07, 3.07 and 4.12 s. The follower's jumps at 2 and 4 s must lie between them, so
  // changing one wait shifts the later checks.
  test::TestWorld w;
  auto& swing = add<Rotator>(w, "Swing");
  swing._Angle = 30;
  swing._Period = 1;
  auto& spin = add<ObjectRotation>(w, "Mill");
  GameObject& player = object(w, "Player", {5, 0, 5});
  auto& follower = add<FollowTargetCustom>(w, "Follower");
  follower.target = &player;
  auto& water = add<WaterScroll>(w, "Water");
  auto waterMaterial = std::make_shared<Material>();
  { Engine::ConstructionScope scope(w.engine()); water.gameObject().AddComponent<MeshRenderer>().setMaterial(waterMaterial); }
  auto& wheel = add<WaterWheel>(w, "Wheel");
  // The wheel is given the mill's object, whose rotation it copies, so the mill's spin is what
  // drives both.
  wheel.WheelTransform = &spin.gameObject();

  w.seconds(kPi / 2);  // a quarter swing: the full angle
  // The swing's angle is read by turning the right vector and measuring it in the x-y plane, which
  // is the rotation about z.
  Vec3 side = swing.transform().rotation() * Vec3::right();
  EXPECT_NEAR(std::atan2(side.y, side.x) * kRad2Deg, 30, 0.5);
  EXPECT_EQ(follower.transform().position(), Vec3{}) << "not before two seconds";
  w.seconds(0.5);
  EXPECT_EQ(follower.transform().position(), (Vec3{5, 7.5f, 5}));
  player.transform().setPosition({9, 0, 0});
  w.seconds(1.0);
  EXPECT_EQ(follower.transform().position(), (Vec3{5, 7.5f, 5})) << "catches up only every two seconds";
  w.seconds(1.05);
  EXPECT_EQ(follower.transform().position(), (Vec3{9, 7.5f, 0}));

  // About 4 s: the mill turned about 40° about its x axis, and the wheel copies it.
  const Vec3 f = spin.transform().rotation() * Vec3::forward();
  // A turn by an angle a about x sends forward to (0, -sin a, cos a), hence the minus sign. At 10
  // degrees a second, 4.12 s gives about 41 degrees.
  EXPECT_NEAR(std::atan2(-f.y, f.z) * kRad2Deg, 10 * w->time().time, 0.5);
  EXPECT_LT(dot(wheel.transform().localRotation(), spin.transform().localRotation()), 1.0001f);
  // A quaternion and its negative are the same rotation, so equal rotations give a dot product of
  // 1 or -1; the absolute value accepts both.
  EXPECT_GT(std::fabs(dot(wheel.transform().localRotation(), spin.transform().localRotation())), 0.9999f);
  const auto t = static_cast<float>(w->time().time);
  // The offset is read from the material the test made, so the scroller has to move that one and
  // not a private copy. At 4.12 s it is about -0.29, and both textures must move together.
  EXPECT_NEAR(waterMaterial->GetTextureOffset("_MainTex").x, -0.07f * t, 1e-3);
  EXPECT_NEAR(waterMaterial->GetTextureOffset("_SpecTex").x, -0.07f * t, 1e-3);
}

TEST(Motions, SpectatorsPlayEveryClipOfTheirListFromRandomPoints) {
  test::TestWorld w;
  Custom_Animation* crowd;
  std::vector<Animation*> people;
  {
    Engine::ConstructionScope scope(w.engine());
    auto& stand = w->createObject("Stand");
    crowd = &stand.AddComponent<Custom_Animation>();
    // The fans are created under the stand after the crowd component and are never passed to it,
    // so it has to find them among its children.
    for (int i = 0; i < 6; ++i) people.push_back(&w->createObject("Fan", &stand).AddComponent<Animation>());
  }
  std::set<std::string> seen;
  // One minute at 60 frames a second, long enough for six fans to get through the whole list.
  for (int i = 0; i < 60 * 60; ++i) {
    w.frames(1);
    for (auto* a : people) {
      // Names are gathered on every frame, so a clip from outside the list, even for a single
      // frame, breaks the equality check after the loop.
      seen.insert(a->playing());
      EXPECT_EQ(a->wrapMode, WrapMode::Loop);
      EXPECT_GE(a->time(a->playing()), 0);
      EXPECT_LE(a->time(a->playing()), Custom_Animation::kLongestStart);
    }
  }
  EXPECT_EQ(seen, (std::set<std::string>(crowd->names.begin(), crowd->names.end())));
  // More than ten changes in a minute means the first fan switches clips at least every 5.5 s on
  // average. The check on the names alone could be met by the other fans.
  EXPECT_GT(people[0]->crossFadeCount(), 10);
}

// ---- UI effects ----

TEST(UiEffects, BlinkingAlternatesEveryThreeTenthsAndRestartsShownAfterAReEnable) {
  test::TestWorld w;
  BlinkText* blink;
  Text* text;
  {
    Engine::ConstructionScope scope(w.engine());
    auto& go = w->createObject("Caption");
    text = &go.AddComponent<Text>();
    blink = &go.AddComponent<BlinkText>();
    blink->flashingText = text;
  }
  std::vector<bool> shown;
  // Samples are taken at 0.15, 0.45, 0.75 and 1.05 s, in the middle of each 0.3 s phase, so a
  // frame of rounding at a switch cannot flip the result.
  for (int i = 0; i < 4; ++i) {
    w.seconds(0.15);
    shown.push_back(text->enabled());
    w.seconds(0.15);
  }
  EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false}));
  blink->gameObject().SetActive(false);
  blink->gameObject().SetActive(true);
  EXPECT_TRUE(text->enabled());
  // Counted from the re-enable, 0.45 s is the middle of the first hidden phase.
  w.seconds(0.45);
  EXPECT_FALSE(text->enabled());
}

TEST(UiEffects, ASelfDeactivatorReEnabledWaitsItsFullTimeAgain) {
  test::TestWorld w;
  auto& toast = add<SelfDecativator>(w, "Toast");
  toast.deactiveTime = 2;
  w.seconds(1.5);
  toast.gameObject().SetActive(false);
  toast.gameObject().SetActive(true);
  w.seconds(1.0);  // the first wait would have ended here
  EXPECT_TRUE(toast.gameObject().activeSelf());
  // Now 2.1 s have passed since the re-enable, just over deactiveTime, so the second wait must
  // have run out.
  w.seconds(1.1);
  EXPECT_FALSE(toast.gameObject().activeSelf());
}

TEST(UiEffects, ScaleSamplePopsInFromZeroWidthAndHeightOverASecond) {
  test::TestWorld w;
  GameObject* panel;
  {
    Engine::ConstructionScope scope(w.engine());
    panel = &w->createObject("Popup");
    // The scale is set before the component is added, because that is the size the pop has to end
    // at.
    panel->transform().setLocalScale({2, 3, 4});
    panel->AddComponent<ScaleSample>();
  }
  // No frame has run yet: width and height are already zero when the scope closes, so the panel is
  // never drawn at full size first. Depth keeps its 4.
  EXPECT_EQ(panel->transform().localScale(), (Vec3{0, 0, 4}));
  w.seconds(0.25);
  EXPECT_LT(panel->transform().localScale().x, 0.1f) << "exponential ease: slow start";
  w.seconds(0.5);
  // Of a width of 2, less than 0.1 at a quarter of a second and more than 1.9 at three quarters
  // means easing at both ends; a linear pop would give 0.5 and 1.5.
  EXPECT_GT(panel->transform().localScale().x, 1.9f);
  w.seconds(0.3);
  EXPECT_EQ(panel->transform().localScale(), (Vec3{2, 3, 4}));
  // Switched off halfway, it comes back at its full size the next time.
  panel->SetActive(false);
  panel->SetActive(true);
  w.seconds(0.5);
  // The panel is only partly grown here. A component that took its target afresh at each enable
  // would adopt this size and never reach (2, 3, 4) again.
  panel->SetActive(false);
  panel->SetActive(true);
  w.seconds(1.1);
  EXPECT_EQ(panel->transform().localScale(), (Vec3{2, 3, 4}));
}

// ---- the guide arrow ----

struct ArrowCourse {
  // The world is declared first, so it is destroyed last; the members below are plain pointers to
  // objects that live in it.
  test::TestWorld w;
  CheckPointController* checkpoints;
  Helper* arrow;
  MeshRenderer* mesh;
  GameObject *near, *far;

  // The game mode and the game-over flag are static and outlive a world, so they are reset here
  // before use and again in the destructor. Otherwise a test that ends the attempt would change
  // the next one.
  ArrowCourse() {
    MConstants::ResetForNewRun();
    MConstants::CurrentGameMode = GAME_MODES::LEVEL;
    Engine::ConstructionScope scope(w.engine());
    checkpoints = &w->createObject("CheckPointController").AddComponent<CheckPointController>();
    auto& go = w->createObject("Arrow");
    arrow = &go.AddComponent<Helper>();
    // With the arrow at the origin, the near gate at 5 lies inside this distance and the far gate
    // at 30 outside it.
    arrow->DistanceToHide = 10;
    mesh = &w->createObject("Mesh", &go).AddComponent<MeshRenderer>();
    near = &w->createObject("Near");
    near->transform().setPosition({0, 0, 5});
    far = &w->createObject("Far");
    far->transform().setPosition({30, 0, 0});
  }
  ~ArrowCourse() { MConstants::ResetForNewRun(); }
};

TEST(GuideArrow, PointsAtTheNextCheckpointHidesNearItAndShowsAgainForAFartherOne) {
  ArrowCourse c;
  c.checkpoints->targetCheckPoint = c.far;
  c.w.frames(1);
  EXPECT_TRUE(c.mesh->enabled());
  // The far gate lies along +x from the origin, which is a yaw of 90 degrees.
  EXPECT_NEAR(c.arrow->transform().rotation().yawDegrees(), 90, 1e-3);
  c.checkpoints->targetCheckPoint = c.near;
  c.w.frames(1);
  EXPECT_FALSE(c.mesh->enabled());
  // Repeated frames show that hiding is a steady state and not a toggle that brings the mesh back
  // on the next update.
  c.w.frames(5);
  EXPECT_FALSE(c.mesh->enabled()) << "stays hidden while near";
  c.checkpoints->targetCheckPoint = c.far;
  c.w.frames(1);
  EXPECT_TRUE(c.mesh->enabled());
}

// Hung in a view looking along +z: a near gate ahead gives way to the gate
// itself, a near gate behind (driven past) keeps the arrow.
TEST(GuideArrow, ANearGateBehindTheViewKeepsTheArrow) {
  ArrowCourse c;
  GameObject* view;
  {
    Engine::ConstructionScope scope(c.w.engine());
    view = &c.w->createObject("View");
    view->transform().setPosition({0, 0, 0});
    c.arrow->gameObject().setParent(view);
    c.arrow->transform().setLocalPosition({0, 0, 1});
  }
  struct Case {
    const char* where;
    Vec3 gate;
    bool shown;
  };
  // Measured from the arrow at (0, 0, 1), the gates are about 7, 7, 6.3 and 7.2 away, all within
  // the hiding distance of 10. Only ahead or behind can therefore decide, and since the cases
  // alternate, the mesh has to switch both ways.
  const Case cases[] = {{"near ahead", {0, 0, 8}, false}, {"near behind", {0, 0, -6}, true},
                        {"near beside, ahead", {6, 0, 3}, false}, {"near beside, behind", {6, 0, -3}, true}};
  for (const Case& k : cases) {
    c.near->transform().setPosition(k.gate);
    c.checkpoints->targetCheckPoint = c.near;
    c.w.frames(1);
    EXPECT_EQ(c.mesh->enabled(), k.shown) << k.where;
  }
}

TEST(GuideArrow, GoesAwayWhenTheAttemptIsOverAndInFreeDrive) {
  for (bool freeDrive : {false, true}) {
    // A new course for each pass, because the arrow is switched off for good in the first one and
    // the statics must return to level mode.
    ArrowCourse c;
    c.checkpoints->targetCheckPoint = c.far;
    c.w.frames(1);
    ASSERT_TRUE(c.arrow->gameObject().activeSelf());
    if (freeDrive) MConstants::CurrentGameMode = GAME_MODES::FREE;
    else MConstants::isGameOver = true;
    c.w.frames(1);
    // The whole object must go inactive here, unlike near a gate, where only the mesh is hidden so
    // that the helper can show it again.
    EXPECT_FALSE(c.arrow->gameObject().activeSelf()) << freeDrive;
  }
}

// The drawn arrow, seen from a camera looking along +z a little downwards:
// where its tip lies from its tail on the screen, and how square its broad
// face is to the view.
TEST(GuideArrow, DrawnMeshShowsItsWayToTheCameraWhereverItPoints) {
  const Quat view = Quat::euler(7, 0, 0);
  struct Case {
    const char* way;
    Vec3 dir;
    float screenX, screenY;  // sign of the tip's offset on the screen (0: none)
  };
  const Case cases[] = {{"ahead", {0, 0, 1}, 0, 1},     {"right", {1, 0, 0}, 1, 0},   {"left", {-1, 0, 0}, -1, 0},
                        {"back", {0, 0, -1}, 0, -1},    {"ahead right", {1, 0, 2}, 1, 1}};
  for (const Case& c : cases) {
    const Quat pose = ArrowFacing::pose(c.dir, view, 35, 0.75f);
    // The inverse of the view brings the direction into camera space, where x is right on the
    // screen, y is up and z points away from the viewer.
    const Vec3 tip = view.inverse() * (pose * Vec3::forward());
    // The arrow's up is the normal of its broad face. A face turned to the viewer has a negative z
    // here, and the limit of -sin 30, or -0.5, keeps it at least 30 degrees away from edge-on.
    const Vec3 face = view.inverse() * (pose * Vec3::up());
    // Multiplying by the expected sign lets one comparison serve both sides: for left, a tip.x of
    // -0.5 becomes 0.5 and passes.
    if (c.screenX != 0) EXPECT_GT(tip.x * c.screenX, 0.3f) << c.way;
    else EXPECT_NEAR(tip.x, 0, 1e-4f) << c.way;
    if (c.screenY != 0) EXPECT_GT(tip.y * c.screenY, 0.3f) << c.way;
    else EXPECT_NEAR(tip.y, 0, 0.1f) << c.way;
    // Never seen edge-on: the face turns at least the tilt towards the viewer.
    EXPECT_LT(face.z, -std::sin(30 * kDeg2Rad)) << c.way;
  }
  // Up a ramp the arrow climbs the screen more steeply than on the level.
  const Vec3 level = view.inverse() * (ArrowFacing::pose({1, 0, 1}, view, 35, 0.75f) * Vec3::forward());
  const Vec3 climb = view.inverse() * (ArrowFacing::pose({1, 0.6f, 1}, view, 35, 0.75f) * Vec3::forward());
  // The slope on the screen is compared, not the height, so the result does not depend on how long
  // each arrow appears.
  EXPECT_GT(climb.y / climb.x, level.y / level.x);
}

TEST(GuideArrow, DrawnMeshFollowsTheHelperAsTheCameraTurns) {
  ArrowCourse c;
  GameObject& cam = object(c.w, "Camera");
  cam.transform().setRotation(Quat::euler(0, 90, 0));
  // The component goes on the mesh's own object, a child of the object whose yaw the helper sets,
  // so the two rotations are combined in what is drawn.
  c.mesh->gameObject().AddComponent<ArrowFacing>().viewer = &cam;
  c.checkpoints->targetCheckPoint = c.far;  // along +x: straight ahead of this camera
  c.w.frames(1);
  // Read in the camera's axes: with a yaw of 90 degrees the camera's forward is world +x, so a
  // target there must show no sideways offset.
  const Vec3 tip = cam.transform().inverseTransformDirection(c.mesh->transform().forward());
  EXPECT_NEAR(tip.x, 0, 1e-3f);
  EXPECT_GT(tip.y, 0.3f) << "straight ahead reads as up the screen";
  EXPECT_GT(tip.z, 0.5f);
}

// ---- checkpoint lights ----

TEST(GateLights, OnlyTheCheckpointTheArrowPointsAtIsLitAndCarriesTheBeacon) {
  ArrowCourse c;
  auto lit = std::make_shared<Material>(), dim = std::make_shared<Material>();
  struct Gate {
    GateLights* lights;
    GameObject* beacon;
    MeshRenderer* post;
  };
  std::vector<Gate> gates;
  // One gate per checkpoint. The beacon is a child so that it can be switched off while the gate's
  // own object, which carries the lights component, stays active.
  for (GameObject* target : {c.near, c.far}) {
    Engine::ConstructionScope scope(c.w.engine());
    auto& go = c.w->createObject("Gate");
    auto& lights = go.AddComponent<GateLights>();
    lights.target = target;
    lights.lit = lit;
    lights.dim = dim;
    auto& beacon = c.w->createObject("Beacon", &go);
    lights.beacon = &beacon;
    auto& post = c.w->createObject("Post", &go).AddComponent<MeshRenderer>();
    lights.lamps.emplace_back(post);
    gates.push_back({&lights, &beacon, &post});
  }
  // Moving from near to far checks both changes: the second gate lights and the first goes dark.
  // The near gate lies within the arrow's hiding distance, so a gate has to light even while the
  // arrow's mesh is hidden.
  for (GameObject* next : {c.near, c.far}) {
    c.checkpoints->targetCheckPoint = next;
    c.w.frames(1);
    for (const Gate& g : gates) {
      const bool isNext = g.lights->target.getIfAlive() == next;
      EXPECT_EQ(g.lights->isNext(), isNext);
      EXPECT_EQ(g.beacon->activeSelf(), isNext);
      // The two materials are made alike and are told apart by identity.
      EXPECT_EQ(g.post->material(), isNext ? lit : dim);
    }
  }
}

// ---- developer aids ----

TEST(DeveloperAids, FunctionKeysFreezeResumeAndAskForAScreenshotAtFourTimesTheSize) {
  test::TestWorld w;
  add<ScreenShotTaker>(w, "ScreenShotTaker");
  auto& capture = w->system<ScreenCapture>();
  capture.attachDisplay(true);
  w.frames(1);
  // The driving keys do nothing here.
  for (Key k : {Key::P, Key::R, Key::S}) {
    w->input().tapKey(k);
    w.frames(1);
  }
  EXPECT_EQ(w->time().timeScale, 1.0f);
  EXPECT_TRUE(capture.pending().empty());

  w->input().tapKey(ScreenShotTaker::kFreezeKey);
  w.frames(1);
  EXPECT_EQ(w->time().timeScale, ScreenShotTaker::kFrozenScale);
  // This key is pressed while time is frozen, so the component must keep reading input whatever
  // the time scale.
  w->input().tapKey(ScreenShotTaker::kResumeKey);
  w.frames(1);
  EXPECT_EQ(w->time().timeScale, 1.0f);
  // A pause dialog's slow time is not the helper's to undo.
  w->time().timeScale = 0.001f;
  // Freeze and resume are tried as a pair: if freeze had taken over a scale that was already
  // slowed, resume would then set it to 1 and break the pause.
  w->input().tapKey(ScreenShotTaker::kFreezeKey);
  w.frames(1);
  w->input().tapKey(ScreenShotTaker::kResumeKey);
  w.frames(1);
  EXPECT_EQ(w->time().timeScale, 0.001f);

  w->input().tapKey(ScreenShotTaker::kShotKey);
  w.frames(1);
  auto shots = capture.take();
  // An assertion that stops the test, because the checks below index the first shot.
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].superSize, 4);
  EXPECT_TRUE(std::regex_match(shots[0].path,
                               std::regex(".*/\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2}\\.png")))
      << shots[0].path;
  // Searching backwards from position 0 can only match at the start, so this tests that the path
  // begins with the data directory.
  EXPECT_EQ(shots[0].path.rfind(w->services().dataDirectory->path(), 0), 0u);
}

TEST(DeveloperAids, BrakeZonesAreDrawnAsTranslucentRedBoxesInTheirOwnTransform) {
  test::TestWorld w;
  SAICBrakeZonesContainer* container;
  {
    Engine::ConstructionScope scope(w.engine());
    auto& zone = w->createObject("BrakeZone");
    zone.transform().setPosition({10, 0, 0});
    zone.transform().setRotation(Quat::euler(0, 90, 0));
    auto& box = zone.AddComponent<BoxCollider>();
    box.size = {4, 8, 40};
    box.center = {0, 0, 20};
    box.isTrigger = true;
    zone.AddComponent<vehicle::SAICBrakeZone>();
    container = &w->createObject("BrakeZones").AddComponent<SAICBrakeZonesContainer>();
    container->brakeZones.emplace_back(&zone);
  }
  // Called directly with no frame run, so the boxes come from the zones' colliders and transforms
  // as they stand.
  auto boxes = container->OnDrawGizmos();
  ASSERT_EQ(boxes.size(), 1u);
  // The box's centre is 20 along the zone's local z, which a yaw of 90 degrees turns to world +x:
  // 10 + 20 = 30, with z back at 0. Without the rotation it would be at (10, 0, 20).
  EXPECT_NEAR(boxes[0].position.x, 30, 1e-4);
  EXPECT_NEAR(boxes[0].position.z, 0, 1e-4);
  // The size stays in the zone's own axes, with 40 still along z; it is not swapped to fit the
  // world axes.
  EXPECT_EQ(boxes[0].size, (Vec3{4, 8, 40}));
  EXPECT_EQ(boxes[0].color, (Color{1, 0, 0, 0.25f}));
}
