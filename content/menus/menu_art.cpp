/*
 * Draws the menu icons into RGBA textures, one pixel at a time. shapeOf turns an icon into a
 * yes-or-no test on a point of the unit square, put together from the circle, box, ring, triangle
 * and star tests. iconTexture asks that test at several points of each pixel and turns the share
 * of hits into alpha. The colour is the same in each pixel, so alpha alone carries the picture. No
 * state is kept between calls: each one makes a new texture.
 */
#include "content/menus/menu_art.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace content::menus {

namespace {

using Shape = std::function<bool(float x, float y)>;  // x, y in 0..1, y up

// Points exactly on the outline count as inside, here and in the box and ring tests.
bool inCircle(float x, float y, float cx, float cy, float r) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }
bool inBox(float x, float y, float x0, float y0, float x1, float y1) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
bool inRing(float x, float y, float cx, float cy, float r0, float r1) {
  float d = std::hypot(x - cx, y - cy);
  return d >= r0 && d <= r1;
}
// Inside the triangle a, b, c (either winding).
bool inTriangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy) {
  // A cross product whose sign tells on which side of the line through q and r the point p lies. A
  // point with both signs among the three edges is outside; a zero, on an edge, counts as inside.
  auto side = [](float px, float py, float qx, float qy, float rx, float ry) {
    return (px - rx) * (qy - ry) - (qx - rx) * (py - ry);
  };
  float d1 = side(x, y, ax, ay, bx, by), d2 = side(x, y, bx, by, cx, cy), d3 = side(x, y, cx, cy, ax, ay);
  bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

bool inStar(float x, float y) {
  // With the centre at 0.47 and an outer radius of 0.48, the star reaches from about 0.08 up to
  // 0.95.
  const float dx = x - 0.5f, dy = y - 0.47f;
  const float sector = 2 * kv::kPi / 5;
  // Angle from the nearest point of the star, 0 to half a sector.
  float a = std::atan2(dx, dy);  // 0 points up
  // Folds the angle onto one half sector, so a single edge serves the whole star. The added full
  // turn keeps fmod's operand positive. In degrees, with a sector of 72: 80 becomes 80 + 360 + 36
  // = 476, the remainder is 44, and less 36 that is 8 from the nearest point.
  a = std::fabs(std::fmod(a + 2 * kv::kPi + sector / 2, sector) - sector / 2);
  // The outline runs straight from a point (angle 0) to a valley (half a sector).
  const float outer = 0.48f, inner = 0.2f;
  // o is the tip of the star, e the step from there to the valley and s the direction of the ray;
  // the quotient of cross products below is where the ray meets the edge. At angle 0 it gives
  // 0.48, at half a sector 0.2.
  const float ox = 0, oy = outer;
  const float ex = inner * std::sin(sector / 2) - ox, ey = inner * std::cos(sector / 2) - oy;
  const float sx = std::sin(a), sy = std::cos(a);
  const float edge = (ox * ey - oy * ex) / (sx * ey - sy * ex);  // the outline's radius at this angle
  return std::hypot(dx, dy) <= edge;
}

Shape shapeOf(Icon icon) {
  switch (icon) {
    case Icon::Star:
      return inStar;
    case Icon::Padlock:
      return [](float x, float y) {
        // The body is a box with a round keyhole cut out; the shackle is the part of a ring above
        // 0.55, the height where the box ends.
        return (inBox(x, y, 0.2f, 0.08f, 0.8f, 0.55f) && !inCircle(x, y, 0.5f, 0.33f, 0.07f)) ||
               (inRing(x, y, 0.5f, 0.58f, 0.17f, 0.27f) && y > 0.55f);
      };
    case Icon::Coin:
      return [](float x, float y) {
        return inCircle(x, y, 0.5f, 0.5f, 0.46f) && !inRing(x, y, 0.5f, 0.5f, 0.31f, 0.36f);
      };
    case Icon::Cash:
      return [](float x, float y) {
        return inBox(x, y, 0.05f, 0.22f, 0.95f, 0.78f) && !inRing(x, y, 0.5f, 0.5f, 0.12f, 0.18f) &&
               !inBox(x, y, 0.1f, 0.27f, 0.9f, 0.3f);
      };
    case Icon::Play:
      return [](float x, float y) { return inTriangle(x, y, 0.22f, 0.1f, 0.22f, 0.9f, 0.88f, 0.5f); };
    case Icon::Buttons:
      return [](float x, float y) {
        return inTriangle(x, y, 0.05f, 0.5f, 0.4f, 0.18f, 0.4f, 0.82f) ||
               inTriangle(x, y, 0.95f, 0.5f, 0.6f, 0.18f, 0.6f, 0.82f);
      };
    case Icon::Tilt:
      return [](float x, float y) {
        // A phone rotated by 25 degrees.
        const float c = std::cos(0.44f), s = std::sin(0.44f);
        // Turns the point into the phone's own axes, so that the case and the screen cut out of it
        // can stay plain boxes.
        const float u = (x - 0.5f) * c - (y - 0.5f) * s, v = (x - 0.5f) * s + (y - 0.5f) * c;
        return inBox(u, v, -0.2f, -0.42f, 0.2f, 0.42f) && !inBox(u, v, -0.15f, -0.3f, 0.15f, 0.36f);
      };
    case Icon::Wheel:
      return [](float x, float y) {
        // Rim, hub, crossbar and one spoke downwards. The bars are trimmed to radius 0.4, past the
        // rim's inner edge at 0.36, so they join it without a gap.
        return inRing(x, y, 0.5f, 0.5f, 0.36f, 0.47f) || inCircle(x, y, 0.5f, 0.5f, 0.11f) ||
               (inBox(x, y, 0.06f, 0.46f, 0.94f, 0.56f) && inCircle(x, y, 0.5f, 0.5f, 0.4f)) ||
               (inBox(x, y, 0.45f, 0.06f, 0.55f, 0.5f) && inCircle(x, y, 0.5f, 0.5f, 0.4f));
      };
    case Icon::Video:
      return [](float x, float y) {
        return inBox(x, y, 0.04f, 0.18f, 0.96f, 0.82f) && !inTriangle(x, y, 0.4f, 0.32f, 0.4f, 0.68f, 0.66f, 0.5f);
      };
  }
  // Reached only by a value outside the enumeration, which yields a fully clear picture.
  return [](float, float) { return false; };
}

const char* nameOf(Icon icon) {
  switch (icon) {
    case Icon::Star: return "star";
    case Icon::Padlock: return "padlock";
    case Icon::Coin: return "coin";
    case Icon::Cash: return "cash";
    case Icon::Play: return "play";
    case Icon::Buttons: return "buttons";
    case Icon::Tilt: return "tilt";
    case Icon::Wheel: return "wheel";
    case Icon::Video: return "video";
  }
  return "icon";
}

}  // namespace

