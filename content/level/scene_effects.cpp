/*
 * Reads which levels have weather entries and adds the decorative and moving parts of a scene.
 * Three entry points share the small helpers material(), shape() and empty(): addVehicleEffects
 * works on one vehicle, dressCourse places scenery round a built course, and buildSceneEffects
 * adds what belongs to the camera, the HUD and the weather. The scenery is placed from the
 * course's footprint, so it keeps outside the course whatever its size. The code here builds
 * objects and links their components by pointer; the motion itself belongs to those components.
 */
#include "content/level/scene_effects.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "content/designer_file.h"
#include "content/level/effect_parts.h"
#include "content/level/guide_arrow.h"
#include "content/level/level_ui.h"
#include "content/level/textures.h"
#include "content/strict_entry.h"
#include "content/ui/ui_builder.h"
#include "engine/physics/collider.h"
#include "engine/render/animation.h"
#include "engine/ui/ui.h"
#include "game/effects/camera_effects.h"
#include "game/effects/custom_animation.h"
#include "game/effects/developer_aids.h"
#include "game/effects/looping_motions.h"
#include "game/effects/skidmarks.h"
#include "game/effects/ui_effects.h"
#include "game/effects/vehicle_attached.h"
#include "game/effects/weather.h"
#include "game/effects/wheel_skidmarks.h"
#include "game/state/mconstants.h"
#include "vehicle/smart_ai_car.h"

namespace content::level {

// Layers whose culling distances the driving camera sets (LayerCullingScript).
namespace effect_layers {
constexpr int Scenery = 14;    // pond, mill, balloon: drawn to 120
constexpr int Birds = 16;      // drawn to 80
constexpr int Crowd = 21;      // spectators: drawn to 60
}  // namespace effect_layers

// ---------------------------------------------------------------- weather data

namespace {

// Typed access to one JSON object: each method takes a key, checks its type and reports a wrong
// one through fail() with the key's name. Only flag() lets a key be absent.
class WeatherReader : public StrictEntry<CourseDataError> {
 public:
  using StrictEntry::StrictEntry;
  std::string text(const char* key) {
    const auto& v = take(key);
    if (!v.is_string()) fail(quote(key) + " must be a string");
    return v.get<std::string>();
  }
  int integer(const char* key) {
    const auto& v = take(key);
    // A number written as 2.0 is refused here, since the JSON library counts it as a float.
    if (!v.is_number_integer()) fail(quote(key) + " must be an integer");
    return v.get<int>();
  }
  bool flag(const char* key, bool fallback) {
    // The fallback covers only a missing key; a present key of the wrong type is still an error.
    if (!has(key)) return fallback;
    const auto& v = take(key);
    if (!v.is_boolean()) fail(quote(key) + " must be true or false");
    return v.get<bool>();
  }
  const nlohmann::json& list(const char* key) {
    const auto& v = take(key);
    if (!v.is_array()) fail(quote(key) + " must be a list");
    return v;
  }
};

}  // namespace

// Turns the text into entries in file order. Duplicates are kept, and weatherOfThisLevel() later
// takes the first match, so the order in the file matters. The parsed document stays in `j` until
// the loop has read the list.
std::vector<WeatherEntry> parseWeather(const std::string& text, const std::string& file) {
  const nlohmann::json j = parseDesignerJson<CourseDataError>(text, file);
  WeatherReader top(j, file);
  std::vector<WeatherEntry> out;
  const auto& list = top.list("weather");
  top.done();
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Entries are numbered from 1 in messages, so the first one is "weather entry 1".
    WeatherReader r(list[i], file + ": weather entry " + std::to_string(i + 1));
    WeatherEntry w;
    w.mode = r.text("mode");
    if (w.mode != "free" && w.mode != "career" && w.mode != "mega") r.fail("'mode' must be free, career or mega");
    // Free mode has no levels, so its entry does not read one and keeps the default.
    if (w.mode != "free") {
      w.level = r.integer("level");
      if (w.level < 1) r.fail("'level' must be 1 or more");
    }
    w.rain = r.flag("rain", false);
    r.done();
    out.push_back(w);
  }
  return out;
}

std::vector<WeatherEntry> loadWeather(const std::string& dir) {
  const std::string file = dir + "/weather.json";
  return parseWeather(readDesignerFile<CourseDataError>(file), file);
}

