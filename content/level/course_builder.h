#pragma once
// Turns one course description into its objects: surfaces, ramps, the
// checkpoint chain, finish kinds, pickups, switchers, cameras, the lap race
// and the fall volume under it all. The course's root starts inactive.
#include <vector>

#include "content/level/course_data.h"
#include "content/level/level_look.h"
#include "engine/core/engine.h"

class Level;

namespace content::level {

struct CourseKit {
  const LevelLook* look = nullptr;
  const std::vector<VehicleLook>* vehicles = nullptr;
  std::vector<kv::Prefab> playerTemplates;    // by vehicle number − 1
  std::vector<kv::Prefab> opponentTemplates;  // by vehicle number − 1
};

struct BuiltCourse {
  kv::GameObject* root = nullptr;
  Level* level = nullptr;         // nullptr for the free course
  kv::GameObject* start = nullptr;  // the start marker
};

// `withLevel`: the root carries a Level (career and mega-ramp courses).
BuiltCourse buildCourse(kv::Engine& e, kv::GameObject& parent, const Course& course, bool mega, bool withLevel,
                        const CourseKit& kit);

}  // namespace content::level
