#include "content/level/course_edges.h"

#include <algorithm>
#include <cmath>

#include "content/level/mesh_builder.h"
#include "engine/physics/collider.h"

namespace content::level {

using kv::Vec3;

namespace {

constexpr float kKerbWidth = 0.7f, kKerbPiece = 2;
constexpr float kSignOut = 2.5f;  // metres beyond the road's edge
constexpr float kBoardWidth = 2.6f, kBoardHeight = 1.0f, kBoardBottom = 1.0f;
const kv::Color kCourseOrange = kCourseColour, kKerbWhite{0.95f, 0.95f, 0.93f, 1};

float headingOf(Vec3 d) { return std::atan2(d.x, d.z) * kv::kRad2Deg; }
Vec3 along(float heading) {
  const float a = heading * kv::kDeg2Rad;
  return {std::sin(a), 0, std::cos(a)};
}
Vec3 rightOf(float heading) {
  const float a = heading * kv::kDeg2Rad;
  return {std::cos(a), 0, -std::sin(a)};
}
float wrap(float deg) {
  while (deg > 180) deg -= 360;
  while (deg < -180) deg += 360;
  return deg;
}

// The block's top face contains (x, z): its height there, else nothing.
bool topOf(const Block& b, float x, float z, float& y) {
  const kv::Quat q = kv::Quat::euler(b.pitch, b.heading, b.roll);
  const Vec3 local = q.inverse() * Vec3{x - b.pos.x, 0, z - b.pos.z};
  if (std::fabs(local.x) > b.size.x / 2 || std::fabs(local.z) > b.size.z / 2) return false;
  // The top plane through the face's centre, along the block's own up.
  const Vec3 up = q * Vec3::up(), centre = b.pos + up * (b.size.y / 2);
  if (std::fabs(up.y) < 1e-3f) return false;
  y = centre.y - (up.x * (x - centre.x) + up.z * (z - centre.z)) / up.y;
  return true;
}

// The highest surface at (x, z) no higher than `below`: a block's top, or the ground.
float surfaceAt(const Course& c, float x, float z, float below) {
  float best = 0;
  for (const Block& b : c.blocks) {
    float y = 0;
    if (topOf(b, x, z, y) && y <= below && y > best) best = y;
  }
  return best;
}

// Half the width of the road under a point of the line (the widest block there).
float halfWidthAt(const Course& c, Vec3 p) {
  float half = 0;
  for (const Block& b : c.blocks) {
    float y = 0;
    if (b.look == "road" && topOf(b, p.x, p.z, y) && std::fabs(y - p.y) < 1) half = std::max(half, b.size.x / 2);
  }
  return half > 0 ? half : 6;
}

}  // namespace

std::vector<TurnSign> turnSigns(const Course& c, float minDegrees) {
  std::vector<Vec3> line{c.start.pos};
  for (const RoutePoint& p : c.route) line.push_back(p.pos);
  std::vector<TurnSign> out;
  for (std::size_t i = 1; i + 1 < line.size(); ++i) {
    const Vec3 in = line[i] - line[i - 1], out2 = line[i + 1] - line[i];
    const Vec3 inFlat{in.x, 0, in.z}, outFlat{out2.x, 0, out2.z};
    if (inFlat.length() < 3 || outFlat.length() < 3) continue;
    const float hin = headingOf(inFlat), bend = wrap(headingOf(outFlat) - hin);
    if (std::fabs(bend) < minDegrees) continue;
    const int turn = bend > 0 ? 1 : -1;
    const float mid = hin + bend / 2;
    const Vec3 p = line[i];
    const Vec3 foot = p - rightOf(mid) * (static_cast<float>(turn) * (halfWidthAt(c, p) + kSignOut));
    const float ground = surfaceAt(c, foot.x, foot.z, p.y + 0.5f);
    if (std::fabs(ground - p.y) > 0.6f) continue;  // nothing to stand on beside a raised road
    out.push_back({{foot.x, ground, foot.z}, hin, turn});
  }
  return out;
}

void buildCourseEdges(kv::Engine& e, kv::GameObject& root, const Course& c, const LevelLook& look) {
  auto& edges = e.createObject("CourseEdges", &root);
  edges.layer = kv::layers::Props;

  // Kerbs: pieces of orange and white along both edges of every road block.
  MeshBuilder kerbs("course kerbs");
  for (std::size_t n = 0; n < c.blocks.size(); ++n) {
    const Block& b = c.blocks[n];
    if (b.look != "road") continue;
    const kv::Quat q = kv::Quat::euler(b.pitch, b.heading, b.roll);
    // Overlapping blocks at a bend lie at slightly different heights.
    const float y = b.size.y / 2 + 0.02f + 0.006f * static_cast<float>(n % 2);
    const int pieces = std::max(1, static_cast<int>(std::lround(b.size.z / kKerbPiece)));
    const float len = b.size.z / static_cast<float>(pieces);
    for (float side : {-1.0f, 1.0f}) {
      const float x1 = side * b.size.x / 2, x0 = x1 - side * kKerbWidth;
      const float lo = std::min(x0, x1), hi = std::max(x0, x1);
      for (int k = 0; k < pieces; ++k) {
        const float z0 = -b.size.z / 2 + len * static_cast<float>(k), z1 = z0 + len;
        auto at = [&](float x, float z) { return b.pos + q * Vec3{x, y, z}; };
        kerbs.face(at(lo, z0), at(lo, z1), at(hi, z1), at(hi, z0), k % 2 ? kKerbWhite : kCourseOrange);
      }
    }
  }
  if (kerbs.vertexCount()) {
    auto& go = e.createObject("Kerbs", &edges);
    go.layer = kv::layers::Props;
    go.AddComponent<kv::MeshFilter>().mesh = kerbs.finish();
    auto& r = go.AddComponent<kv::MeshRenderer>();
    r.setMaterial(look.kerb);
    r.castShadows = false;
  }

  // Boards: the picture on the face towards the driver, its chevrons pointing
  // into the bend; posts and back in the board's orange (the picture's rim).
  const std::vector<TurnSign> signs = turnSigns(c);
  MeshBuilder boards("turn boards");
  const kv::Vec2 rim{0.5f, 0.02f};
  for (std::size_t i = 0; i < signs.size(); ++i) {
    const TurnSign& s = signs[i];
    const Vec3 r = rightOf(s.heading), f = along(s.heading), up = Vec3::up();
    const Vec3 centre = s.foot + up * (kBoardBottom + kBoardHeight / 2);
    const float hw = kBoardWidth / 2, hh = kBoardHeight / 2;
    const float u0 = s.turn > 0 ? 0.0f : 1.0f, u1 = 1 - u0;
    const Vec3 front = centre - f * 0.06f, n = f * -1.0f;
    const unsigned a = boards.vertex(front - r * hw - up * hh, n, {u0, 1}, kv::Color::white());
    const unsigned b2 = boards.vertex(front + r * hw - up * hh, n, {u1, 1}, kv::Color::white());
    const unsigned c2 = boards.vertex(front + r * hw + up * hh, n, {u1, 0}, kv::Color::white());
    const unsigned d = boards.vertex(front - r * hw + up * hh, n, {u0, 0}, kv::Color::white());
    boards.triangle(a, b2, c2);
    boards.triangle(a, c2, d);
    const kv::Quat turnTo = kv::Quat::euler(0, s.heading, 0);
    // The back and edges, then two posts down to the ground.
    const unsigned first = static_cast<unsigned>(boards.vertexCount());
    boards.box(centre + f * 0.02f, {kBoardWidth, kBoardHeight, 0.1f}, kv::Color{0.85f, 0.85f, 0.85f, 1}, turnTo);
    for (float side : {-1.0f, 1.0f})
      boards.box(s.foot + r * (side * (hw - 0.3f)) + f * 0.05f + up * (kBoardBottom / 2 + 0.1f),
                 {0.12f, kBoardBottom + 0.2f, 0.12f}, kv::Color{0.75f, 0.75f, 0.78f, 1}, turnTo, 0, false);
    boards.setUv(first, rim);
    auto& post = e.createObject("TurnSign_" + std::to_string(i + 1), &edges);
    post.transform().setPosition(centre - up * (kBoardBottom / 2));
    post.transform().setRotation(turnTo);
    post.AddComponent<kv::BoxCollider>().size = {kBoardWidth, kBoardHeight + kBoardBottom, 0.2f};
  }
  if (boards.vertexCount()) {
    auto& go = e.createObject("TurnBoards", &edges);
    go.layer = kv::layers::Props;
    go.AddComponent<kv::MeshFilter>().mesh = boards.finish();
    go.AddComponent<kv::MeshRenderer>().setMaterial(look.turnBoard);
  }
}

}  // namespace content::level
