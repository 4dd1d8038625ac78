/*
 * Fills the ground round a course with a repeatable city of streets, buildings, parks and ponds.
 * The course is first reduced to discs to keep clear of and sight lines to its gates. A grid of
 * plots is then walked, and each plot that passes both tests draws its contents from one seeded
 * random source. Shapes gather in per-neighbourhood chunks, and only after the whole grid is
 * walked do the chunks become scene objects. Collision is built apart from the drawn meshes, as
 * boxes for buildings and one static mesh per chunk for street furniture. No object made here is
 * given a transform, so vertices, instances and boxes all carry course coordinates.
 */
#include "content/level/city_builder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "content/level/mesh_builder.h"
#include "content/level/textures.h"
#include "engine/physics/collider.h"

namespace content::level {

using kv::Color;
using kv::Vec3;

namespace {

// The plot sizes further down follow from these: 56 - 12 leaves a 44 m plot, and a sidewalk on
// both sides leaves 39 m inside it. The fence runs and building lots are worked out from that 39.
constexpr float kPitch = 56;       // one plot and one street
constexpr float kStreet = 12;      // asphalt between sidewalks
constexpr float kSidewalk = 2.5f;
constexpr float kClearance = 16;   // metres kept free round the course
constexpr float kReach = 230;      // how far the city reaches past the course
constexpr int kChunkPlots = 4;     // plots a side merged into one neighbourhood

// A small repeatable random source per city.
struct Dice {
  // Must not be zero: the xorshift below would then return zero for good.
  std::uint32_t s;
  float next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    // Both ends are reachable: the low 24 bits can all be set, which gives exactly 1.
    return static_cast<float>(s & 0xffffffu) / static_cast<float>(0xffffffu);
  }
  float range(float a, float b) { return a + (b - a) * next(); }
  // The min is needed because next() can return 1: pick(6) would otherwise yield 6 instead of at
  // most 5.
  int pick(int n) { return std::min(n - 1, static_cast<int>(next() * static_cast<float>(n))); }
};

std::shared_ptr<kv::Material> material(const std::string& name, Color c, std::shared_ptr<kv::Texture> t = nullptr) {
  auto m = std::make_shared<kv::Material>();
  m->name = name;
  m->color = c;
  m->mainTexture = std::move(t);
  return m;
}

// buildCity picks from this table with a literal 8, so the count there has to change with the
// number of entries.
const Color kFacades[] = {{0.86f, 0.8f, 0.7f, 1},  {0.75f, 0.42f, 0.33f, 1}, {0.62f, 0.66f, 0.72f, 1},
                          {0.9f, 0.88f, 0.84f, 1}, {0.55f, 0.62f, 0.75f, 1}, {0.8f, 0.68f, 0.5f, 1},
                          {0.68f, 0.74f, 0.66f, 1}, {0.5f, 0.5f, 0.54f, 1}};

// One neighbourhood's merged shapes and instanced props.
struct Chunk {
  // The plain builder takes more than roofs: paving, sidewalks, pond rims and rooftop boxes go
  // into it too, since they share one untextured material.
  MeshBuilder facades{"city facades"}, plain{"city roofs"}, streets{"city streets"}, water{"city water"},
      crossings{"city crossings"};
  std::vector<kv::Instance> trees, lamps, fences;
  // What a car meets of the street furniture, as one static mesh.
  MeshBuilder solids{"city props solid"};
};

// Adds a drawn object only, with no collider. The callers check vertexCount() first, so a chunk
// without such shapes gets no object.
kv::GameObject& meshObject(kv::Engine& e, kv::GameObject& parent, const std::string& name, MeshBuilder& b,
                           const std::shared_ptr<kv::Material>& m, int layer, bool shadows = true) {
  auto& go = e.createObject(name, &parent);
  go.layer = layer;
  go.AddComponent<kv::MeshFilter>().mesh = b.finish();
  auto& r = go.AddComponent<kv::MeshRenderer>();
  r.setMaterial(m);
  r.castShadows = shadows;
  return go;
}

// Draws one mesh at many places from a single object. The list is moved into the renderer, so it
// is not to be read afterwards; an empty list makes no object at all.
void instanced(kv::Engine& e, kv::GameObject& parent, const std::string& name, const std::shared_ptr<kv::Mesh>& mesh,
               const std::shared_ptr<kv::Material>& m, std::vector<kv::Instance>& list, bool shadows = true) {
  if (list.empty()) return;
  auto& go = e.createObject(name, &parent);
  go.layer = kv::layers::Props;
  go.AddComponent<kv::MeshFilter>().mesh = mesh;
  auto& r = go.AddComponent<kv::InstancedRenderer>();
  r.material = m;
  r.castShadows = shadows;
  r.set->instances = std::move(list);
  r.set->markChanged();
}

}  // namespace