// ---------------------------------------------------------------- looks

namespace {

// Transparency follows from the colour's alpha: the rain's 0.45 makes a transparent material,
// while an alpha of 1 makes an opaque one.
std::shared_ptr<kv::Material> material(const std::string& name, kv::Color c, float emission = 0) {
  auto m = std::make_shared<kv::Material>();
  m->name = name;
  m->color = c;
  m->emission = emission;
  m->transparent = c.a < 1;
  return m;
}

// Ripples on blue water; its offset scrolls.
std::shared_ptr<kv::Texture> waterTexture() {
  auto t = std::make_shared<kv::Texture>();
  t->name = "water";
  t->width = t->height = 64;
  t->rgba.resize(64 * 64 * 4);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Both angles make one full turn over the 64 texels, and the wave uses whole multiples of
      // them, so the opposite edges meet without a seam when the texture scrolls.
      const float a = 2 * kv::kPi * static_cast<float>(x) / 64, b = 2 * kv::kPi * static_cast<float>(y) / 64;
      // The two sines weigh 0.25 each round 0.5, so the wave stays within 0 to 1. Red then runs
      // from 40 to 90, green from 105 to 165 and blue from 170 to 230, all within a byte.
      const float wave = 0.5f + 0.25f * std::sin(a * 3 + std::sin(b * 2) * 1.5f) + 0.25f * std::sin(b * 5 + a);
      unsigned char* px = &t->rgba[static_cast<std::size_t>((y * 64 + x) * 4)];
      px[0] = static_cast<unsigned char>(40 + 50 * wave);
      px[1] = static_cast<unsigned char>(105 + 60 * wave);
      px[2] = static_cast<unsigned char>(170 + 60 * wave);
      px[3] = 255;
    }
  return t;
}

// Adds a visible primitive without a collider; callers that want it solid add one to the returned
// object. The size becomes the local scale, which children would inherit, so parts are grouped
// under empty() objects instead.
kv::GameObject& shape(kv::Engine& e, kv::GameObject& parent, const std::string& name, kv::Vec3 local, kv::Vec3 size,
                      kv::PrimitiveType type, std::shared_ptr<kv::Material> m, int layer) {
  auto& go = e.createObject(name, &parent);
  go.layer = layer;
  go.transform().setLocalPosition(local);
  go.transform().setLocalScale(size);
  go.AddComponent<kv::MeshFilter>().primitive = type;
  auto& r = go.AddComponent<kv::MeshRenderer>();
  r.setMaterial(std::move(m));
  r.castShadows = false;
  return go;
}

kv::GameObject& empty(kv::Engine& e, kv::GameObject& parent, const std::string& name, kv::Vec3 local, int layer) {
  auto& go = e.createObject(name, &parent);
  go.layer = layer;
  go.transform().setLocalPosition(local);
  return go;
}

// The bounds start inside out, so the first point added sets them all. Until then they are not
// usable.
struct Footprint {
  float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f, top = -1e9f;
  void add(kv::Vec3 p) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
    top = std::max(top, p.y);
  }
};

// The start is added without condition, so the bounds are valid even for a course with no
// checkpoints, route or blocks.
Footprint footprintOf(const Course& c) {
  Footprint f;
  f.add(c.start.pos);
  for (const Checkpoint& p : c.checkpoints) f.add(p.pos);
  for (const RoutePoint& p : c.route) f.add(p.pos);
  for (const Block& b : c.blocks) {
    // Two opposite corners are enough for a box along the axes: a block at x 10 with size 4 widens
    // the range to 8 and 12.
    f.add(b.pos - b.size * 0.5f);
    f.add(b.pos + b.size * 0.5f);
  }
  return f;
}

}  // namespace

// ---------------------------------------------------------------- vehicles

