/*
 * Turns a Course description into live objects: one root that holds the blocks, ramps, gates,
 * pickups, triggers and, if the course has one, a lap race. buildCourse makes the root switched
 * off, adds the optional Level to it, then runs the builders in turn, each reading the same Course
 * and hanging its objects on that root. Small helpers do the repeated work of placing an object,
 * drawing a shape and adding a trigger box. Order matters in two places: finish volumes look up
 * the last checkpoint by name, and the lap race hands its opponents to the Level.
 */
#include "content/level/course_builder.h"

#include <algorithm>
#include <limits>

#include "content/level/banner_text.h"
#include "content/level/course_edges.h"
#include "content/level/scene_parts.h"
#include "content/scene_audio.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particles.h"
#include "game/effects/gate_lights.h"
#include "game/play/check_point.h"
#include "game/play/course_triggers.h"
#include "game/play/finish_line.h"
#include "game/play/health_kit.h"
#include "game/play/levels_manager.h"
#include "game/play/ramp_controller.h"
#include "game/play/vehicle_spawner.h"
#include "vehicle/smart_ai_car.h"

namespace content::level {
namespace {

// Full height of a beacon. The cylinder primitive is 2 units tall at scale 1, so beacon() uses
// half of this both as the Y scale and as the height of the centre.
constexpr float kBeaconHeight = 48;

kv::Quat yaw(float heading) { return kv::Quat::euler(0, heading, 0); }

// Position and rotation go through the plain setters after parenting, while part() uses the local
// ones. Course data goes here as it stands; offsets from a gate or a volume belong in part().
kv::GameObject& object(kv::Engine& e, kv::GameObject& parent, const std::string& name, kv::Vec3 pos, kv::Quat rot,
                       int layer = kv::layers::Default) {
  auto& go = e.createObject(name, &parent);
  go.transform().setPosition(pos);
  go.transform().setRotation(rot);
  go.layer = layer;
  return go;
}

kv::MeshRenderer& draw(kv::GameObject& go, kv::PrimitiveType shape, std::shared_ptr<kv::Material> m) {
  go.AddComponent<kv::MeshFilter>().primitive = shape;
  auto& r = go.AddComponent<kv::MeshRenderer>();
  r.setMaterial(std::move(m));
  return r;
}

// Moves the whole object to the Trigger layer as a side effect. Call it before adding parts,
// because part() looks at the parent's layer at that moment. The size is in the object's own
// space, so it is in metres only on an unscaled object.
kv::BoxCollider& triggerBox(kv::GameObject& go, kv::Vec3 size, kv::Vec3 center = {}) {
  auto& c = go.AddComponent<kv::BoxCollider>();
  c.size = size;
  c.center = center;
  c.isTrigger = true;
  go.layer = kv::layers::Trigger;
  return c;
}

// A visual part under an unscaled object: a primitive of its own scale.
kv::GameObject& part(kv::Engine& e, kv::GameObject& parent, const std::string& name, kv::Vec3 local, kv::Vec3 size,
                     kv::PrimitiveType shape, std::shared_ptr<kv::Material> m) {
  auto& go = e.createObject(name, &parent);
  go.transform().setLocalPosition(local);
  go.transform().setLocalScale(size);
  // Visible parts of a trigger go to Props instead of sharing its Trigger layer; under any other
  // parent they take the parent's layer.
  go.layer = parent.layer == kv::layers::Trigger ? kv::layers::Props : parent.layer;
  draw(go, shape, std::move(m));
  return go;
}

kv::GameObject& camera(kv::Engine& e, kv::GameObject& parent, const std::string& name, const CameraShot& shot,
                       int depth) {
  // The view direction is lookAt minus pos, so the two points must differ. The camera is left
  // inactive, to be switched on through the reference the caller stores.
  auto& go = object(e, parent, name, shot.pos, kv::Quat::lookRotation(shot.lookAt - shot.pos));
  go.AddComponent<kv::Camera>().depth = depth;
  go.SetActive(false);
  return go;
}

// Puts a vehicle in place, switched off, for a later take-over. The result is null when nothing
// was instantiated or when the car has no VehicleController, and buildRamps leaves such entries
// out of its list.
VehicleController* parkVehicle(kv::Engine& e, kv::GameObject& parent, const ParkedVehicle& p, const CourseKit& kit) {
  // Vehicle numbers start at 1 and the templates at 0. A number of 0 wraps round to a huge index,
  // and at() throws for it just as for a number past the end. The car is set down 0.3 above its
  // spot.
  kv::GameObject* car = e.instantiate(kit.playerTemplates.at(static_cast<std::size_t>(p.vehicle - 1)),
                                      p.at.pos + kv::Vec3{0, 0.3f, 0}, yaw(p.at.heading), &parent);
  if (!car) return nullptr;
  car->name = "TakeOver_" + car->name;
  car->SetActive(false);
  return car->GetComponent<VehicleController>();
}

kv::GameObject& marker(kv::Engine& e, kv::GameObject& parent, const std::string& name, kv::Vec3 at,
                       const LevelLook& look) {
  auto& go = object(e, parent, name, at, {}, kv::layers::Props);
  draw(go, kv::PrimitiveType::Cylinder, look.marker);
  // A cylinder is 2 units tall at scale 1, so this one is 8 tall and reaches 4 above and 4 below
  // the given point.
  go.transform().setLocalScale({2.5f, 4, 2.5f});
  return go;
}

// Two poles with checkered flags either side of a finish, `out` metres from
// its middle; `floor` is the ground's height in the parent's space.
void finishFlags(kv::Engine& e, kv::GameObject& parent, float out, const LevelLook& look, float floor = 0) {
  for (float side : {-1.0f, 1.0f}) {
    // The pole runs from the floor to 9 above it. The flag is 2 wide and centred 1.1 further out,
    // so its inner edge is 0.1 from the pole's axis, just clear of the pole's 0.08 radius.
    part(e, parent, "FlagPole", {side * out, floor + 4.5f, 0}, {0.16f, 4.5f, 0.16f}, kv::PrimitiveType::Cylinder, look.post);
    part(e, parent, "Flag", {side * (out + 1.1f), floor + 8.0f, 0}, {2.0f, 1.4f, 0.05f}, kv::PrimitiveType::Cube,
         look.finish);
  }
}

// The fire and smoke that burst out when the gantry blows up: emitters under
// the fireball, so they fire when it is switched on. Scales cancel the
// fireball's own.
void explosionParticles(kv::Engine& e, kv::GameObject& fireball) {
  auto emitterUnder = [&](const std::string& name) -> kv::ParticleEmitter& {
    auto& go = e.createObject(name, &fireball);
    go.layer = kv::layers::Props;
    // The 7 has to match the fireball's size in buildLapRace; change one and the other must
    // follow, or the particles come out at the wrong scale.
    go.transform().setLocalScale({1 / 7.0f, 1 / 7.0f, 1 / 7.0f});
    go.transform().setLocalRotation(kv::Quat::euler(-90, 0, 0));  // forward is up
    return go.AddComponent<kv::ParticleEmitter>();
  };
  auto& flames = emitterUnder("Flames");
  // The burst gives the first flash and the rate keeps the fire going. Counting in seconds, 120
  // plus 40 × 1.1 is about 164 flames alive at once, under the cap of 220; the smoke's 40 plus 14
  // × 3.5 is 89, under its 120.
  flames.burstOnEnable = 120;
  flames.rate = 40;
  flames.speed = 9;
  flames.spread = 75;
  flames.radius = 1.5f;
  flames.lifetime = 1.1f;
  flames.gravity = {0, 2, 0};
  flames.drag = 1.5f;
  flames.startSize = 2.4f;
  flames.endSize = 4.5f;
  flames.startColor = {1, 0.8f, 0.35f, 1};
  flames.endColor = {0.9f, 0.2f, 0.05f, 0};
  flames.additive = true;
  flames.maxParticles = 220;
  auto& smoke = emitterUnder("Smoke");
  smoke.burstOnEnable = 40;
  smoke.rate = 14;
  smoke.speed = 4;
  smoke.spread = 50;
  smoke.radius = 2;
  smoke.lifetime = 3.5f;
  smoke.gravity = {0, 1.5f, 0};
  smoke.drag = 0.8f;
  smoke.startSize = 3;
  smoke.endSize = 9;
  smoke.startColor = {0.22f, 0.21f, 0.2f, 0.7f};
  smoke.endColor = {0.5f, 0.5f, 0.5f, 0};
  smoke.maxParticles = 120;
}

// Footprint of everything on the course, on the ground plane.
struct Bounds {
  // Starts inside out, so the first add() sets both ends. The upper ends need -max(), since min()
  // for a float is the smallest positive value and would be wrong for a course lying wholly at
  // negative coordinates.
  float minX = std::numeric_limits<float>::max(), maxX = -std::numeric_limits<float>::max();
  float minZ = std::numeric_limits<float>::max(), maxZ = -std::numeric_limits<float>::max();
  void add(kv::Vec3 p, float r = 0) {
    minX = std::min(minX, p.x - r), maxX = std::max(maxX, p.x + r);
    minZ = std::min(minZ, p.z - r), maxZ = std::max(maxZ, p.z + r);
  }
};

// The start is added without conditions, so the result is never inside out, even for a course with
// nothing else in it.
Bounds footprint(const Course& c) {
  Bounds b;
  b.add(c.start.pos);
  // The longest side serves as a radius, which covers the block however it is turned: a 4 × 1 × 20
  // block gets 20, while its farthest corner is only about 10.2 from the centre.
  for (const Block& k : c.blocks) b.add(k.pos, std::max({k.size.x, k.size.y, k.size.z}));
  for (const Ramp& r : c.ramps) b.add(r.pos, r.length + r.width);
  for (const Checkpoint& p : c.checkpoints) b.add(p.pos, p.width);
  for (const RoutePoint& p : c.route) b.add(p.pos);
  return b;
}

void buildBlocks(kv::Engine& e, kv::GameObject& root, const Course& c, bool mega, const LevelLook& look) {
  for (std::size_t i = 0; i < c.blocks.size(); ++i) {
    const Block& b = c.blocks[i];
    auto& go = object(e, root, "Block_" + std::to_string(i + 1), b.pos, kv::Quat::euler(b.pitch, b.heading, b.roll),
                      kv::layers::Ground);
    go.transform().setLocalScale(b.size);
    draw(go, kv::PrimitiveType::Cube, look.of(b.look, mega));
    // Only what is drawn changes here; the box collider added next still takes its shape from the
    // object's scale.
    if (b.look == "road") go.GetComponent<kv::MeshFilter>()->mesh = roadBlockMesh(b.size);
    go.AddComponent<kv::BoxCollider>();
  }
}

void buildRamps(kv::Engine& e, kv::GameObject& root, const Course& c, bool mega, const CourseKit& kit) {
  const LevelLook& look = *kit.look;
  for (std::size_t i = 0; i < c.ramps.size(); ++i) {
    const Ramp& r = c.ramps[i];
    const kv::Quat q = yaw(r.heading);
    const std::string name = "Ramp_" + std::to_string(i + 1);
    // The ramp's position in the data is the middle of its foot, while the wedge is centred on its
    // object. A ramp 10 long and 3 high with heading 0 therefore has its centre 1.5 up and 5
    // forward of that point.
    auto& go = object(e, root, name, r.pos + q * kv::Vec3{0, r.height / 2, r.length / 2}, q, kv::layers::Ground);
    go.transform().setLocalScale({r.width, r.height, r.length});
    draw(go, kv::PrimitiveType::Wedge, look.of(r.look, mega));
    go.AddComponent<kv::MeshCollider>();
    // A ramp that is not a stunt is just ground to drive on: its take-over vehicles and secondary
    // volumes are not read.
    if (!r.stunt) continue;
    // The ramp's own volume (its bounds, a little taller) reports the jump.
    auto& volume = go.AddComponent<kv::BoxCollider>();
    // Set by hand because triggerBox() would move the ramp itself from the Ground layer to
    // Trigger. The numbers are fractions of the ramp's scale: the box runs from -0.5 to 1.0 in
    // height, so over a ramp 4 high it reaches 2 above the top.
    volume.isTrigger = true;
    volume.center = {0, 0.25f, 0};
    volume.size = {1, 1.5f, 1};
    auto& ramp = go.AddComponent<RampController>();
    ramp.isFinishPoint = r.finishPoint;
    if (!r.takeOver.empty()) {
      ramp.isVehicleSwitcher = true;
      for (const ParkedVehicle& p : r.takeOver)
        if (VehicleController* v = parkVehicle(e, root, p, kit)) ramp.currentCarController.push_back(v);
      // The marker stands at the ramp's high end. Its centre is 3 above the lip and it reaches 4
      // down, so its lower end sinks 1 below the lip.
      ramp.Particles = &marker(e, root, name + "_Marker", r.pos + q * kv::Vec3{0, r.height + 3, r.length}, look);
    }
    for (std::size_t k = 0; k < r.secondaryVolumes.size(); ++k) {
      const Block& v = r.secondaryVolumes[k];
      // Parented to the root and not to the ramp, whose scale would stretch the box.
      auto& side = object(e, root, name + "_Volume_" + std::to_string(k + 1), v.pos,
                          kv::Quat::euler(v.pitch, v.heading, v.roll));
      triggerBox(side, v.size);
      // Each extra volume reports to the same RampController as the ramp's own box, so they all
      // count as one jump's ramp.
      side.AddComponent<RampTrigger>().ramp = &ramp;
    }
  }
}

// A column of light standing on `floor` (in the gate's space), taller than
// the city round it; it shows while the arrow points at its gate.
kv::GameObject& beacon(kv::Engine& e, kv::GameObject& gate, float floor, const LevelLook& look) {
  // The centre is 24 above the floor and the half height is 24, so the column stands exactly on
  // the floor. The layer is set afterwards because part() has already chosen one from the gate.
  auto& go = part(e, gate, "Beacon", {0, floor + kBeaconHeight / 2, 0}, {2.4f, kBeaconHeight / 2, 2.4f},
                  kv::PrimitiveType::Cylinder, look.beacon);
  go.GetComponent<kv::MeshRenderer>()->castShadows = false;
  go.layer = kv::layers::Default;  // not culled with the props: seen from across the city
  go.SetActive(false);
  return go;
}

// Posts and an arch stouter than any lamp post across a gate `width` wide
// standing on `floor` (in the gate's space), lit while the arrow points at
// the gate; a beacon of light then stands in it, taller than the city. The
// arch is the last of the lights' lamps.
GateLights& gateFrame(kv::Engine& e, kv::GameObject& go, float width, float floor, const LevelLook& look) {
  // Builds the frame and lights but leaves GateLights::target unset; the caller sets it on the
  // returned reference, since each kind of gate has its own target object.
  const float half = width / 2;
  auto& lights = go.AddComponent<GateLights>();
  lights.lit = look.gateLit;
  lights.dim = look.gateDim;
  for (float side : {-1.0f, 1.0f})
    lights.lamps.emplace_back(part(e, go, side < 0 ? "PostL" : "PostR", {side * half, floor + 3.7f, 0},
                                   {0.8f, 7.4f, 0.8f}, kv::PrimitiveType::Cube, look.gateDim)
                                  .GetComponent<kv::MeshRenderer>());
  // The arch spans 7.15 to 8.05 above the floor, overlapping the 7.4 tall posts so that no gap
  // shows. The extra 0.8 of width brings its ends flush with the posts' outer faces.
  auto& arch = part(e, go, "Arch", {0, floor + 7.6f, 0}, {width + 0.8f, 0.9f, 0.8f}, kv::PrimitiveType::Cube,
                    look.gateDim);
  // Must stay the last lamp added: buildCheckpoints takes lamps.back() as the arch.
  lights.lamps.emplace_back(arch.GetComponent<kv::MeshRenderer>());
  lights.beacon = &beacon(e, go, floor, look);
  return lights;
}

// The chain: each checkpoint opens the next; the last one finishes when the
// course ends at a checkpoint.
void buildCheckpoints(kv::Engine& e, kv::GameObject& root, const Course& c, const LevelLook& look) {
  // Links point forwards, to gates that do not exist yet while the first loop runs, so gates and
  // arches are collected here and joined in a second pass.
  std::vector<CheckPoint*> chain;
  std::vector<kv::GameObject*> arches;
  for (std::size_t i = 0; i < c.checkpoints.size(); ++i) {
    const Checkpoint& p = c.checkpoints[i];
    auto& go = object(e, root, "CheckPoint_" + std::to_string(i + 1), p.pos, yaw(p.heading), kv::layers::Trigger);
    // The plate gets its size from the mesh and the object stays unscaled, so the posts, arch and
    // target placed under it keep their own measures.
    go.AddComponent<kv::MeshFilter>().mesh = boxMesh({p.width, 0.12f, 2.5f});
    go.AddComponent<kv::MeshRenderer>().setMaterial(look.checkpoint);
    if (p.sphere) {
      auto& s = go.AddComponent<kv::SphereCollider>();
      s.radius = p.width / 2;
      // The centre is raised by half the radius: a gate 12 wide gets a sphere of radius 6 centred
      // 3 up, reaching 9 above the ground and 3 below it.
      s.center = {0, p.width / 4, 0};
      s.isTrigger = true;
    } else {
      triggerBox(go, {p.width, 8, 3}, {0, 4, 0});
    }
    auto& lights = gateFrame(e, go, p.width, 0, look);
    arches.push_back(&lights.lamps.back()->gameObject());
    auto& cp = go.AddComponent<CheckPoint>();
    auto& target = e.createObject("Target", &go);
    target.transform().setLocalPosition({0, 0.3f, 0});
    cp.target = &target;
    lights.target = &target;
    cp.isStartPoint = i == 0;
    chain.push_back(&cp);
  }
  // Written as i + 1 < size() because size() - 1 would wrap round on a course without checkpoints.
  // The last gate keeps no next point from this loop.
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    chain[i]->nextPoint = &chain[i + 1]->gameObject();
    chain[i]->InnerNextPoint = arches[i + 1];
  }
  if (c.finish == FinishKind::Checkpoint && !chain.empty()) {
    CheckPoint& last = *chain.back();
    last.isFinishPoint = true;
    const Checkpoint& p = c.checkpoints.back();
    const kv::Quat q = yaw(p.heading);
    CameraShot shot{p.pos + q * kv::Vec3{8, 6, 26}, p.pos + kv::Vec3{0, 1.5f, 0}};
    // On the finishing gate, nextPoint holds this camera in place of a further checkpoint. It
    // stands 26 past the gate along its heading, 8 to the side and 6 up, looking back at the gate.
    last.nextPoint = &camera(e, root, "FinishCamera", shot, 5);
    part(e, last.gameObject(), "FinishBanner", {0, 6.2f, 0.4f}, {p.width, 1.4f, 0.2f}, kv::PrimitiveType::Cube,
         look.finish);
    finishFlags(e, last.gameObject(), p.width / 2 + 1.5f, look);
  }
}

void buildFinishVolumes(kv::Engine& e, kv::GameObject& root, const Course& c, const LevelLook& look) {
  for (std::size_t i = 0; i < c.finishVolumes.size(); ++i) {
    const Volume& v = c.finishVolumes[i];
    // A volume's position is its centre, so the ground below it is at -size.y / 2 in its own
    // space; the flags, target and beacon all use that offset.
    auto& go = object(e, root, "FinishVolume_" + std::to_string(i + 1), v.pos, yaw(v.heading));
    triggerBox(go, v.size);
    go.AddComponent<FinishGame>();
    part(e, go, "Banner", {0, v.size.y / 2 + 0.6f, 0}, {v.size.x, 1.2f, 0.3f}, kv::PrimitiveType::Cube, look.finish);
    finishFlags(e, go, v.size.x / 2 + 1.5f, look, -v.size.y / 2);
    // Once the last checkpoint is passed the arrow points here, at the floor.
    auto& target = e.createObject("Target", &go);
    target.transform().setLocalPosition({0, -v.size.y / 2 + 0.3f, 0});
    // These lights get a target and a beacon but no lamps, as no gate frame is built here.
    auto& lights = go.AddComponent<GateLights>();
    lights.target = &target;
    lights.beacon = &beacon(e, go, -v.size.y / 2, look);
    // Only the first finish volume takes over the arrow. The search relies on the names given in
    // buildCheckpoints, which must have run already; with no checkpoints it asks for CheckPoint_0,
    // which is never made because numbering starts at 1, and no guide is added.
    if (i == 0 && c.finish == FinishKind::Volume)
      if (kv::GameObject* last = root.find("CheckPoint_" + std::to_string(c.checkpoints.size()))) {
        auto& guide = root.AddComponent<FinishGuide>();
        guide.lastCheckPoint = last;
        guide.finishTarget = &target;
      }
  }
}

void buildPickups(kv::Engine& e, kv::GameObject& root, const Course& c, const CourseKit& kit) {
  const LevelLook& look = *kit.look;
  for (std::size_t i = 0; i < c.healthKits.size(); ++i) {
    // The kit's centre floats 1.2 above its point. The capsule, 3 tall about that centre, reaches
    // from 0.3 below the point to 2.7 above it.
    auto& go = object(e, root, "HealthKit_" + std::to_string(i + 1), c.healthKits[i] + kv::Vec3{0, 1.2f, 0}, {},
                      kv::layers::Trigger);
    auto& kit2 = go.AddComponent<HealthKit>();
    auto& cap = go.AddComponent<kv::CapsuleCollider>();
    cap.radius = 1.2f;
    cap.height = 3;
    cap.isTrigger = true;
    kit2.capCollider = &cap;
    // Everything visible hangs on this child, while the collider, the sound and the watcher sit on
    // the parent. Switching the child off hides the kit without silencing them.
    auto& inner = e.createObject("Inner", &go);
    inner.layer = kv::layers::Props;
    part(e, inner, "Box", {}, {1.1f, 1.1f, 1.1f}, kv::PrimitiveType::Cube, look.kit);
    // The box's face is at -0.55, so a bar 0.05 thick centred at -0.56 stands 0.035 proud of it.
    // The cross is on this one face only.
    part(e, inner, "CrossH", {0, 0, -0.56f}, {0.8f, 0.25f, 0.05f}, kv::PrimitiveType::Cube, look.kitCross);
    part(e, inner, "CrossV", {0, 0, -0.56f}, {0.25f, 0.8f, 0.05f}, kv::PrimitiveType::Cube, look.kitCross);
    kit2.Inner = &inner;
    auto& pick = go.AddComponent<kv::AudioSource>();
    pick.clip = namedClip("pickup");
    pick.spatialBlend = 0.5f;
    pick.minDistance = 8;
    go.AddComponent<PickupSound>().watched = &inner;
  }
  for (std::size_t i = 0; i < c.switchers.size(); ++i) {
    const Switcher& s = c.switchers[i];
    auto& go = object(e, root, "VehicleSwitcher_" + std::to_string(i + 1), s.volume.pos, yaw(s.volume.heading));
    triggerBox(go, s.volume.size);
    auto& sw = go.AddComponent<VehicleSwitcher>();
    sw.currentCarController = parkVehicle(e, root, s.vehicle, kit);
    auto& column = part(e, go, "Particles", {0, 4, 0}, {s.volume.size.x * 0.5f, 4, s.volume.size.x * 0.5f},
                        kv::PrimitiveType::Cylinder, look.marker);
    sw.Particles = &column;
  }
  if (c.startGate) {
    const Volume& g = *c.startGate;
    auto& go = object(e, root, "StartGate", g.pos, yaw(g.heading));
    triggerBox(go, g.size);
    go.AddComponent<StartHider>();
    part(e, go, "Banner", {0, g.size.y / 2, 0}, {g.size.x, 1.2f, 0.2f}, kv::PrimitiveType::Cube, look.startBanner);
    // The level's name on the face the player drives towards, letters kept in shape.
    if (!c.name.empty()) {
      // A material of its own, since its texture carries this course's name and the shared look
      // must not change.
      auto plate = std::make_shared<kv::Material>();
      plate->name = "StartBannerName";
      plate->unlit = true;
      plate->mainTexture = bannerTextTexture(c.name, kv::Color::white(), {0.08f, 0.09f, 0.13f, 1});
      // The letters are 0.9 high unless the gate is too narrow. With an aspect of 8 they take 7.2
      // × 0.9; on a gate 5 wide the width is held to 4.6 and the height drops to 0.575, keeping
      // the shape.
      const float w = std::min(g.size.x - 0.4f, 0.9f * bannerTextAspect(c.name));
      // The banner is 0.2 thick, so its front is at -0.1; the extra 0.01 keeps the name from
      // flickering against it.
      part(e, go, "BannerName", {0, g.size.y / 2, -0.11f}, {w, w / bannerTextAspect(c.name), 1},
           kv::PrimitiveType::Quad, plate);
    }
  }
  for (std::size_t i = 0; i < c.cameraZones.size(); ++i) {
    const Volume& v = c.cameraZones[i];
    auto& go = object(e, root, "CameraZone_" + std::to_string(i + 1), v.pos, yaw(v.heading));
    triggerBox(go, v.size);
    go.AddComponent<SwitchCameraTrigger>();
  }
}

// Sets up the line, the lap counter, the sector gates, the approach check, the exploding gantry
// and the opponents. The level may be null, in which case opponents are still created but not
// listed anywhere.
void buildLapRace(kv::Engine& e, kv::GameObject& root, const LapRace& lap, Level* level, const CourseKit& kit) {
  const LevelLook& look = *kit.look;
  auto& line = object(e, root, "FinishLine", lap.line.pos, yaw(lap.line.heading));
  triggerBox(line, lap.line.size);
  auto& controller = line.AddComponent<FinishLineController>();
  auto& cyl = object(e, root, "StartCylinder", lap.cylinder, {}, kv::layers::Props);
  cyl.transform().setLocalScale({1.5f, 3, 1.5f});
  draw(cyl, kv::PrimitiveType::Cylinder, look.marker);
  controller.cylinder = &cyl;

  auto& counter = object(e, root, "LapCounter", lap.counter.pos, yaw(lap.counter.heading));
  triggerBox(counter, lap.counter.size);
  counter.AddComponent<FinishPointMechanism>();
  // Past the line, a reset returns to the counter's foot; round the lap, to
  // the foot of the last sector gate passed.
  auto foot = [&](kv::GameObject& gate, const Volume& v) -> kv::GameObject& {
    // The volume is centred on its gate, so its foot is half the height below. The same object
    // serves as reset point and as target for the guide arrow and the gate's lights.
    auto& at = e.createObject("ResetPoint", &gate);
    at.transform().setLocalPosition({0, -v.size.y / 2, 0});
    return at;
  };
  controller.lineResetPoint = &foot(counter, lap.counter);
  // The guide arrow goes round the lap: the lap counter just past the line
  // (it stands as a gate), each sector gate, the counter again.
  auto& guide = line.AddComponent<LapGuide>();
  guide.lineTarget = controller.lineResetPoint;
  gateFrame(e, counter, lap.counter.size.x, -lap.counter.size.y / 2, look).target = guide.lineTarget;
  controller.sectorCount = static_cast<std::int32_t>(lap.sectors.size());
  for (std::size_t k = 0; k < lap.sectors.size(); ++k) {
    const Volume& v = lap.sectors[k];
    auto& gate = object(e, root, "LapSector_" + std::to_string(k + 1), v.pos, yaw(v.heading));
    triggerBox(gate, v.size);
    auto& sector = gate.AddComponent<LapSector>();
    // Sectors count from 0 in driving order, and their targets are added to the guide in this same
    // loop, so an order is also an index into sectorTargets.
    sector.order = static_cast<std::int32_t>(k);
    sector.target = &foot(gate, v);
    gateFrame(e, gate, v.size.x, -v.size.y / 2, look).target = sector.target;
    guide.sectorTargets.push_back(sector.target);
  }

  auto& checker = object(e, root, "ApproachChecker", lap.checker.pos, yaw(lap.checker.heading));
  triggerBox(checker, lap.checker.size);
  auto& check = checker.AddComponent<FinishPointMechanism>();
  // The counter carries the same component; this flag and the hurdle set below are what make this
  // one the approach check.
  check.isfinishLineCorectChecker = true;
  const Block& h = lap.hurdle;
  auto& hurdle = object(e, root, "Hurdle", h.pos, kv::Quat::euler(h.pitch, h.heading, h.roll), kv::layers::Props);
  hurdle.transform().setLocalScale(h.size);
  draw(hurdle, kv::PrimitiveType::Cube, look.hurdle);
  check.hurdle = &hurdle;

  // The finish gantry blows apart when the line is crossed the wrong way.
  auto& boom = object(e, root, "Explosion", lap.explosion, yaw(lap.line.heading));
  auto& explosion = boom.AddComponent<ExplosionController>();
  auto& fire = part(e, boom, "Fireball", {0, 2, 0}, {7, 7, 7}, kv::PrimitiveType::Sphere, look.fire);
  // Its bang plays when the fireball first shows.
  auto& bang = fire.AddComponent<kv::AudioSource>();
  bang.clip = namedClip("explosion");
  bang.playOnAwake = true;
  bang.spatialBlend = 0.6f;
  bang.minDistance = 25;
  bang.priority = kv::AudioSource::kHighestPriority;
  fire.SetActive(false);
  explosionParticles(e, fire);
  explosion.particle = &fire;
  for (int k = 0; k < 4; ++k) {
    auto& barrel = e.createObject("Barrel_" + std::to_string(k + 1), &boom);
    // The four barrels stand in a row at x = -4.5, -1.5, 1.5 and 4.5, 3 behind the explosion's
    // centre.
    barrel.transform().setLocalPosition({-4.5f + 3.0f * static_cast<float>(k), 0.6f, -3});
    barrel.transform().setLocalScale({0.9f, 0.6f, 0.9f});
    barrel.layer = kv::layers::Props;
    draw(barrel, kv::PrimitiveType::Cylinder, look.barrel);
    // The cylinder is 2 tall before scaling, hence the 2 here. Scaled by 0.6 the box is 1.2 tall,
    // and with its centre 0.6 up the barrel rests at the explosion's ground level.
    barrel.AddComponent<kv::BoxCollider>().size = {1, 2, 1};
    barrel.AddComponent<kv::Rigidbody>().setMass(40);
    explosion.partsToExplode.push_back(&barrel);
  }
  auto& banner = part(e, line, "FinishBanner", {0, lap.line.size.y / 2 + 0.8f, 0}, {lap.line.size.x, 1.4f, 0.3f},
                      kv::PrimitiveType::Cube, look.finish);
  explosion.partsToDeactive.push_back(&banner);

  // Opponents follow their loop; a brake zone on the finish straight.
  std::vector<kv::Ref<kv::GameObject>> waypoints;
  // One set of waypoint objects is made for the whole race and every opponent is given the same
  // list.
  for (std::size_t k = 0; k < lap.opponentPath.size(); ++k)
    waypoints.emplace_back(&object(e, root, "Waypoint_" + std::to_string(k + 1), lap.opponentPath[k], {}));
  for (std::size_t k = 0; k < lap.opponents.size(); ++k) {
    const Opponent& o = lap.opponents[k];
    kv::GameObject* car = e.instantiate(kit.opponentTemplates.at(static_cast<std::size_t>(o.vehicle - 1)),
                                        o.start.pos + kv::Vec3{0, 0.3f, 0}, yaw(o.start.heading), &root);
    // A car that could not be made is skipped but its number is not reused, so the names may go
    // from Opponent_1 to Opponent_3.
    if (!car) continue;
    car->name = "Opponent_" + std::to_string(k + 1);
    if (auto* ai = car->GetComponent<vehicle::SAICSmartAICar>()) {
      ai->waypoints = waypoints;
      if (level) level->smartCarList.push_back(ai);
    }
  }
  auto& zone = object(e, root, "BrakeZone", lap.counter.pos, yaw(lap.counter.heading));
  // Shifted forward by half its depth, the zone begins at the counter and runs 40 along its
  // heading, 3 wider than the counter on either side.
  triggerBox(zone, {lap.counter.size.x + 6, 8, 40}, {0, 0, 20});
  zone.AddComponent<vehicle::SAICBrakeZone>().targetSpeed = 40;
}

void buildFall(kv::Engine& e, kv::GameObject& root, const Course& c) {
  Bounds b = footprint(c);
  const float pad = 80, depth = 400;
  // Centred half its depth below fallBelow, so that its top lies exactly there: with fallBelow at
  // -10 the slab runs from -10 down to -410. The great depth leaves a fast falling car no chance
  // to pass through between two physics steps.
  const kv::Vec3 centre{(b.minX + b.maxX) / 2, c.fallBelow - depth / 2, (b.minZ + b.maxZ) / 2};
  auto& go = object(e, root, "FallTrigger", centre, {});
  // The padding is added on both sides: a footprint 100 wide gives a trigger 260 wide, which also
  // catches cars that fly off well beyond the edge.
  triggerBox(go, {b.maxX - b.minX + 2 * pad, depth, b.maxZ - b.minZ + 2 * pad});
  go.AddComponent<FallTrigger>();
}

}  // namespace

