// The showroom's 3D room: a lit stage, the five vehicles and the camera. In
// the drive-out showroom one vehicle stands on the stage and the others wait
// hidden; in the orbit showroom all five stand in a row and the camera circles
// the selected one.
#include <algorithm>
#include <memory>
#include <tuple>

#include "content/level/vehicle_model.h"
#include "content/menus/menu_dressing.h"
#include "content/menus/ui_scene_build.h"
#include "engine/render/animation.h"
#include "engine/render/render.h"
#include "game/garage/orbit_camera.h"
#include "game/garage/vehicle_menu_manager.h"

namespace content::menus {

// The room, its lamp, the camera and the cars are all placed relative to this spot, so changing
// the manager's constant moves the whole showroom together.
kv::Vec3 displaySpot() { return VehicleMenuManager::kDisplaySpot; }

namespace {

// Makes a new material on each call, so parts share one only when the caller passes the same
// pointer, as the four wheels of a car do.
std::shared_ptr<kv::Material> material(const std::string& name, kv::Color c) {
  auto m = std::make_shared<kv::Material>();
  m->name = name;
  m->color = c;
  return m;
}

// Position, rotation and scale are local to the parent, so a part made under a car moves with it.
// Only a mesh and a renderer are added here, no collider.
kv::GameObject& shape(kv::Engine& e, kv::GameObject* parent, const std::string& name, kv::PrimitiveType type,
                      kv::Vec3 position, kv::Vec3 scale, std::shared_ptr<kv::Material> m, kv::Quat rotation = {}) {
  auto& go = e.createObject(name, parent);
  go.AddComponent<kv::MeshFilter>().primitive = type;
  go.AddComponent<kv::MeshRenderer>().setMaterial(std::move(m));
  go.transform().setLocalPosition(position);
  go.transform().setLocalRotation(rotation);
  go.transform().setLocalScale(scale);
  return go;
}

// A showroom model of vehicle n, the level scene's model of it without its
// physics; facing +x, the way out of the room.
kv::GameObject& showroomCar(kv::Engine& e, kv::GameObject& room, int n, const level::VehicleLook& look) {
  auto& car = e.createObject("Car" + std::to_string(n), &room);
  // The model's front is its +z side (the brake lights sit at -length/2), and a yaw of 90 turns
  // that to +x. The orbit showroom replaces this rotation afterwards.
  car.transform().setRotation(kv::Quat::euler(0, 90, 0));
  const level::VehicleFrame f = level::vehicleFrame(look);
  const level::VehicleMeshes meshes = level::vehicleMeshes(look);
  auto& body = e.createObject("Body", &car);
  body.AddComponent<kv::MeshFilter>().mesh = meshes.body;
  body.AddComponent<kv::MeshRenderer>().setMaterial(material(look.name + " paint", kv::Color::white()));
  // One material for all four wheels, where each brake light below gets its own.
  auto rims = material(look.name + " wheel", kv::Color::white());
  // Only the first entry names std::tuple; the others take its type from it, which makes the name
  // a const char* and both offsets floats.
  for (auto [name, x, z] : {std::tuple{"WheelFL", -f.wheelX, f.wheelZ}, {"WheelFR", f.wheelX, f.wheelZ},
                            {"WheelRL", -f.wheelX, -f.wheelZ}, {"WheelRR", f.wheelX, -f.wheelZ}}) {
    auto& wheel = e.createObject(name, &car);
    // Raised by its own radius, so the wheel's lowest point lies at the height of the car's origin
    // and the car can be placed by the ground it stands on.
    wheel.transform().setLocalPosition({x, f.wheelRadius, z});
    wheel.transform().setLocalScale({x < 0 ? -1.0f : 1.0f, 1, 1});  // rims face outwards
    wheel.AddComponent<kv::MeshFilter>().mesh = meshes.wheel;
    wheel.AddComponent<kv::MeshRenderer>().setMaterial(rims);
  }
  auto& brakes = e.createObject("BrakeLights", &car);
  // Each light sits 0.3 in from the side of the body. Its centre is 0.015 behind the rear end and
  // it is 0.04 deep, so it reaches from 0.005 inside the body to 0.035 outside and is not hidden
  // by it.
  for (float side : {-1.0f, 1.0f})
    shape(e, &brakes, side < 0 ? "BrakeLightL" : "BrakeLightR", kv::PrimitiveType::Cube,
          {side * (f.width / 2 - 0.3f), meshes.tailY, -f.length / 2 - 0.015f}, {0.34f, 0.12f, 0.04f},
          material(look.name + " brake light", kv::Color{0.55f, 0.04f, 0.04f, 1}));
  level::addLamps(e, car, look, meshes);
  return car;
}

}  // namespace

// Both kinds share the lights, floor, wall and camera; then the drive-out branch returns early and
// the rest serves the orbit showroom. In either case cars holds vehicle n at index n - 1.
// exitPoint is set only for the drive-out and orbit only for the orbit showroom, so readers must
// go by the kind.
GarageRoom buildGarageRoom(kv::Engine& e, ShowroomKind kind, int selectedVehicle,
                           const std::vector<level::VehicleLook>& looks) {
  GarageRoom g;
  const kv::Vec3 spot = displaySpot();
  auto& room = e.createObject("Garage");

  e.renderSettings().ambientLight = kv::Color{0.38f, 0.40f, 0.48f, 1};
  auto& sun = e.createObject("Sun", &room);
  sun.AddComponent<kv::Light>().intensity = 1.1f;
  sun.transform().setRotation(kv::Quat::euler(50, -30, 0));
  auto& lamp = e.createObject("StageLamp", &room);
  auto& light = lamp.AddComponent<kv::Light>();
  light.type = kv::LightType::Point;
  light.range = 14;
  light.color = kv::Color{1.0f, 0.85f, 0.65f, 1};
  lamp.transform().setPosition(spot + kv::Vec3{0, 5, -2});

  // Slightly below the spot, as the cars stand with the bottom of their wheels at the spot's own
  // height.
  const float floorY = spot.y - 0.02f;
  shape(e, &room, "Floor", kv::PrimitiveType::Plane, {spot.x, floorY, spot.z}, {8, 1, 8},
        material("Floor", kv::Color{0.16f, 0.17f, 0.21f, 1}));
  shape(e, &room, "BackWall", kv::PrimitiveType::Cube, {spot.x, spot.y + 5, spot.z + 12}, {80, 12, 0.5f},
        material("Wall", kv::Color{0.11f, 0.13f, 0.19f, 1}));

  auto& cam = e.createObject("GarageCamera", &room);
  auto& camera = cam.AddComponent<kv::Camera>();
  camera.fieldOfView = 45;
  camera.backgroundColor = look::backdrop;

  if (kind == ShowroomKind::DriveOut) {
    shape(e, &room, "Stage", kv::PrimitiveType::Cylinder, {spot.x, floorY - 0.05f, spot.z}, {7, 0.1f, 7},
          material("Stage", kv::Color{0.30f, 0.32f, 0.38f, 1}));
    g.exitPoint = &e.createObject("ExitPoint", &room);
    g.exitPoint->transform().setPosition(spot + kv::Vec3{14, 0, 0});
    for (int n = 1; n <= static_cast<int>(looks.size()); ++n) {
      auto& car = showroomCar(e, room, n, looks[static_cast<std::size_t>(n - 1)]);
      car.transform().setPosition(spot);
      // Starts off, because ShowroomCarEntrance takes an enabled Animator as the order to play and
      // would drive the car in as soon as it became active.
      car.AddComponent<kv::Animator>().setEnabled(false);
      auto& entrance = car.AddComponent<ShowroomCarEntrance>();
      // Cars come in from 14 units on the -x side and the exit point lies 14 units on the +x side,
      // so they cross the stage in the direction they face.
      entrance.entry = spot - kv::Vec3{14, 0, 0};
      entrance.spot = spot;
      entrance.duration = 0.6f;
      car.SetActive(false);  // the showroom shows the selected one
      g.cars.push_back(&car);
    }
    cam.transform().setPosition(spot + kv::Vec3{-3.2f, 3.0f, -11.5f});
    cam.transform().lookAt(spot + kv::Vec3{0, 0.7f, 0});
    return g;
  }

  // Orbit: all five in a row on the floor, the camera circling one of them.
  for (int n = 1; n <= static_cast<int>(looks.size()); ++n) {
    auto& car = showroomCar(e, room, n, looks[static_cast<std::size_t>(n - 1)]);
    // Subtracting 3 centres a row of five on the spot: vehicle 1 stands at -12, vehicle 3 at 0 and
    // vehicle 5 at +12. Another number of vehicles would need another middle.
    const kv::Vec3 at = spot + kv::Vec3{(n - 3) * 6.0f, 0, 0};
    car.transform().setPosition(at);
    // Overrides the yaw of 90 from showroomCar, turning the front partly towards the side the
    // camera starts on.
    car.transform().setRotation(kv::Quat::euler(0, 150, 0));
    shape(e, &room, "Plinth" + std::to_string(n), kv::PrimitiveType::Cylinder, {at.x, floorY - 0.05f, at.z},
          {4.4f, 0.1f, 4.4f}, material("Stage", kv::Color{0.30f, 0.32f, 0.38f, 1}));
    g.cars.push_back(&car);
  }
  // The view while the OrbitCamera is still switched off.
  cam.transform().setPosition(spot + kv::Vec3{0, 2.5f, -7});
  cam.transform().lookAt(spot);
  auto& orbit = cam.AddComponent<OrbitCamera>();
  // Vehicle numbers count from 1, and one outside the row falls back to the first. The list of
  // looks must not be empty, since index 0 is then read.
  const int selected = selectedVehicle >= 1 && selectedVehicle <= static_cast<int>(g.cars.size()) ? selectedVehicle : 1;
  orbit.target = g.cars[static_cast<std::size_t>(selected - 1)];
  // The starting distance has to lie between the minimum and maximum set below.
  orbit.distance = 7;
  orbit.distanceMin = 5;
  orbit.distanceMax = 10;
  orbit.yMinLimit = 5;
  orbit.yMaxLimit = 40;
  orbit.autoRotateOn = true;
  orbit.autoRotateSpeed = 0.25f;
  orbit.setEnabled(false);  // runs while the showroom is up
  g.orbit = &orbit;
  return g;
}

}  // namespace content::menus