void addVehicleEffects(kv::GameObject& root, vehicle::VehicleRole role) {
  kv::Engine& e = root.engine();
  kv::Engine::ConstructionScope scope(e);
  auto* ai = root.GetComponent<vehicle::SAICSmartAICar>();
  for (auto* wheel : root.GetComponentsInChildren<kv::WheelCollider>(true)) {
    // An opponent without the AI component falls through to the plain skidmarks, so carController
    // is never set to null here.
    if (role == vehicle::VehicleRole::Opponent && ai) {
      wheel->gameObject().AddComponent<SAICWheelCollider>().carController = ai;
    } else {
      wheel->gameObject().AddComponent<SAICWheelSkidmarks>().vehicle = &root;
    }
  }
  if (kv::GameObject* group = root.find("BrakeLights")) {
    auto& lights = group->AddComponent<LightsController>();
    for (kv::GameObject* lamp : vehicle::brakeLights(root)) lights.Lights.emplace_back(lamp);
  }
  // Whatever follows is for the player's car alone; effects meant for other roles must go above
  // this line.
  if (role != vehicle::VehicleRole::Player) return;
  // The driver sits in the cabin and leans into the on-screen steering.
  kv::GameObject* cabin = root.find("Cabin");
  if (!cabin) return;
  auto& driver = e.createObject("Driver", &root);
  driver.layer = kv::layers::Vehicle;
  // Cabin and driver positions are both local, so the seat fits only while the cabin hangs
  // directly under the root. A cabin at (0, 1, 0) puts the driver at (-0.3, 0.95, 0).
  const kv::Vec3 seat = cabin->transform().localPosition() - kv::Vec3{0.3f, 0.05f, 0};
  driver.transform().setLocalPosition(seat);
  auto& animator = driver.AddComponent<kv::Animator>();
  // This component and DriverLean must point at the same animator, the one on the driver object.
  driver.AddComponent<LeftRightAnimation>().animPlayer = &animator;
  driver.AddComponent<DriverLean>().animator = &animator;
  auto suit = material("driver suit", {0.95f, 0.55f, 0.1f, 1});
  shape(e, driver, "Torso", {0, -0.12f, 0}, {0.38f, 0.3f, 0.28f}, kv::PrimitiveType::Cube, suit, kv::layers::Vehicle);
  shape(e, driver, "Helmet", {0, 0.18f, 0}, {0.26f, 0.26f, 0.26f}, kv::PrimitiveType::Sphere,
        material("helmet", {0.95f, 0.95f, 0.97f, 1}), kv::layers::Vehicle);
}

// ---------------------------------------------------------------- courses