// Builds the city at most once. Without a look it returns before built_ is set, so a later call
// can still build.
void CitySite::Start() {
  if (built_ || !look) return;
  built_ = true;
  buildCity(engine(), gameObject(), course, *look, seed);
}

// Prepares the two independent tests buildCity relies on: discs_ for distance from the course,
// sights_ for the view of the gates. Heights are dropped, so a raised piece of track keeps the
// ground beneath it free as well.
CourseClearance::CourseClearance(const Course& c) {
  // Everything the course is made of, as discs on the ground plane.
  auto rect = [this](Vec3 centre, float width, float length, float heading) {
    // Heading 0 runs along +z and 90 along +x; width lies across that direction.
    const float a = heading * kv::kDeg2Rad;
    const Vec3 along{std::sin(a), 0, std::cos(a)};
    const float r = std::max(width, 1.0f) / 2;
    // Discs stand at most r apart, or 1 m for narrow pieces. A 10 by 20 m block has r = 5 and n =
    // 4, so five discs are set at -10, -5, 0, 5 and 10 m from its centre.
    const int n = std::max(1, static_cast<int>(std::ceil(length / std::max(r, 1.0f))));
    for (int i = 0; i <= n; ++i) {
      const Vec3 p = centre + along * (length * (static_cast<float>(i) / n - 0.5f));
      // The factor is just over the square root of 2. It is tightest for a 1 m wide strip: discs 1
      // m apart must reach a point 0.5 m along and 0.5 m across, 0.707 m away, and 0.5 * 1.42
      // gives 0.71.
      discs_.push_back({p.x, p.z, r * 1.42f});  // round the rectangle's corners in
    }
  };
  for (const Block& b : c.blocks) rect(b.pos, b.size.x, b.size.z, b.heading);
  for (const Ramp& r : c.ramps) {
    // A ramp's pos is taken as the end it starts from, unlike a block's, so its centre lies half
    // its length further along the heading.
    const float a = r.heading * kv::kDeg2Rad;
    rect(r.pos + Vec3{std::sin(a), 0, std::cos(a)} * (r.length / 2), r.width, r.length, r.heading);
  }
  for (const Checkpoint& p : c.checkpoints) discs_.push_back({p.pos.x, p.pos.z, p.width});
  for (const RoutePoint& p : c.route) discs_.push_back({p.pos.x, p.pos.z, 8});
  discs_.push_back({c.start.pos.x, c.start.pos.z, 10});

  // Lines of sight: from points along the racing line to the gate ahead.
  std::vector<Vec3> line{c.start.pos};
  // The start is point 0, so route point n has index n + 1 in the line.
  for (const RoutePoint& p : c.route) line.push_back(p.pos);
  std::vector<Vec3> gates;
  for (const Checkpoint& p : c.checkpoints) gates.push_back(p.pos);
  // Gates have to be listed in the order they are driven, because the search below never moves
  // back along the line.
  for (const Volume& v : c.finishVolumes) gates.push_back(v.pos);
  if (c.lapRace) {
    for (const Volume& v : c.lapRace->sectors) gates.push_back(v.pos);
    gates.push_back(c.lapRace->line.pos);
  }
  auto flat = [](Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); };
  std::vector<std::size_t> gateAt;  // the line's point nearest each gate, never going back
  std::size_t from = 0;
  for (const Vec3& g : gates) {
    // Starting from the previous gate's point keeps a course that crosses itself in order: if the
    // last gate matched point 7, a gate lying beside both point 2 and point 9 is matched to 9. On
    // a tie the earlier point wins.
    std::size_t best = from;
    for (std::size_t i = from; i < line.size(); ++i)
      if (flat(line[i], g) < flat(line[best], g)) best = i;
    gateAt.push_back(best);
    from = best;
  }
  constexpr float kStep = 6, kFarthest = 320;
  std::size_t next = 0;
  // Each stretch from point i to i + 1 looks at the first gate not yet reached. With gates at
  // points 3 and 6, stretches 0 to 2 look at the first gate and stretches 3 to 5 at the second;
  // past the last gate no sight lines are added.
  for (std::size_t i = 0; i + 1 < line.size() && next < gates.size(); ++i) {
    while (next < gates.size() && gateAt[next] <= i) ++next;
    if (next == gates.size()) break;
    const float len = flat(line[i], line[i + 1]);
    // A 20 m stretch gets ceil(20 / 6) = 4 samples, at 0, 5, 10 and 15 m. Its end is left out
    // because the next stretch begins there.
    const int steps = std::max(1, static_cast<int>(std::ceil(len / kStep)));
    for (int k = 0; k < steps; ++k) {
      const Vec3 p = line[i] + (line[i + 1] - line[i]) * (static_cast<float>(k) / steps);
      const Vec3 g = gates[next];
      // Skips only this sample: a later one on the same stretch may be close enough.
      if (flat(p, g) > kFarthest) continue;
      sights_.push_back({p.x, p.z, g.x, g.z});
    }
  }
  // The start disc is always present, so these extreme values are always replaced and the grid
  // size computed from them stays finite.
  minX = minZ = 1e30f;
  maxX = maxZ = -1e30f;
  for (const Disc& d : discs_) {
    minX = std::min(minX, d.x - d.r), maxX = std::max(maxX, d.x + d.r);
    minZ = std::min(minZ, d.z - d.r), maxZ = std::max(maxZ, d.z + d.r);
  }
}

