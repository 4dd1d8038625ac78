#pragma once
// What tells a course from the city's streets round it: striped kerbs in the
// course's colours along both edges of its roads, and chevron boards posted
// on the outside of its turns, pointing the way round.
#include <vector>

#include "content/level/course_data.h"
#include "content/level/level_look.h"
#include "engine/core/engine.h"
#include "engine/render/render.h"

namespace content::level {

// A board on the outside of a bend of the racing line.
struct TurnSign {
  kv::Vec3 foot;     // on the ground or deck it stands on
  float heading = 0; // the way a driver comes at it (the board faces them)
  int turn = 1;      // +1 the line bends right, -1 left
};

// Where the racing line bends by at least `minDegrees` at one of its points,
// with ground or a deck at the road's height beside it to stand on.
std::vector<TurnSign> turnSigns(const Course& course, float minDegrees = 12);

// Builds "CourseEdges" under the course's root: one mesh of kerbs, one of
// boards, and a collider for each board.
void buildCourseEdges(kv::Engine& e, kv::GameObject& root, const Course& course, const LevelLook& look);

}  // namespace content::level