namespace {

void buildBirds(kv::Engine& e, kv::GameObject& scenery, const Footprint& f, float ground) {
  auto feathers = material("bird", {0.12f, 0.12f, 0.14f, 1});
  const float height = ground + 22;
  for (int i = 0; i < 6; ++i) {
    const auto k = static_cast<float>(i);
    // The flock starts 60 beyond the course's low x side, with birds 7 apart in z. The sine and
    // cosine shift each by at most 4 in x and 3 in height, so the row looks uneven yet is the same
    // on each run.
    auto& bird = empty(e, scenery, "Bird_" + std::to_string(i + 1),
                       {f.minX - 60 + 4 * std::sin(k * 2.1f), height + 3 * std::cos(k * 1.7f), f.minZ + 30 + 7 * k},
                       effect_layers::Birds);
    bird.transform().setRotation(kv::Quat::euler(0, 90, 0));  // flies along +x
    auto& fly = bird.AddComponent<MovingBird>();
    fly.horizontalSpeed = 3.5f + 0.4f * k;
    fly.verticalSpeed = 1.2f + 0.15f * k;
    fly.amplitude = 1.2f;
    shape(e, bird, "Body", {}, {0.25f, 0.2f, 0.7f}, kv::PrimitiveType::Sphere, feathers, effect_layers::Birds);
    for (int side = -1; side <= 1; side += 2) {
      auto& hinge = empty(e, bird, side < 0 ? "WingL" : "WingR", {0.1f * side, 0.05f, 0}, effect_layers::Birds);
      auto& flap = hinge.AddComponent<Rotator>();
      // The angle's sign follows the side, so the two wings mirror each other. Both get the same
      // _Time, which differs from bird to bird.
      flap._Angle = 35.0f * static_cast<float>(side);
      flap._Period = 0.07f;
      flap._Time = 0.4f * k;
      // The feathers' offset of 0.45 is half their length of 0.9, so their inner end sits on the
      // hinge and the wing turns at the shoulder, not about its middle.
      shape(e, hinge, "Feathers", {0.45f * side, 0, 0}, {0.9f, 0.04f, 0.35f}, kv::PrimitiveType::Cube, feathers,
            effect_layers::Birds);
    }
  }
}

void buildPond(kv::Engine& e, kv::GameObject& scenery, const Footprint& f) {
  auto water = std::make_shared<kv::Material>();
  water->name = "pond water";
  water->mainTexture = waterTexture();
  water->emission = 0.1f;
  // The height is fixed, not taken from the course, so the pond stays near 0 under an elevated
  // one. With minX at 0 the centre is at x -34, the mill wheel at -22 and the mill house spans
  // -20.8 to -16.8, clear of the footprint.
  const kv::Vec3 centre{f.minX - 34, 0.03f, f.minZ + 25};
  auto& pond = shape(e, scenery, "Pond", centre, {2.4f, 1, 2.4f}, kv::PrimitiveType::Plane, water,
                     effect_layers::Scenery);
  pond.AddComponent<WaterScroll>();

  // A water mill at the pond's edge: the hub turns, the wheel copies it.
  auto wood = material("mill wood", {0.45f, 0.3f, 0.18f, 1});
  const kv::Vec3 at = centre + kv::Vec3{12, 0, 0};
  shape(e, scenery, "MillHouse", at + kv::Vec3{3.2f, 3, 0}, {4, 6, 6}, kv::PrimitiveType::Cube,
        material("mill walls", {0.82f, 0.78f, 0.7f, 1}), effect_layers::Scenery)
      .AddComponent<kv::BoxCollider>();
  // The turning wheel is met as the square within its rim, standing still.
  empty(e, scenery, "MillWheelSolid", at + kv::Vec3{0, 3, 0}, effect_layers::Scenery)
      .AddComponent<kv::BoxCollider>()
      .size = {0.8f, 4.4f, 4.4f};
  auto& hub = empty(e, scenery, "MillHub", at + kv::Vec3{0, 3, 0}, effect_layers::Scenery);
  hub.AddComponent<ObjectRotation>();
  // The rim and paddles hang under this object, not under the hub, so it is this one that has to
  // turn for them to be seen moving.
  auto& wheel = empty(e, scenery, "MillWheel", at + kv::Vec3{0, 3, 0}, effect_layers::Scenery);
  wheel.AddComponent<WaterWheel>().WheelTransform = &hub;
  shape(e, wheel, "Rim", {}, {0.6f, 2.8f, 5.6f}, kv::PrimitiveType::Cylinder, wood, effect_layers::Scenery)
      .transform()
      .setLocalRotation(kv::Quat::euler(0, 0, 90));
  // Each paddle passes right through the axle, so four of them at 45 degree steps show eight
  // blades. They reach 3.1 from an axle 3.03 high, so the lowest tip dips just under the water's
  // 0.03.
  for (int i = 0; i < 4; ++i) {
    auto& paddle = shape(e, wheel, "Paddle_" + std::to_string(i + 1), {}, {0.8f, 6.2f, 0.3f},
                         kv::PrimitiveType::Cube, wood, effect_layers::Scenery);
    paddle.transform().setLocalRotation(kv::Quat::euler(45.0f * static_cast<float>(i), 0, 0));
  }
}

void buildBalloon(kv::Engine& e, kv::GameObject& scenery, const Footprint& f, float ground) {
  const kv::Vec3 from{f.maxX + 45, ground + 30, f.minZ + 10};
  // The turning point is a sibling of the balloon. As its child it would move along and never be
  // reached.
  auto& target = empty(e, scenery, "BalloonTurn", {from.x, from.y + 6, f.maxZ}, effect_layers::Scenery);
  auto& balloon = empty(e, scenery, "Balloon", from, effect_layers::Scenery);
  auto& move = balloon.AddComponent<MoveRepeatedly>();
  move.targetPoint = &target;
  move.WaitTime = 4;
  // The speed grows with the course's length: 90 gives 30, while anything up to 60 keeps the
  // minimum of 20.
  move.MoveSpeed = std::max(20.0f, (f.maxZ - f.minZ) / 3);
  shape(e, balloon, "Envelope", {0, 4, 0}, {7, 8, 7}, kv::PrimitiveType::Sphere,
        material("balloon", {0.9f, 0.2f, 0.25f, 1}, 0.1f), effect_layers::Scenery);
  shape(e, balloon, "Basket", {0, -1.6f, 0}, {1.4f, 1, 1.4f}, kv::PrimitiveType::Cube,
        material("basket", {0.55f, 0.38f, 0.2f, 1}), effect_layers::Scenery);
}

void buildStand(kv::Engine& e, kv::GameObject& scenery, const Course& c, const Footprint& f) {
  // Beside the start, facing the course.
  const kv::Vec3 at{f.maxX + 16, 0, c.start.pos.z + 12};
  auto& stand = empty(e, scenery, "Spectators", at, effect_layers::Crowd);
  // The turn points the stand's local +z towards -x, back at the course, as the stand is beyond
  // its high x side. Offsets below are in this turned frame, so negative z is further from the
  // course.
  stand.transform().setRotation(kv::Quat::euler(0, -90, 0));
  stand.AddComponent<Custom_Animation>();
  shape(e, stand, "Steps", {0, 0.5f, -1.2f}, {16, 1, 3.5f}, kv::PrimitiveType::Cube,
        material("stand", {0.6f, 0.6f, 0.64f, 1}), effect_layers::Crowd)
      .AddComponent<kv::BoxCollider>();
  // The fans on the steps, as one block a car meets.
  auto& crowd = stand.AddComponent<kv::BoxCollider>();
  // The block covers x -7 to 7, height 1 to 3 and z -2.15 to 0.05. That takes in both rows of
  // fans, at z -0.4 and -1.7, and starts at the top of the steps. Move it along with the rows.
  crowd.center = {0, 2.0f, -1.05f};
  crowd.size = {14, 2, 2.2f};
  const kv::Color shirts[] = {{0.9f, 0.2f, 0.2f, 1}, {0.2f, 0.5f, 0.95f, 1}, {0.95f, 0.8f, 0.2f, 1},
                              {0.3f, 0.8f, 0.4f, 1}, {0.85f, 0.85f, 0.9f, 1}};
  auto skin = material("skin", {0.85f, 0.65f, 0.5f, 1});
  for (int i = 0; i < 14; ++i) {
    // Fourteen fans one unit apart run from -6.5 to 6.5, centred on the stand. Even ones stand in
    // front, odd ones half a unit higher and 1.3 further back.
    const float x = -6.5f + static_cast<float>(i);
    const float row = i % 2 == 0 ? 0 : 1;
    auto& fan = empty(e, stand, "Fan_" + std::to_string(i + 1), {x, 1.0f + row * 0.5f, -0.4f - row * 1.3f},
                      effect_layers::Crowd);
    auto& clip = fan.AddComponent<kv::Animation>();
    clip.clip = "idle";
    fan.AddComponent<CheerMotion>().animation = &clip;
    shape(e, fan, "Body", {0, 0.55f, 0}, {0.45f, 0.55f, 0.35f}, kv::PrimitiveType::Capsule,
          material("shirt", shirts[i % 5]), effect_layers::Crowd);
    shape(e, fan, "Head", {0, 1.35f, 0}, {0.32f, 0.32f, 0.32f}, kv::PrimitiveType::Sphere, skin, effect_layers::Crowd);
  }
}

// The brake zones of a lap race, gathered for the editor's view.
void gatherBrakeZones(kv::GameObject& root, kv::GameObject& scenery) {
  // Walks the whole tree with its own stack, the root included. The last child is visited first,
  // so the zones are not gathered in scene order. Without a zone no container is added.
  std::vector<kv::GameObject*> zones;
  std::vector<kv::GameObject*> todo{&root};
  while (!todo.empty()) {
    kv::GameObject* go = todo.back();
    todo.pop_back();
    if (go->GetComponent<vehicle::SAICBrakeZone>()) zones.push_back(go);
    for (kv::GameObject* ch : go->children()) todo.push_back(ch);
  }
  if (zones.empty()) return;
  auto& container = scenery.AddComponent<SAICBrakeZonesContainer>();
  for (kv::GameObject* z : zones) container.brakeZones.emplace_back(z);
}

}  // namespace

