/*
 * Fits a course into a square frame, paints its line into a texture once, then moves markers over
 * that picture every frame. LateUpdate calls draw until an active course has something to show;
 * draw then fixes frame_ and sets drawn_, and neither changes afterwards. Markers and line match
 * because both pass through that same frame. Map coordinates run 0..1 with y upwards while texture
 * rows run downwards, so courseLineTexture flips y and the markers do not.
 */
#include "content/level/course_map.h"

#include <algorithm>
#include <cmath>

#include "content/level/hud_guides.h"
#include "content/level/scene_parts.h"
#include "game/play/check_point.h"

namespace content::level {

// The margin is kept on both sides. Points spanning 100 in x and 50 in z with margin 0.08 give a
// size of 100 / 0.84, about 119, so x fills the map between 0.08 and 0.92 and z sits centred. No
// points leaves the default frame of size 1.
MapFrame MapFrame::around(const std::vector<kv::Vec3>& points, float margin) {
  MapFrame f;
  if (points.empty()) return f;
  float x0 = points[0].x, x1 = x0, z0 = points[0].z, z1 = z0;
  for (const kv::Vec3& p : points) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
  }
  // A square round the course's centre, so both ways share one scale.
  const float side = std::max({x1 - x0, z1 - z0, 1.0f});
  // The floors of 1 on side and 0.1 here keep size positive, so toMap never divides by zero, even
  // for a single point or a margin of a half.
  f.size = side / std::max(1 - 2 * margin, 0.1f);
  f.minX = (x0 + x1) / 2 - f.size / 2;
  f.minZ = (z0 + z1) / 2 - f.size / 2;
  return f;
}

kv::Vec2 MapFrame::toMap(kv::Vec3 world) const { return {(world.x - minX) / size, (world.z - minZ) / size}; }

