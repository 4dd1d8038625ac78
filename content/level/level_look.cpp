/*
 * Makes the materials, textures and meshes that the level scene is drawn with. makeLevelLook fills
 * one LevelLook, which the scene builder hands to the world, course and HUD builders, passing some
 * of its materials and textures on to the level controller. LevelLook::of then turns a look name
 * into one of those materials. The mesh functions share no state with it: each call returns a new
 * mesh, and they differ in whether the size sits in the vertices or is left to the object's scale.
 */
#include "content/level/level_look.h"

#include "content/level/textures.h"

namespace content::level {
namespace {

std::shared_ptr<kv::Material> material(const std::string& name, kv::Color c, std::shared_ptr<kv::Texture> t = nullptr,
                                       float emission = 0) {
  auto m = std::make_shared<kv::Material>();
  m->name = name;
  m->color = c;
  m->mainTexture = std::move(t);
  m->emission = emission;
  return m;
}

}  // namespace

LevelLook makeLevelLook() {
  LevelLook l;
  // Kept in its own field as well as in the base material, because that material gets other
  // textures in mega-ramp levels and this pointer is what brings the grass back.
  l.levelBase = grassTexture("grass", {0.34f, 0.56f, 0.25f, 1});
  l.base = material("base", kv::Color::white(), l.levelBase);
  l.road = material("road", kv::Color::white(), roadTexture("asphalt"));
  l.ramp = material("ramp", kv::Color::white(), stripeTexture("ramp stripes", {0.95f, 0.75f, 0.1f, 1}, {0.15f, 0.15f, 0.15f, 1}));
  const kv::Color rampPairs[][2] = {{{0.85f, 0.2f, 0.2f, 1}, {0.95f, 0.95f, 0.95f, 1}},
                                    {{0.15f, 0.45f, 0.9f, 1}, {0.95f, 0.95f, 0.95f, 1}},
                                    {{0.2f, 0.75f, 0.35f, 1}, {0.1f, 0.1f, 0.1f, 1}}};
  const kv::Color basePairs[][3] = {{{0.55f, 0.55f, 0.58f, 1}, {0.5f, 0.5f, 0.53f, 1}, {0.4f, 0.4f, 0.42f, 1}},
                                    {{0.62f, 0.56f, 0.45f, 1}, {0.58f, 0.52f, 0.41f, 1}, {0.47f, 0.42f, 0.33f, 1}},
                                    {{0.3f, 0.33f, 0.38f, 1}, {0.27f, 0.3f, 0.35f, 1}, {0.2f, 0.22f, 0.26f, 1}}};
  // One pass fills both lists, so ramp and base textures stay paired by position: index 0 holds
  // "mega ramp 1" and "mega base 1". The bound of 3 must match the rows of both tables.
  for (int i = 0; i < 3; ++i) {
    l.megaRampTextures.push_back(stripeTexture("mega ramp " + std::to_string(i + 1), rampPairs[i][0], rampPairs[i][1]));
    l.megaBaseTextures.push_back(
        tileTexture("mega base " + std::to_string(i + 1), basePairs[i][0], basePairs[i][1], basePairs[i][2], 4));
  }
  // Starts on the first texture of the list, so the loop has to run before this.
  l.megaRamp = material("mega ramp", kv::Color::white(), l.megaRampTextures[0]);
  l.wall = material("wall", {0.75f, 0.74f, 0.7f, 1},
                    tileTexture("concrete", {0.8f, 0.8f, 0.78f, 1}, {0.76f, 0.76f, 0.74f, 1}, {0.6f, 0.6f, 0.58f, 1}, 2));
  l.deco = material("deco", {0.85f, 0.45f, 0.2f, 1});
  l.post = material("post", kv::Color::white(), stripeTexture("post stripes", {0.9f, 0.15f, 0.12f, 1}, {0.96f, 0.96f, 0.96f, 1}));
  l.gateLit = material("gate lit", {0.15f, 0.9f, 0.3f, 1}, nullptr, 0.5f);
  l.gateDim = material("gate dim", {0.8f, 0.8f, 0.8f, 1},
                       stripeTexture("gate dim stripes", kCourseColour, {0.9f, 0.9f, 0.9f, 1}));
  l.beacon = material("beacon", {1, 0.92f, 0.45f, 0.45f}, nullptr, 0.3f);
  l.beacon->transparent = true;
  l.beacon->unlit = true;
  l.kerb = material("kerb", kv::Color::white(), nullptr, 0.08f);
  l.turnBoard = material("turn board", kv::Color::white(),
                         chevronTexture("turn chevrons", kCourseColour, {0.08f, 0.08f, 0.1f, 1}), 0.15f);
  l.startBanner = material("start banner", kv::Color::white(),
                           stripeTexture("start stripes", {0.1f, 0.75f, 0.3f, 1}, {0.96f, 0.96f, 0.96f, 1}));
  l.smoke = material("smoke", {0.25f, 0.24f, 0.23f, 0.6f});
  l.building = material("building", kv::Color::white(),
                        tileTexture("windows", {0.35f, 0.45f, 0.6f, 1}, {0.55f, 0.65f, 0.8f, 1}, {0.2f, 0.22f, 0.25f, 1}, 8));
  l.checkpoint = material("checkpoint", {1, 1, 1, 0.55f});
  l.checkpoint->transparent = true;
  l.green = material("checkpoint next", {0.15f, 0.95f, 0.3f, 0.7f}, nullptr, 0.6f);
  l.green->transparent = true;
  l.finish = material("finish", kv::Color::white(),
                      tileTexture("checkered", kv::Color::white(), kv::Color::black(), kv::Color::black(), 8));
  l.marker = material("marker", {0.2f, 0.7f, 1, 0.6f}, nullptr, 0.8f);
  l.marker->transparent = true;
  l.kit = material("health kit", {0.95f, 0.95f, 0.95f, 1}, nullptr, 0.2f);
  l.kitCross = material("health cross", {0.9f, 0.1f, 0.1f, 1}, nullptr, 0.4f);
  l.fire = material("fire", {1, 0.55f, 0.1f, 0.85f}, nullptr, 1);
  l.fire->transparent = true;
  l.barrel = material("barrel", {0.8f, 0.15f, 0.1f, 1});
  l.hurdle = material("hurdle", kv::Color::white(), stripeTexture("boom", {0.9f, 0.1f, 0.1f, 1}, kv::Color::white()));
  l.daySky = material("day sky", kv::Color::white(), skyTexture("day sky", {0.78f, 0.86f, 0.95f, 1}, {0.28f, 0.5f, 0.85f, 1}));
  l.daySky->unlit = true;
  l.daySky->SetTexture("_CloudTex", cloudTexture("clouds"));
  l.citySky = material("city sky", kv::Color::white(),
                       skyTexture("city sky", {0.98f, 0.7f, 0.45f, 1}, {0.2f, 0.25f, 0.5f, 1}));
  l.citySky->unlit = true;
  // Reuses the day sky's clouds instead of making a second texture, which works only after the day
  // sky has been given them.
  l.citySky->SetTexture("_CloudTex", l.daySky->textures["_CloudTex"]);
  l.starEarned = starTexture("star earned", {1, 0.8f, 0.15f, 1});
  l.starEmpty = starTexture("star empty", {0.35f, 0.35f, 0.4f, 1});
  return l;
}

// Names must match exactly, case included; an unknown one gets the base material rather than an
// error. The mega flag matters for "ramp" alone.
std::shared_ptr<kv::Material> LevelLook::of(const std::string& look, bool mega) const {
  if (look == "road") return road;
  if (look == "ramp") return mega ? megaRamp : ramp;
  if (look == "wall") return wall;
  if (look == "deco") return deco;
  return base;
}

// The vertices span one unit with the surface at y 0.5, and the object's scale gives the real
// size. The scale passed here sets only the texture repeat, so the two must agree. 48 cells a side
// make 49 x 49 = 2401 vertices.
std::shared_ptr<kv::Mesh> groundMesh(float scale, float tile) {
  auto m = std::make_shared<kv::Mesh>();
  m->name = "ground";
  constexpr int n = 48;
  // 3000 m at 4 m a picture gives 750 repeats, so uv runs far past 1 and needs a wrapping texture.
  // A tile of 0 would divide by zero.
  const float repeat = scale / tile;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) {
      const float u = static_cast<float>(x) / n, v = static_cast<float>(z) / n;
      m->vertices.push_back({u - 0.5f, 0.5f, v - 0.5f});
      m->normals.push_back({0, 1, 0});
      m->uv.push_back({u * repeat, v * repeat});
    }
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      // Vertices lie row by row, 49 to a row, so a + n + 1 is the neighbour one step along z. For
      // x = 1, z = 1 the cell's corners are 50, 51, 99 and 100.
      const unsigned a = static_cast<unsigned>(z * (n + 1) + x);
      // Wound outwards (up), like the primitives.
      for (unsigned i : {a, a + n + 1, a + n + 2, a, a + n + 2, a + 1}) m->triangles.push_back(i);
    }
  m->oneSided = true;
  m->markChanged();
  return m;
}