// Needs a course that is already built: built.root must not be null, as the scenery is hung under
// it, and the brake zones must exist by the time they are gathered.
void dressCourse(kv::Engine& e, const BuiltCourse& built, const Course& course, bool mega, const LevelLook& look) {
  (void)look;
  kv::Engine::ConstructionScope scope(e);
  const Footprint f = footprintOf(course);
  auto& scenery = e.createObject("Scenery", built.root);
  // Elevated mega-ramp courses get their birds and balloon up at the course.
  const float air = mega ? course.start.pos.y : 0;
  buildBirds(e, scenery, f, air);
  // The pond and the stand take no height, unlike the birds and the balloon, and stay at ground
  // level on mega courses too.
  buildPond(e, scenery, f);
  buildBalloon(e, scenery, f, air);
  buildStand(e, scenery, course, f);
  gatherBrakeZones(*built.root, scenery);
}

// ---------------------------------------------------------------- scene-wide

namespace {

void buildSkidmarks(kv::Engine& e) {
  auto& go = e.createObject("Skidmarks");
  go.layer = kv::layers::Ground;
  go.AddComponent<kv::MeshFilter>();
  auto& r = go.AddComponent<kv::MeshRenderer>();
  // Black marks whose vertex alpha is their darkness.
  auto m = material("skidmarks", {1, 1, 1, 1});
  // Set by hand, because material() sees the white's alpha of 1 and would leave the marks opaque.
  m->transparent = true;
  m->unlit = true;
  r.setMaterial(m);
  r.castShadows = false;
  go.AddComponent<SAICSkidmarks>();
}

// Adds the camera's own effects to the rig's object. The hint may be null, when the scene has no
// HUD, and is handed on as it is.
void buildCameraEffects(kv::Engine& e, vehicle::CarCamera& rig, kv::GameObject* hint) {
  kv::GameObject& cam = rig.gameObject();
  cam.AddComponent<LayerCullingScript>();
  // The start swoop: from a wide view into the chase view when play starts.
  auto& swoop = cam.AddComponent<FieldOfViewWithTime>();
  swoop.camera = cam.GetComponent<kv::Camera>();  // the rig takes it up when it wakes
  swoop.StartFielOfView = 100;
  // The swoop begins switched off, and StartOfPlay gets the pointer to it.
  swoop.setEnabled(false);
  auto& start = cam.AddComponent<StartOfPlay>();
  start.swoop = &swoop;
  start.hint = hint;

  buildGuideArrow(e, cam);
}

kv::GameObject* buildHint(kv::Engine& e, kv::GameObject& hud) {
  namespace ui = content::ui;
  // The mode is read once, while building, so CurrentGameMode must be set before the scene effects
  // are built.
  const bool freeDrive = MConstants::CurrentGameMode == GAME_MODES::FREE;
  // A toast at the bottom edge, clear of the road ahead and the guide arrow.
  namespace hl = hud_layout;
  auto& box = ui::panel(e, hud, "DriveHint", ui::at(0.5f, 0, 0, hl::kHintToastY, hl::kToastWidth, hl::kToastHeight),
                        ui::palette::panel, 16);
  auto& light = ui::panel(e, box.gameObject(), "Light", ui::at(0, 0.5f, 32, 0, 22, 22), ui::palette::good, 11);
  box.gameObject().AddComponent<BlinkImage>().flashingText = &light;
  // The text is 80 narrower than the toast and shifted 16 to the right, which leaves room for the
  // light at the left end.
  ui::label(e, box.gameObject(), "Text", ui::at(0.5f, 0.5f, 16, 0, hl::kToastWidth - 80, hl::kToastHeight - 8),
            freeDrive ? "FREE DRIVE: JUST RAMPS" : "FOLLOW THE GREEN ARROW", 24, ui::palette::text);
  box.gameObject().AddComponent<SelfDecativator>().deactiveTime = 6;
  box.gameObject().AddComponent<ScaleSample>();
  // The toast is built hidden. Its pointer goes to StartOfPlay through buildCameraEffects, so
  // without a camera rig nothing here would show it.
  box.gameObject().SetActive(false);
  return &box.gameObject();
}

// Finds the first entry for the current mode and level, or null. The names must match those
// parseWeather() accepts; any mode other than free and mega counts as career. The result points
// into the list, which has to outlive its use.
const WeatherEntry* weatherOfThisLevel(const std::vector<WeatherEntry>& list) {
  const char* mode = MConstants::CurrentGameMode == GAME_MODES::FREE   ? "free"
                     : MConstants::CurrentGameMode == GAME_MODES::MEGA ? "mega"
                                                                       : "career";
  for (const WeatherEntry& w : list)
    if (w.mode == mode && (w.mode == "free" || w.level == MConstants::CurrentLevelNumber)) return &w;
  return nullptr;
}

// Builds both the clear and the rainy effects whatever the entry says, and leaves the choice to
// the weather component through isRainMode.
void buildWeather(kv::Engine& e, const WeatherEntry& entry, const LevelLook& look, vehicle::CarCamera& rig) {
  auto& go = e.createObject("Weather");
  auto& weather = go.AddComponent<WeatherEffcetManager>();
  weather.isRainMode = entry.rain;
  weather.clearDaySkyBox = entry.mode == "mega" ? look.citySky : look.daySky;
  auto rainySky = std::make_shared<kv::Material>();
  rainySky->name = "rainy sky";
  rainySky->mainTexture = skyTexture("rainy sky", {0.62f, 0.64f, 0.68f, 1}, {0.34f, 0.36f, 0.42f, 1});
  rainySky->unlit = true;
  weather.rainyDaySkyBox = rainySky;

  // Clear day: a warm fill light from low in the west.
  auto& sunshine = e.createObject("Sunshine");
  sunshine.transform().setRotation(kv::Quat::euler(25, 120, 0));
  auto& fill = sunshine.AddComponent<kv::Light>();
  fill.color = {1, 0.85f, 0.6f, 1};
  fill.intensity = 0.35f;
  fill.shadows = false;
  weather.clearDayEffect = &sunshine;

  // Rainy day: streaks falling round the camera.
  auto& rain = e.createObject("RainFall");
  auto& fall = rain.AddComponent<RainFall>();
  auto drop = material("rain", {0.75f, 0.82f, 0.95f, 0.45f});
  drop->unlit = true;
  for (int i = 0; i < 260; ++i) {
    // Spread by a fixed pattern so every level's rain looks the same.
    const auto k = static_cast<float>(i);
    // The remainder falls between 0 and the box's size, and taking off half centres it. In a box
    // 20 wide, drop 3 has 21.93, leaving 1.93, so x is -8.07. A different step for each axis keeps
    // the drops from lining up.
    const kv::Vec3 p{std::fmod(k * 7.31f, fall.box.x) - fall.box.x / 2, std::fmod(k * 3.77f, fall.box.y) - fall.box.y / 2,
                     std::fmod(k * 11.13f, fall.box.z) - fall.box.z / 2};
    shape(e, rain, "Drop", p, {0.03f, 0.9f, 0.03f}, kv::PrimitiveType::Cube, drop, kv::layers::Default);
  }
  weather.rainEffect = &rain;
  auto& snow = go.AddComponent<SnowController>();
  snow.Camera = &rig.gameObject();
  // Despite the component's name, it is the rain object that it is given here, together with the
  // camera.
  snow.RainFallParticleSystem = &rain;
  snow.RainHeight = 8;      // the streaks fill a box round this point
  snow.RainForwardOffset = 6;
}

}  // namespace