namespace {

// Clamping t measures to the nearer end once p lies past the segment. Equal ends give t = 0, the
// plain distance to that point.
float segmentDistance(kv::Vec2 p, kv::Vec2 a, kv::Vec2 b) {
  const kv::Vec2 ab{b.x - a.x, b.y - a.y}, ap{p.x - a.x, p.y - a.y};
  const float len2 = ab.x * ab.x + ab.y * ab.y;
  const float t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0f, 1.0f) : 0.0f;
  const float dx = ap.x - ab.x * t, dy = ap.y - ab.y * t;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

std::shared_ptr<kv::Texture> courseLineTexture(const std::vector<kv::Vec3>& line, const MapFrame& frame, int pixels) {
  auto t = std::make_shared<kv::Texture>();
  t->name = "Course map";
  t->width = t->height = std::max(pixels, 8);
  t->rgba.assign(static_cast<std::size_t>(t->width) * t->height * 4, 0);
  std::vector<kv::Vec2> pts;
  for (const kv::Vec3& p : line) {
    const kv::Vec2 m = frame.toMap(p);
    // Flips y because row 0 is the top: at 160 pixels, a map y of 0.25 lands at row 120.
    pts.push_back({m.x * static_cast<float>(t->width), (1 - m.y) * static_cast<float>(t->height)});
  }
  // A light line with a dark rim, smoothed over a pixel at each edge.
  constexpr float kHalfWidth = 2.2f, kRim = 1.6f;
  for (int y = 0; y < t->height; ++y)
    for (int x = 0; x < t->width; ++x) {
      const kv::Vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
      float d = 1e9f;
      // A lone point has no segments for the loop below and becomes a dot. With no points d stays
      // huge and the picture stays clear.
      if (pts.size() == 1) d = segmentDistance(p, pts[0], pts[0]);
      for (std::size_t i = 1; i < pts.size(); ++i) d = std::min(d, segmentDistance(p, pts[i - 1], pts[i]));
      // Core is full up to 1.7 pixels from the line and gone at 2.7; rim is full up to 3.3 and
      // gone at 4.3. Core sets the brightness, rim the alpha.
      const float core = std::clamp(kHalfWidth + 0.5f - d, 0.0f, 1.0f);
      const float rim = std::clamp(kHalfWidth + kRim + 0.5f - d, 0.0f, 1.0f);
      if (rim <= 0) continue;
      unsigned char* px = &t->rgba[(static_cast<std::size_t>(y) * t->width + x) * 4];
      const float shade = 0.12f + 0.83f * core;  // dark rim to a near-white core
      px[0] = static_cast<unsigned char>(std::lround(255 * shade));
      px[1] = static_cast<unsigned char>(std::lround(255 * std::min(1.0f, shade + 0.03f)));
      px[2] = static_cast<unsigned char>(std::lround(255 * std::min(1.0f, shade + 0.05f)));
      px[3] = static_cast<unsigned char>(std::lround(255 * rim));
    }
  return t;
}

// The racing line of the course being played and its gates, once both exist.
void CourseMap::draw() {
  kv::GameObject* course = activeCourse();
  if (!course || !course->activeInHierarchy()) return;
  std::vector<kv::Vec3> line, extent;
  bool loop = false;
  if (const CourseRoute* route = course->GetComponent<CourseRoute>()) {
    for (const RoutePoint& p : route->points) line.push_back(p.pos);
    loop = route->loop;
  }
  for (CheckPoint* c : course->GetComponentsInChildren<CheckPoint>(true)) extent.push_back(c->transform().position());
  if (line.empty()) line = extent;  // no designer line: straight from gate to gate
  if (loop && line.size() > 2) line.push_back(line.front());
  // The car's position counts too, so its marker starts inside the map even when it stands away
  // from the line.
  extent.insert(extent.end(), line.begin(), line.end());
  if (kv::GameObject* car = playerCar()) extent.push_back(car->transform().position());
  if (extent.empty()) return;
  frame_ = MapFrame::around(extent, margin);
  if (kv::Image* image = picture.getIfAlive()) image->sprite = courseLineTexture(line, frame_, pixels);
  // Set even when the picture is gone, so the markers still run and the drawing is not tried again
  // each frame.
  drawn_ = true;
}

// Position is carried by the anchors, as fractions of the marker's parent, so it holds at any map
// size. A target outside the frame is pinned to the border.
void CourseMap::place(kv::RectTransform& marker, kv::Vec2 onMap) {
  const kv::Vec2 at{std::clamp(onMap.x, 0.0f, 1.0f), std::clamp(onMap.y, 0.0f, 1.0f)};
  marker.anchorMin = marker.anchorMax = at;
  marker.anchoredPosition = {0, 0};
}

void CourseMap::LateUpdate() {
  if (!drawn_) draw();
  if (!drawn_) return;
  kv::GameObject* player = playerCar();
  if (kv::RectTransform* c = car.getIfAlive()) {
    c->gameObject().SetActive(player != nullptr);
    if (player) place(*c, frame_.toMap(player->transform().position()));
  }
  if (kv::RectTransform* h = heading.getIfAlive()) {
    h->gameObject().SetActive(player != nullptr);
    if (player) {
      // Just clear of the car's marker, the way the car faces.
      kv::Vec3 f = player->transform().forward();
      f.y = 0;
      const float len = f.length();
      const kv::Vec2 c = frame_.toMap(player->transform().position());
      // A car pointing straight up or down has almost no flat direction; its heading marker then
      // falls on the car's own instead of dividing by nearly zero.
      const kv::Vec2 d = len > 1e-3f ? kv::Vec2{f.x / len, f.z / len} : kv::Vec2{0, 0};
      place(*h, {c.x + d.x * headingGap, c.y + d.y * headingGap});
    }
  }
  if (kv::RectTransform* g = gate.getIfAlive()) {
    CheckPoint* next = progress ? progress->nextGate() : nullptr;
    g->gameObject().SetActive(next != nullptr);
    if (next) place(*g, frame_.toMap(next->transform().position()));
  }
}

}  // namespace content::level