std::shared_ptr<kv::Texture> iconTexture(Icon icon, kv::Color color, int size) {
  auto t = std::make_shared<kv::Texture>();
  t->name = std::string("menu-") + nameOf(icon);
  t->width = t->height = size;
  t->rgba.assign(static_cast<std::size_t>(size * size * 4), 0);
  const Shape inside = shapeOf(icon);
  constexpr int kSamples = 4;
  auto sample = [&](int px, int py, int sx, int sy) {
    // Samples sit at the centres of a 4x4 grid within the pixel, at 0.125, 0.375, 0.625 and 0.875
    // of its width. Dividing by size needs a size above zero.
    const float x = (px + (sx + 0.5f) / kSamples) / size;
    const float y = 1 - (py + (sy + 0.5f) / kSamples) / size;  // rows run top to bottom
    return inside(x, y);
  };
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      // Four corner samples decide pixels wholly inside or outside; only
      // pixels on an edge take all sixteen.
      const bool first = sample(px, py, 0, 0);
      int hits = 0;
      // A detail so small that it misses all four corners is not seen by this shortcut.
      if (sample(px, py, kSamples - 1, 0) == first && sample(px, py, 0, kSamples - 1) == first &&
          sample(px, py, kSamples - 1, kSamples - 1) == first) {
        hits = first ? kSamples * kSamples : 0;
      } else {
        for (int sy = 0; sy < kSamples; ++sy)
          for (int sx = 0; sx < kSamples; ++sx) hits += sample(px, py, sx, sy);
      }
      const float cover = static_cast<float>(hits) / (kSamples * kSamples);
      unsigned char* p = &t->rgba[static_cast<std::size_t>((py * size + px) * 4)];
      // Colour is written even where alpha is 0, so smoothed scaling does not blend dark fringes
      // into the edges. The clamp keeps the byte conversion in range.
      p[0] = static_cast<unsigned char>(std::lround(std::clamp(color.r, 0.0f, 1.0f) * 255));
      p[1] = static_cast<unsigned char>(std::lround(std::clamp(color.g, 0.0f, 1.0f) * 255));
      p[2] = static_cast<unsigned char>(std::lround(std::clamp(color.b, 0.0f, 1.0f) * 255));
      // Half coverage of an opaque colour, 8 hits of 16, gives 127.5 and rounds to 128.
      p[3] = static_cast<unsigned char>(std::lround(std::clamp(color.a * cover, 0.0f, 1.0f) * 255));
    }
  return t;
}

}  // namespace content::menus