BuiltCourse buildCourse(kv::Engine& e, kv::GameObject& parent, const Course& c, bool mega, bool withLevel,
                        const CourseKit& kit) {
  BuiltCourse out;
  auto& root = e.createObject(c.name, &parent);
  // Switched off before anything is added, so that components built below do not start, and sounds
  // set to play on awake stay quiet, until the caller activates the finished course.
  root.SetActive(false);
  out.root = &root;
  auto& route = root.AddComponent<CourseRoute>();
  route.points = c.route;
  // Only a survival course with no finish has a route that closes on itself; any other ends at its
  // last point.
  route.loop = c.mission == Mission::Survival && c.finish == FinishKind::None;

  auto& start = object(e, root, "StartMarker", c.start.pos, yaw(c.start.heading));
  out.start = &start;
  if (withLevel) {
    auto& level = root.AddComponent<Level>();
    level.LastKnownPosition = &start;
    // Every mission except Open is timed, so a survival mission sets both flags.
    level.isTimedMission = c.mission != Mission::Open;
    level.isSurvivalMission = c.mission == Mission::Survival;
    level.time = c.time;
    // Without star limits in the course, Level keeps its own default values.
    if (c.healthStars) {
      level.threeStarHealth = c.healthStars->three;
      level.twoStarHealth = c.healthStars->two;
    }
    // Depth 10 puts the story camera below the intro cameras at 11 and above the finish camera at
    // 5.
    if (c.storyCamera) level.storyCamera = &camera(e, root, "StoryCamera", *c.storyCamera, 10);
    for (std::size_t i = 0; i < c.introCameras.size(); ++i)
      level.CamerasList.emplace_back(&camera(e, root, "IntroCamera_" + std::to_string(i + 1), c.introCameras[i], 11));
    // A lap race gets the intro sequence even when it has no intro cameras.
    if (!c.introCameras.empty() || c.lapRace) root.AddComponent<IntroSequence>().level = &level;
    out.level = &level;
  }
  buildBlocks(e, root, c, mega, *kit.look);
  buildCourseEdges(e, root, c, *kit.look);
  buildRamps(e, root, c, mega, kit);
  // Must come before buildFinishVolumes, which finds the last checkpoint under the root by its
  // name.
  buildCheckpoints(e, root, c, *kit.look);
  buildFinishVolumes(e, root, c, *kit.look);
  buildPickups(e, root, c, kit);
  if (c.lapRace) buildLapRace(e, root, *c.lapRace, out.level, kit);
  buildFall(e, root, c);
  return out;
}

}  // namespace content::level
