#pragma once
// The level scene's effects, built beside the rest of the scene:
//   Skidmarks                       the skidmark manager and its mesh
//   DrivingCamera/GuideArrow        the arrow to the next checkpoint, in view
//   HUD/DriveHint                   a hint that pops up when play starts
//   PauseMenu, ReviveMenu           their dialog boxes pop in
//   Weather, RainFall, Sunshine     on the levels content/data/levels/weather.json names
//   <course>/Scenery                birds, a pond with a water mill, a balloon,
//                                   a spectator stand (and the brake-zone boxes)
//   ScreenShotTaker                 the developer keys F6, F7, F8
// and, on every vehicle template, the marking wheels, the brake lights and
// the driver's lean.
#include <string>
#include <vector>

#include "content/level/course_builder.h"
#include "content/level/course_data.h"
#include "content/level/level_look.h"
#include "engine/core/engine.h"
#include "vehicle/car_camera.h"
#include "vehicle/vehicle_prefab.h"

namespace content::level {

// A level that has weather: which course, and whether the designer wants rain.
struct WeatherEntry {
  std::string mode;  // "free", "career" or "mega"
  int level = 0;     // 1-based; unused for "free"
  bool rain = false;
};

// Reads content/data/levels/weather.json: {"weather": [{"mode": "career",
// "level": 3, "rain": true}, ...]}. Throws CourseDataError naming the file
// and the entry.
std::vector<WeatherEntry> parseWeather(const std::string& text, const std::string& file);
std::vector<WeatherEntry> loadWeather(const std::string& dir);

// The marking wheels, brake lights and driver of a vehicle template.
void addVehicleEffects(kv::GameObject& vehicleRoot, vehicle::VehicleRole role);

// The course's own scenery, under its root (it shows with the course).
void dressCourse(kv::Engine& e, const BuiltCourse& built, const Course& course, bool mega, const LevelLook& look);

struct SceneEffectsKit {
  const LevelLook* look = nullptr;
  vehicle::CarCamera* rig = nullptr;
  kv::GameObject* hud = nullptr;
  kv::GameObject* loadingCover = nullptr;
  std::vector<kv::GameObject*> dialogs;  // pause and revive: their boxes pop in
  std::vector<WeatherEntry> weather;
};

// The scene-wide effects; the weather only when the level being built has an entry.
void buildSceneEffects(kv::Engine& e, const SceneEffectsKit& kit);

}  // namespace content::level