// Each part is built only if the kit has what it needs, so a scene without HUD, rig or loading
// cover still works. Skidmarks and the screenshot object are added in any case.
void buildSceneEffects(kv::Engine& e, const SceneEffectsKit& kit) {
  kv::Engine::ConstructionScope scope(e);
  buildSkidmarks(e);
  // The hint comes before the camera effects because they take its pointer.
  kv::GameObject* hint = kit.hud ? buildHint(e, *kit.hud) : nullptr;
  if (kit.rig) buildCameraEffects(e, *kit.rig, hint);
  if (kit.loadingCover)
    if (kv::GameObject* text = kit.loadingCover->find("Text"))
      text->AddComponent<BlinkText>().flashingText = text->GetComponent<kv::Text>();
  // A null dialog, or one without "Panel/Box", is passed over.
  for (kv::GameObject* dialog : kit.dialogs)
    if (kv::GameObject* box = dialog ? dialog->find("Panel/Box") : nullptr) box->AddComponent<ScaleSample>();
  // A level without a matching entry gets no weather object at all, which is not the same as an
  // entry with rain set to false.
  if (const WeatherEntry* w = weatherOfThisLevel(kit.weather); w && kit.look && kit.rig)
    buildWeather(e, *w, *kit.look, *kit.rig);
  e.createObject("ScreenShotTaker").AddComponent<ScreenShotTaker>();
}

}  // namespace content::level