// Tests a plot, widened by the margin, against every sight line. A line is blocked when an end
// lies inside the plot or when it crosses one of the four edges; the end test is what catches a
// line lying wholly inside, which crosses no edge.
bool CourseClearance::clearOfSight(float x0, float z0, float x1, float z1) const {
  constexpr float kMargin = 4;  // metres either side of a line of sight
  x0 -= kMargin, z0 -= kMargin, x1 += kMargin, z1 += kMargin;
  auto inside = [&](float x, float z) { return x >= x0 && x <= x1 && z >= z0 && z <= z1; };
  // Whether segment p-q crosses the segment a-b (proper or touching).
  auto crosses = [](float px, float pz, float qx, float qz, float ax, float az, float bx, float bz) {
    auto side = [](float ox, float oz, float ux, float uz, float vx, float vz) {
      // Twice the signed area of the triangle o, u, v: its sign tells on which side of the line
      // o-u the point v lies, and zero means on the line.
      return (ux - ox) * (vz - oz) - (uz - oz) * (vx - ox);
    };
    const float d1 = side(px, pz, qx, qz, ax, az), d2 = side(px, pz, qx, qz, bx, bz);
    const float d3 = side(ax, az, bx, bz, px, pz), d4 = side(ax, az, bx, bz, qx, qz);
    // Segments cross when each one's ends lie on opposite sides of the other. Zero counts for both
    // sides, so merely touching an edge blocks the plot too.
    return ((d1 <= 0 && d2 >= 0) || (d1 >= 0 && d2 <= 0)) && ((d3 <= 0 && d4 >= 0) || (d3 >= 0 && d4 <= 0));
  };
  for (const Sight& s : sights_) {
    if (inside(s.ax, s.az) || inside(s.bx, s.bz)) return false;
    if (crosses(s.ax, s.az, s.bx, s.bz, x0, z0, x1, z0) || crosses(s.ax, s.az, s.bx, s.bz, x1, z0, x1, z1) ||
        crosses(s.ax, s.az, s.bx, s.bz, x1, z1, x0, z1) || crosses(s.ax, s.az, s.bx, s.bz, x0, z1, x0, z0))
      return false;
  }
  return true;
}

bool CourseClearance::clear(float x, float z, float clearance) const { return clearRect(x, z, x, z, clearance); }

