#pragma once
// The city round a course: a grid of streets with sidewalks, lamp posts and
// zebra crossings, blocks of buildings of varied heights and colours with
// windows, parks with trees behind fences, and ponds. Nothing is placed
// within reach of the course (its blocks, ramps, checkpoints and racing
// line), nor across a driver's view from the line to the gate ahead (such a
// plot is left paved and open), so the course plays as before and its next
// gate is in plain view; buildings, lamp posts, tree trunks and fences get
// colliders so a car that leaves the course meets them where it sees them.
// Shapes of a
// neighbourhood are merged into one mesh per material, repeated props are
// instanced.
#include <cstdint>
#include <memory>

#include "content/level/course_data.h"
#include "engine/core/engine.h"
#include "engine/render/render.h"

namespace content::level {

struct CityLook {
  std::shared_ptr<kv::Material> facade;    // window grid, tinted per building by vertex colour
  std::shared_ptr<kv::Material> plain;     // roofs, sidewalks, rims: vertex colour only
  std::shared_ptr<kv::Material> street;
  std::shared_ptr<kv::Material> water;
  std::shared_ptr<kv::Material> crossing;  // zebra stripes, a decal
  std::shared_ptr<kv::Material> props;     // trees, lamps, fences: vertex colour
  std::shared_ptr<kv::Mesh> tree, lampPost, fence;
};

CityLook makeCityLook();

struct CityStats {
  int buildings = 0, parks = 0, ponds = 0, trees = 0, lamps = 0;
  int openPlots = 0;  // kept clear for a line of sight to a gate
};

// Builds under `parent` (the course's root); `seed` varies the city per
// course. The course's own scenery (the objects under its "Scenery": a pond,
// a stand, a balloon's path) keeps its ground too.
CityStats buildCity(kv::Engine& e, kv::GameObject& parent, const Course& course, const CityLook& look, std::uint32_t seed);

// Builds its course's city the first time the course starts, so a scene of
// many courses pays only for the one played.
class CitySite : public kv::Component {
 public:
  Course course;
  std::shared_ptr<const CityLook> look;
  std::uint32_t seed = 1;

  void Start() override;
  bool built() const { return built_; }

 private:
  bool built_ = false;
};

// Whether a point on the ground is at least `clearance` metres from
// everything the course is made of (its footprint on the ground plane).
class CourseClearance {
 public:
  explicit CourseClearance(const Course& course);
  bool clear(float x, float z, float clearance) const;
  // The rectangle [x0, x1] × [z0, z1] is clear by `clearance`.
  bool clearRect(float x0, float z0, float x1, float z1, float clearance) const;
  // Also keeps a disc of `radius` round (x, z) free.
  void keepOut(float x, float z, float radius) { discs_.push_back({x, z, radius}); }
  // Nothing taller than a kerb in the rectangle crosses a line of sight from
  // the racing line to the gate a driver makes for there (every few metres
  // along the line, to its next checkpoint, finish or lap gate).
  bool clearOfSight(float x0, float z0, float x1, float z1) const;
  std::size_t sightLines() const { return sights_.size(); }
  float minX = 0, maxX = 0, minZ = 0, maxZ = 0;  // the footprint's bounds

 private:
  struct Disc {
    float x, z, r;
  };
  std::vector<Disc> discs_;
  struct Sight {
    float ax, az, bx, bz;
  };
  std::vector<Sight> sights_;
};

}  // namespace content::level
