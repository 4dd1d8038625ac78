// The showroom's 3D room: a lit stage, the five vehicles and the camera. In
// the drive-out showroom one vehicle stands on the stage and the others wait
// hidden; in the orbit showroom all five stand in a row and the camera circles
// the selected one.
#include <memory>

#include "content/menus/menu_dressing.h"
#include "content/menus/ui_scene_build.h"
#include "engine/render/animation.h"
#include "engine/render/render.h"
#include "game/garage/orbit_camera.h"
#include "game/garage/vehicle_menu_manager.h"

namespace content::menus {

kv::Vec3 displaySpot() { return VehicleMenuManager::kDisplaySpot; }

namespace {

std::shared_ptr<kv::Material> material(const std::string& name, kv::Color c) {
  auto m = std::make_shared<kv::Material>();
  m->name = name;
  m->color = c;
  return m;
}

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

// A showroom model of vehicle n, facing +x (the way out of the room).
kv::GameObject& showroomCar(kv::Engine& e, kv::GameObject& room, int n) {
  static const kv::Color paint[] = {{0.85f, 0.18f, 0.15f, 1}, {0.15f, 0.45f, 0.90f, 1}, {0.95f, 0.72f, 0.12f, 1},
                                    {0.20f, 0.70f, 0.35f, 1}, {0.55f, 0.30f, 0.85f, 1}};
  auto& car = e.createObject("Car" + std::to_string(n), &room);
  car.transform().setRotation(kv::Quat::euler(0, 90, 0));
  auto body = material("CarPaint" + std::to_string(n), paint[n - 1]);
  auto glass = material("Glass", kv::Color{0.12f, 0.16f, 0.22f, 1});
  auto tyre = material("Tyre", kv::Color{0.08f, 0.08f, 0.09f, 1});
  const float longer = 0.15f * static_cast<float>(n - 1);  // later vehicles are a little bigger
  shape(e, &car, "Body", kv::PrimitiveType::Cube, {0, 0.55f, 0}, {1.9f, 0.6f, 4.1f + longer}, body);
  shape(e, &car, "Cabin", kv::PrimitiveType::Cube, {0, 1.05f, -0.35f}, {1.6f, 0.5f, 2.0f}, glass);
  const kv::Quat axle = kv::Quat::euler(0, 0, 90);
  const float z = 1.35f + longer / 2;
  for (auto [name, x, zz] : {std::tuple{"WheelFL", -0.95f, z}, {"WheelFR", 0.95f, z}, {"WheelRL", -0.95f, -z},
                             {"WheelRR", 0.95f, -z}})
    shape(e, &car, name, kv::PrimitiveType::Cylinder, {x, 0.36f, zz}, {0.72f, 0.14f, 0.72f}, tyre, axle);
  return car;
}

}  // namespace

GarageRoom buildGarageRoom(kv::Engine& e, ShowroomKind kind, int selectedVehicle) {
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
    for (int n = 1; n <= 5; ++n) {
      auto& car = showroomCar(e, room, n);
      car.transform().setPosition(spot);
      car.AddComponent<kv::Animator>().setEnabled(false);
      auto& entrance = car.AddComponent<ShowroomCarEntrance>();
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
  for (int n = 1; n <= 5; ++n) {
    auto& car = showroomCar(e, room, n);
    const kv::Vec3 at = spot + kv::Vec3{(n - 3) * 5.0f, 0, 0};
    car.transform().setPosition(at);
    car.transform().setRotation(kv::Quat::euler(0, 150, 0));
    shape(e, &room, "Plinth" + std::to_string(n), kv::PrimitiveType::Cylinder, {at.x, floorY - 0.05f, at.z},
          {4.4f, 0.1f, 4.4f}, material("Stage", kv::Color{0.30f, 0.32f, 0.38f, 1}));
    g.cars.push_back(&car);
  }
  cam.transform().setPosition(spot + kv::Vec3{0, 2.5f, -7});
  cam.transform().lookAt(spot);
  auto& orbit = cam.AddComponent<OrbitCamera>();
  const int selected = selectedVehicle >= 1 && selectedVehicle <= 5 ? selectedVehicle : 1;
  orbit.target = g.cars[static_cast<std::size_t>(selected - 1)];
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