// Expects x0 <= x1 and z0 <= z1; equal values make a line or a point, which the street tests and
// clear() use.
bool CourseClearance::clearRect(float x0, float z0, float x1, float z1, float clearance) const {
  for (const Disc& d : discs_) {
    // The gap from the disc's centre to the rectangle on each axis, 0 where the centre lies within
    // its span. For x from 0 to 44, a disc at x = -30 with r = 10 and clearance 16 is 30 m off
    // against a reach of 26, so it is clear; at x = -20 it is not.
    const float dx = std::max({x0 - d.x, 0.0f, d.x - x1}), dz = std::max({z0 - d.z, 0.0f, d.z - z1});
    const float reach = d.r + clearance;
    if (dx * dx + dz * dz < reach * reach) return false;
  }
  return true;
}

CityLook makeCityLook() {
  CityLook l;
  l.facade = material("facade", Color::white(), facadeTexture("windows"));
  l.plain = material("city plain", Color::white());
  l.street = material("street", Color::white(), roadTexture("street"));
  l.water = material("water", {0.75f, 0.85f, 0.95f, 1}, waterTexture("water"));
  l.crossing = material("crossing", Color::white(), stripeDecalTexture("zebra"));
  l.crossing->decal = true;
  l.props = material("city props", Color::white());

  // The props are modelled standing on y = 0 round the origin, so an instance's position is the
  // spot where it stands. buildCity repeats some of these sizes for the collision boxes, and the
  // two must be changed together.
  MeshBuilder tree("tree");
  tree.cylinder({0, 1.2f, 0}, 0.22f, 1.2f, {0.42f, 0.3f, 0.2f, 1}, {}, 5, false);
  tree.cone({0, 1.6f, 0}, 2.1f, 3.6f, {0.22f, 0.45f, 0.2f, 1}, 7);
  tree.cone({0, 3.6f, 0}, 1.4f, 3.2f, {0.28f, 0.55f, 0.24f, 1}, 7);
  l.tree = tree.finish();
  MeshBuilder post("lamp post");
  post.cylinder({0, 3, 0}, 0.09f, 3, {0.25f, 0.27f, 0.3f, 1}, {}, 4, false);
  post.box({0.5f, 6, 0}, {1.1f, 0.1f, 0.12f}, {0.25f, 0.27f, 0.3f, 1}, {}, 0, false);
  post.box({1.0f, 5.9f, 0}, {0.4f, 0.12f, 0.26f}, {1, 0.95f, 0.8f, 1}, {}, 0, false);  // the lamp
  l.lampPost = post.finish();
  MeshBuilder fence("fence");
  // One 8 m length of white rail.
  fence.box({0, 0.75f, 0}, {8, 0.5f, 0.06f}, {0.9f, 0.9f, 0.88f, 1}, {}, 0, false);
  l.fence = fence.finish();
  return l;
}