// Only size.z enters the mapping. A block 60 m long gets along = 5, so on the top v runs from 0 to
// 5 while u crosses the width once; the other faces take u between 0.3 and 0.5.
std::shared_ptr<kv::Mesh> roadBlockMesh(kv::Vec3 size) {
  constexpr float kRepeat = 12;  // metres of road a picture covers
  auto m = std::make_shared<kv::Mesh>();
  m->name = "road block";
  const float along = std::max(size.z, 0.1f) / kRepeat;
  // Six faces, four corners each: normal, then two axes spanning the face
  // (cross(first, second) points out).
  const kv::Vec3 faces[6][3] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                                {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
  for (const auto& f : faces) {
    // Faces share no vertices, because each needs its own normal and uv: 24 in all, with face k
    // starting at 4k.
    const unsigned first = static_cast<unsigned>(m->vertices.size());
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) {
      // For the top face and c = {-1, -1} this gives (-0.5, 0.5, -0.5).
      const kv::Vec3 p = (f[0] + f[1] * c[0] + f[2] * c[1]) * 0.5f;
      m->vertices.push_back(p);
      m->normals.push_back(f[0]);
      // The top shows the lanes: across the width 0..1, along by length.
      // Elsewhere plain asphalt from between the lines.
      if (f[0].y > 0.5f) m->uv.push_back({p.x + 0.5f, (p.z + 0.5f) * along});
      else m->uv.push_back({0.3f + 0.1f * (p.x + p.y + 1), (p.z + 0.5f) * along});
    }
    // The winding follows from the order of the two axes in the table. Swapping them would turn
    // the face inwards, and a one-sided mesh would not show it from outside.
    for (unsigned i : {0u, 1u, 2u, 0u, 2u, 3u}) m->triangles.push_back(first + i);
  }
  m->oneSided = true;
  m->markChanged();
  return m;
}

// The size goes into the vertices here, unlike in roadBlockMesh. Each face shows the whole picture
// once, and on the four sides the second axis points up, so v runs from bottom to top.
std::shared_ptr<kv::Mesh> boxMesh(kv::Vec3 size) {
  auto m = std::make_shared<kv::Mesh>();
  m->name = "box";
  const kv::Vec3 h = size * 0.5f;
  // Six faces, four corners each: normal, then two axes spanning the face.
  const kv::Vec3 faces[6][3] = {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                                {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}};
  for (const auto& f : faces) {
    const unsigned first = static_cast<unsigned>(m->vertices.size());
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) {
      const kv::Vec3 p = f[0] + f[1] * c[0] + f[2] * c[1];
      m->vertices.push_back(scale(p, h));
      m->normals.push_back(f[0]);
      m->uv.push_back({(c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f});
    }
    for (unsigned i : {0u, 1u, 2u, 0u, 2u, 3u}) m->triangles.push_back(first + i);
  }
  m->markChanged();
  return m;
}

}  // namespace content::level