// Works in two passes: the grid walk fills the chunks and the stats, then the last loop turns the
// chunks into objects. The order in which plots are visited and dice are drawn decides the layout,
// so an added or removed draw changes everything that comes after it for a given seed.
CityStats buildCity(kv::Engine& e, kv::GameObject& parent, const Course& course, const CityLook& look, std::uint32_t seed) {
  CityStats stats;
  CourseClearance keep(course);
  if (kv::GameObject* scenery = parent.find("Scenery"))
    for (kv::GameObject* thing : scenery->children()) {
      const Vec3 p = thing->transform().position();
      // Has to happen before the walk, which asks keep about every plot. Each direct child of the
      // scenery gets the same 24 m, whatever its size.
      keep.keepOut(p.x, p.z, 24);
    }
  // The multiplication spreads neighbouring seeds apart, and the added constant keeps seed 0 from
  // starting the dice at zero.
  Dice dice{seed * 2654435761u + 12345u};
  auto& city = e.createObject("City", &parent);
  auto& walls = e.createObject("CityWalls", &city);
  walls.layer = kv::layers::Default;
  // What a car meets of the street furniture: lamp posts and tree trunks as
  // slim boxes, a park's fence as one rail along each side.
  auto solid = [](Chunk& ch, Vec3 centre, Vec3 size) { ch.solids.box(centre, size, Color::white()); };
  // Adds a drawn tree together with its trunk's collision box, so the two cannot get out of step.
  // The box's 0.44 and 2.4 are twice the trunk's 0.22 and 1.2 in makeCityLook; at scale 1.3 it is
  // about 0.57 m wide and 3.1 m high. The crown has no collision.
  auto tree = [&](Chunk& ch, const kv::Instance& t) {
    ch.trees.push_back(t);
    // The trunk.
    solid(ch, t.position + Vec3{0, 1.2f * t.scale.y, 0}, Vec3{0.44f * t.scale.x, 2.4f * t.scale.y, 0.44f * t.scale.z});
    ++stats.trees;
  };

  // The grid, aligned to the course's footprint.
  const float x0 = std::floor((keep.minX - kReach) / kPitch) * kPitch, z0 = std::floor((keep.minZ - kReach) / kPitch) * kPitch;
  // The origin is rounded down to a multiple of 56 and the count rounded up, so the reach is fully
  // covered. For a footprint from -100 to 100, x0 is -336 and nx is ceil(666 / 56) = 12.
  const int nx = static_cast<int>(std::ceil((keep.maxX + kReach - x0) / kPitch));
  const int nz = static_cast<int>(std::ceil((keep.maxZ + kReach - z0) / kPitch));
  std::map<std::pair<int, int>, Chunk> chunks;
  const float plot = kPitch - kStreet;  // sidewalks included

  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < nz; ++j) {
      // Integer division puts plots 0 to 3 into chunk 0, 4 to 7 into chunk 1 and so on, about 224
      // m a side. The lookup creates the chunk even if all of its plots turn out to be skipped.
      Chunk& ch = chunks[{i / kChunkPlots, j / kChunkPlots}];
      // Plot (i, j) spans [px0, px1] × [pz0, pz1]; its streets run along its
      // low-x and low-z sides.
      const float px0 = x0 + i * kPitch + kStreet / 2, pz0 = z0 + j * kPitch + kStreet / 2;
      const float px1 = px0 + plot, pz1 = pz0 + plot;
      // This is also the plot's grid corner: the first 6 m of every 56 m cell are half a street,
      // then come 44 m of plot and half of the next street.
      const float sx = px0 - kStreet / 2, sz = pz0 - kStreet / 2;  // the crossing's centre
      // Streets: only where the course is not.
      const bool streetX = keep.clearRect(sx - kStreet / 2, sz, px1 + kStreet / 2, sz, kStreet / 2 + 2);
      // The street is tested as its centre line, so the clearance is half its width plus 2 m, 8 m
      // in all. That is less than a plot needs, and a street may therefore run beside a plot that
      // stays empty.
      const bool streetZ = keep.clearRect(sx, sz - kStreet / 2, sx, pz1 + kStreet / 2, kStreet / 2 + 2);
      if (streetX) {
        ch.streets.face({sx - kStreet / 2, 0.02f, sz - kStreet / 2}, {sx - kStreet / 2, 0.02f, sz + kStreet / 2},
                        {px1 + kStreet / 2, 0.02f, sz + kStreet / 2}, {px1 + kStreet / 2, 0.02f, sz - kStreet / 2},
                        Color::white(), {1, kPitch / kStreet});
      }
      if (streetZ) {
        // One millimetre above the other direction's streets, so the two surfaces do not flicker
        // where they overlap at a junction; the zebra crossings lie higher still.
        ch.streets.face({sx + kStreet / 2, 0.021f, sz - kStreet / 2}, {sx - kStreet / 2, 0.021f, sz - kStreet / 2},
                        {sx - kStreet / 2, 0.021f, pz1 + kStreet / 2}, {sx + kStreet / 2, 0.021f, pz1 + kStreet / 2},
                        Color::white(), {1, kPitch / kStreet});
      }
      if (streetX && streetZ) {
        // Zebra crossings on two arms of the junction.
        ch.crossings.face({sx + kStreet / 2 + 0.5f, 0.03f, sz - kStreet / 2}, {sx + kStreet / 2 + 0.5f, 0.03f, sz + kStreet / 2},
                          {sx + kStreet / 2 + 3.5f, 0.03f, sz + kStreet / 2}, {sx + kStreet / 2 + 3.5f, 0.03f, sz - kStreet / 2},
                          Color::white(), {1, 4});
        ch.crossings.face({sx + kStreet / 2, 0.03f, sz + kStreet / 2 + 0.5f}, {sx - kStreet / 2, 0.03f, sz + kStreet / 2 + 0.5f},
                          {sx - kStreet / 2, 0.03f, sz + kStreet / 2 + 3.5f}, {sx + kStreet / 2, 0.03f, sz + kStreet / 2 + 3.5f},
                          Color::white(), {1, 4});
      }
      // A plot dropped here or by the sight test draws no dice, so moving the course also changes
      // what stands on the plots visited later.
      if (!keep.clearRect(px0, pz0, px1, pz1, kClearance)) continue;
      if (!keep.clearOfSight(px0, pz0, px1, pz1)) {
        // Across a driver's view of the gate ahead: paved, nothing standing.
        ch.plain.box({(px0 + px1) / 2, 0.08f, (pz0 + pz1) / 2}, {plot, 0.16f, plot}, {0.7f, 0.7f, 0.68f, 1}, {}, 0, false);
        ++stats.openPlots;
        continue;
      }

      // Sidewalks round the plot (a paved plot under buildings), lamp posts
      // along the streets.
      const Color kerb{0.7f, 0.7f, 0.68f, 1};
      // One draw decides the plot's use: below 0.1 a pond, below 0.3 a park, otherwise buildings.
      const float kind = dice.next();
      if (kind >= 0.3f) {
        ch.plain.box({(px0 + px1) / 2, 0.08f, (pz0 + pz1) / 2}, {plot, 0.16f, plot}, kerb, {}, 0, false);
      } else {
        // Ponds and parks get a ring instead of a full slab, whose top at 0.16 m would cover the
        // water at 0.05 m. The two side strips are shortened by both sidewalks so that they do not
        // overlap the others at the corners.
        ch.plain.box({(px0 + px1) / 2, 0.08f, pz0 + kSidewalk / 2}, {plot, 0.16f, kSidewalk}, kerb, {}, 0, false);
        ch.plain.box({(px0 + px1) / 2, 0.08f, pz1 - kSidewalk / 2}, {plot, 0.16f, kSidewalk}, kerb, {}, 0, false);
        ch.plain.box({px0 + kSidewalk / 2, 0.08f, (pz0 + pz1) / 2}, {kSidewalk, 0.16f, plot - 2 * kSidewalk}, kerb, {}, 0, false);
        ch.plain.box({px1 - kSidewalk / 2, 0.08f, (pz0 + pz1) / 2}, {kSidewalk, 0.16f, plot - 2 * kSidewalk}, kerb, {}, 0, false);
      }
      if ((i + j) % 2) ch.lamps.push_back({{px0 + plot * 0.5f, 0.16f, pz0 + 0.6f}, kv::Quat::euler(0, 90, 0), {1, 1, 1}, Color::white()});
      else ch.lamps.push_back({{px0 + 0.6f, 0.16f, pz0 + plot * 0.5f}, {}, {1, 1, 1}, Color::white()});
      // Relies on the lamp having just been pushed, whichever branch did it.
      solid(ch, ch.lamps.back().position + Vec3{0, 3, 0}, {0.3f, 6, 0.3f});  // the post; its arm is out of reach
      ++stats.lamps;
      const float ix0 = px0 + kSidewalk, iz0 = pz0 + kSidewalk, ix1 = px1 - kSidewalk, iz1 = pz1 - kSidewalk;
      const float inner = ix1 - ix0;
      // Taller towards the middle of the city's far side, lower near the course.
      const float away = std::min({std::fabs((px0 + px1) / 2 - (keep.minX + keep.maxX) / 2) / 200.0f, 1.5f});
      if (kind < 0.1f) {
        // A pond with a stone rim and trees on its banks.
        const float m = 3;
        ch.water.face({ix0 + m, 0.05f, iz0 + m}, {ix0 + m, 0.05f, iz1 - m}, {ix1 - m, 0.05f, iz1 - m}, {ix1 - m, 0.05f, iz0 + m},
                      Color::white(), {inner / 12, inner / 12});
        const Color stone{0.6f, 0.58f, 0.54f, 1};
        ch.plain.box({(ix0 + ix1) / 2, 0.15f, iz0 + m}, {inner - 2 * m + 0.6f, 0.3f, 0.6f}, stone, {}, 0, false);
        ch.plain.box({(ix0 + ix1) / 2, 0.15f, iz1 - m}, {inner - 2 * m + 0.6f, 0.3f, 0.6f}, stone, {}, 0, false);
        ch.plain.box({ix0 + m, 0.15f, (iz0 + iz1) / 2}, {0.6f, 0.3f, inner - 2 * m}, stone, {}, 0, false);
        ch.plain.box({ix1 - m, 0.15f, (iz0 + iz1) / 2}, {0.6f, 0.3f, inner - 2 * m}, stone, {}, 0, false);
        for (int k = 0; k < 4; ++k) {
          const float s = dice.range(0.8f, 1.3f);
          // k < 2 picks the low-x bank and k % 2 the end along z, so one tree stands near each
          // corner, between the sidewalk and the rim.
          tree(ch, {{k < 2 ? ix0 + 1.2f : ix1 - 1.2f, 0, k % 2 ? iz0 + 4 : iz1 - 4},
                    kv::Quat::euler(0, dice.range(0, 360), 0), {s, s, s}, Color::white()});
        }
        ++stats.ponds;
      } else if (kind < 0.3f) {
        // A park behind a fence.
        float run = 0;  // metres of fence along a side
        // Each panel is 8 m long and placed by its middle, hence the start at 4. With 39 m inside,
        // t takes 4, 12, 20 and 28, so run ends at 32 and the last 7 m of each side stay open.
        for (float t = 4; t + 4 <= inner; t += 8, run += 8) {
          ch.fences.push_back({{ix0 + t, 0, iz0 + 0.3f}, {}, {1, 1, 1}, Color::white()});
          ch.fences.push_back({{ix0 + t, 0, iz1 - 0.3f}, {}, {1, 1, 1}, Color::white()});
          ch.fences.push_back({{ix0 + 0.3f, 0, iz0 + t}, kv::Quat::euler(0, 90, 0), {1, 1, 1}, Color::white()});
          ch.fences.push_back({{ix1 - 0.3f, 0, iz0 + t}, kv::Quat::euler(0, 90, 0), {1, 1, 1}, Color::white()});
        }
        if (run > 0) {
          // From the ground to the rail's top, thicker than the rail so a fast car cannot slip through.
          const float mid = ix0 + run / 2;
          // The boxes span exactly the run of panels, so the open stretch at the end of a side can
          // be driven through.
          solid(ch, {mid, 0.5f, iz0 + 0.3f}, {run, 1, 0.3f});
          solid(ch, {mid, 0.5f, iz1 - 0.3f}, {run, 1, 0.3f});
          solid(ch, {ix0 + 0.3f, 0.5f, iz0 + run / 2}, {0.3f, 1, run});
          solid(ch, {ix1 - 0.3f, 0.5f, iz0 + run / 2}, {0.3f, 1, run});
        }
        // Between 6 and 11 trees, at least 3 m inside the fence's side of the plot and with no
        // spacing kept between them.
        const int n = 6 + dice.pick(6);
        for (int k = 0; k < n; ++k) {
          const float s = dice.range(0.7f, 1.5f);
          const float tint = dice.range(0.85f, 1.1f);
          tree(ch, {{dice.range(ix0 + 3, ix1 - 3), 0, dice.range(iz0 + 3, iz1 - 3)},
                    kv::Quat::euler(0, dice.range(0, 360), 0), {s, s * dice.range(0.85f, 1.2f), s},
                    Color{tint, tint, tint, 1}});
        }
        ++stats.parks;
      } else {
        // One, two or four buildings, each with a roof slab and a box on top.
        const int split = kind < 0.55f ? 1 : kind < 0.8f ? 2 : 4;
        // Two buildings stand side by side along x, four in a 2 by 2 grid. With 39 m inside, the
        // lots are 39 by 39, 18 by 39 or 18 by 18 m.
        const int cols = split == 4 ? 2 : split, rows = split == 4 ? 2 : 1;
        const float gap = 3;
        const float lotW = (inner - gap * (cols - 1)) / cols, lotD = (inner - gap * (rows - 1)) / rows;
        for (int a = 0; a < cols; ++a)
          for (int b = 0; b < rows; ++b) {
            // A building fills 80 to 100 % of its lot and is centred in it, so neighbours keep at
            // least the 3 m gap.
            const float w = lotW * dice.range(0.8f, 1.0f), d = lotD * dice.range(0.8f, 1.0f);
            // The away factor grows with distance in x from the course's middle and stops at 1.5,
            // reached 300 m out. The tallest possible single building is 26 * 2.5 * 1.3 = 84.5 m.
            const float h = dice.range(9, 26) * (1 + away) * (split == 1 ? 1.3f : 1.0f);
            const float cx = ix0 + a * (lotW + gap) + lotW / 2, cz = iz0 + b * (lotD + gap) + lotD / 2;
            const Color wall = kFacades[dice.pick(8)];
            // Whole windows: the facade's picture is one 3.5 m storey a tile.
            ch.facades.box({cx, h / 2, cz}, {w, h, d}, wall, {}, 1 / 3.5f, false);
            const Color roof{0.32f, 0.32f, 0.34f, 1};
            ch.plain.box({cx, h + 0.15f, cz}, {w + 0.4f, 0.3f, d + 0.4f}, roof, {}, 0, false);
            // Sits on the 0.3 m roof slab: its base is at h + 0.3. Shifted by at most a quarter of
            // the width and an eighth wide to either side, it stays within the walls.
            ch.plain.box({cx + dice.range(-w, w) * 0.25f, h + 0.9f, cz + dice.range(-d, d) * 0.25f},
                         {w * 0.25f, 1.2f, d * 0.2f}, Color{0.55f, 0.56f, 0.58f, 1}, {}, 0, false);
            // The drawn facades carry no collider, so this box is what stops a car. It must keep
            // the same centre and size as the facade box above.
            auto& wallBox = walls.AddComponent<kv::BoxCollider>();
            wallBox.center = {cx, h / 2, cz};
            wallBox.size = {w, h, d};
            ++stats.buildings;
          }
      }
      // Street trees on the plot's corners.
      if (dice.next() < 0.6f)
        tree(ch, {{px1 - 1.2f, 0.16f, pz0 + 1.2f}, kv::Quat::euler(0, dice.range(0, 360), 0), {0.8f, 0.8f, 0.8f},
                  Color::white()});
    }

  // The map is sorted by key, so the objects are created in the same order on every run. Each
  // finish() or move below uses up the chunk's contents, which are not needed again.
  for (auto& [key, ch] : chunks) {
    auto& hood = e.createObject("Block_" + std::to_string(key.first) + "_" + std::to_string(key.second), &city);
    if (ch.facades.vertexCount()) meshObject(e, hood, "Buildings", ch.facades, look.facade, kv::layers::Default);
    if (ch.plain.vertexCount()) meshObject(e, hood, "Roofs", ch.plain, look.plain, kv::layers::Default);
    if (ch.streets.vertexCount()) meshObject(e, hood, "Streets", ch.streets, look.street, kv::layers::Ground, false);
    if (ch.crossings.vertexCount()) meshObject(e, hood, "Crossings", ch.crossings, look.crossing, kv::layers::Ground, false);
    if (ch.water.vertexCount()) meshObject(e, hood, "Water", ch.water, look.water, kv::layers::Ground, false);
    instanced(e, hood, "Trees", look.tree, look.props, ch.trees);
    instanced(e, hood, "LampPosts", look.lampPost, look.props, ch.lamps);
    instanced(e, hood, "Fences", look.fence, look.props, ch.fences);
    if (ch.solids.vertexCount()) {
      auto& solids = e.createObject("PropSolids", &hood);
      solids.layer = kv::layers::Props;
      solids.AddComponent<kv::MeshCollider>().sharedMesh = ch.solids.finish();
    }
  }
  return stats;
}

}  // namespace content::level
