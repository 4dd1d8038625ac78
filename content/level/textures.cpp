/*
 * Paints small pictures in memory, one pixel at a time. Each generator gets a cleared image from
 * `blank`, works out a colour from the pixel's position, stores it with `put` and returns the
 * shared texture. `mix` blends colours and `grain` adds repeatable noise. Nothing is kept between
 * calls, so the same arguments give the same pixels. Sizes are used unchecked, so callers must
 * pass positive ones.
 */
#include "content/level/textures.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace content::level {
namespace {

unsigned char byte(float v) { return static_cast<unsigned char>(std::lround(kv::clamp01(v) * 255.0f)); }

// The zero fill is transparent black, so pixels a generator skips stay clear.
std::shared_ptr<kv::Texture> blank(const std::string& name, int w, int h) {
  auto t = std::make_shared<kv::Texture>();
  t->name = name;
  t->width = w;
  t->height = h;
  t->rgba.assign(static_cast<std::size_t>(w * h * 4), 0);
  return t;
}

// There is no bounds check: x and y must lie inside the picture. In one 64 wide, pixel (2, 1)
// starts at byte (64 + 2) * 4 = 264.
void put(kv::Texture& t, int x, int y, kv::Color c) {
  const std::size_t i = static_cast<std::size_t>((y * t.width + x) * 4);
  t.rgba[i] = byte(c.r);
  t.rgba[i + 1] = byte(c.g);
  t.rgba[i + 2] = byte(c.b);
  t.rgba[i + 3] = byte(c.a);
}

kv::Color mix(kv::Color a, kv::Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// A little deterministic grain so large surfaces do not look flat.
float grain(int x, int y) {
  // Hashes the position in unsigned arithmetic, where overflow wraps by definition. The low eight
  // bits become a value from 0 to 1.
  unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>(h & 0xffu) / 255.0f;
}

}  // namespace

std::shared_ptr<kv::Texture> tileTexture(const std::string& name, kv::Color a, kv::Color b, kv::Color line, int tiles,
                                         int size) {
  auto t = blank(name, size, size);
  // Size 64 with 8 tiles gives cells of 8 pixels. The minimum of 1 keeps the divisions below valid
  // when there are more tiles than pixels; `tiles` itself must not be 0.
  const int cell = std::max(1, size / tiles);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Only the first row and column of a cell are line, so borders are one pixel wide and do not
      // double up where cells meet.
      const bool border = x % cell == 0 || y % cell == 0;
      kv::Color c = ((x / cell + y / cell) % 2 == 0) ? a : b;
      c = mix(c, kv::Color{0, 0, 0, 1}, 0.06f * grain(x, y));
      put(*t, x, y, border ? line : c);
    }
  return t;
}

std::shared_ptr<kv::Texture> stripeTexture(const std::string& name, kv::Color a, kv::Color b, int size) {
  auto t = blank(name, size, size);
  // At size 64 a band is 8 pixels of x + y, so the pair repeats every 16 and the stripes meet when
  // the texture repeats.
  const int band = std::max(2, size / 8);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) put(*t, x, y, ((x + y) / band) % 2 == 0 ? a : b);
  return t;
}

std::shared_ptr<kv::Texture> roadTexture(const std::string& name, int size) {
  auto t = blank(name, size, size);
  const kv::Color asphalt{0.22f, 0.23f, 0.25f, 1};
  const kv::Color paint{0.95f, 0.92f, 0.75f, 1};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      kv::Color c = mix(asphalt, kv::Color{0.3f, 0.3f, 0.32f, 1}, grain(x, y) * 0.5f);
      // At size 64 this paints columns 31 to 33 in rows 0 to 15 and 32 to 47. A size below 4 would
      // divide by zero.
      const bool centre = std::abs(x - size / 2) < std::max(1, size / 32) && (y / (size / 4)) % 2 == 0;
      const bool edge = x < size / 32 + 1 || x >= size - size / 32 - 1;
      put(*t, x, y, centre || edge ? paint : c);
    }
  return t;
}

std::shared_ptr<kv::Texture> skyTexture(const std::string& name, kv::Color horizon, kv::Color zenith, int size) {
  auto t = blank(name, 4, size);
  for (int y = 0; y < size; ++y) {
    // Row 0 is the top of the picture: the zenith.
    const float f = 1.0f - static_cast<float>(y) / static_cast<float>(size - 1);
    // The exponent below 1 brings the zenith colour down early: halfway up, the blend is already
    // about 0.62.
    for (int x = 0; x < 4; ++x) put(*t, x, y, mix(horizon, zenith, std::pow(f, 0.7f)));
  }
  return t;
}

std::shared_ptr<kv::Texture> starTexture(const std::string& name, kv::Color fill, int size) {
  auto t = blank(name, size, size);
  // The ten corners of the star, alternating outer and inner, from the top.
  const float c = (size - 1) * 0.5f;
  const float outer = size * 0.48f, inner = outer * 0.4f;
  kv::Vec2 corner[10];
  for (int k = 0; k < 10; ++k) {
    const float a = kv::kPi * static_cast<float>(k) / 5.0f;
    const float r = k % 2 == 0 ? outer : inner;
    corner[k] = {c + r * std::sin(a), c - r * std::cos(a)};  // row 0 is the top
  }
  // Even-odd test: flips `in` for each side crossed by a ray towards +x. The first condition also
  // rules out level sides, so the division never meets a zero height.
  auto inside = [&](float x, float y) {
    bool in = false;
    for (int i = 0, j = 9; i < 10; j = i++) {
      const kv::Vec2 a = corner[i], b = corner[j];
      if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
  };
  const kv::Color rim = mix(fill, kv::Color{0, 0, 0, 1}, 0.35f);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      if (!inside(px, py)) continue;
      // A pixel counts as rim when a point two pixels away in one of four directions falls outside
      // the star.
      const bool edge = !inside(px - 2, py) || !inside(px + 2, py) || !inside(px, py - 2) || !inside(px, py + 2);
      put(*t, x, y, edge ? rim : fill);
    }
  return t;
}

std::shared_ptr<kv::Texture> facadeTexture(const std::string& name, int size) {
  // One storey of one window bay: light wall round a dark pane with a sill
  // and a glint, so a tinted box reads as a building with windows.
  auto t = blank(name, size, size);
  const kv::Color wall{0.92f, 0.92f, 0.9f, 1}, frame{0.75f, 0.75f, 0.74f, 1};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;  // v = 0 at the top row
      kv::Color c = mix(wall, kv::Color{0.8f, 0.8f, 0.78f, 1}, grain(x, y) * 0.3f);
      // The pane lies within the rim, so it must be painted after it; what stays visible of the
      // rim is a frame 0.04 wide.
      const bool pane = u > 0.2f && u < 0.8f && v > 0.18f && v < 0.72f;
      const bool rim = u > 0.16f && u < 0.84f && v > 0.14f && v < 0.76f;
      if (rim) c = frame;
      if (pane) {
        c = mix(kv::Color{0.16f, 0.22f, 0.32f, 1}, kv::Color{0.42f, 0.55f, 0.7f, 1}, 1 - v);
        // The glint is a wedge, widest at the pane's small-v end and gone by about v = 0.61.
        if (u - 0.2f < (0.72f - v) * 0.35f && u > 0.24f) c = mix(c, kv::Color{0.75f, 0.85f, 0.95f, 1}, 0.35f);
      }
      if (v > 0.76f && v < 0.82f && u > 0.12f && u < 0.88f) c = kv::Color{0.7f, 0.7f, 0.68f, 1};  // sill
      put(*t, x, size - 1 - y, c);
    }
  return t;
}

std::shared_ptr<kv::Texture> grassTexture(const std::string& name, kv::Color base, int size) {
  // Blotches of lighter and darker grass at two scales, seamless on repeat.
  auto t = blank(name, size, size);
  auto wave = [size](int x, int y, float f, float phase) {
    const float a = 2 * kv::kPi * f / static_cast<float>(size);
    return std::sin(x * a + phase) * std::cos(y * a * 1.3f + phase * 0.7f);
  };
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float broad = 0.5f * wave(x, y, 2, 0.4f) + 0.35f * wave(x + y, y, 3, 1.9f);
      const float blade = grain(x, y) - 0.5f;
      // Brightness stays within about 0.845 to 1.155 of the base colour.
      const float k = 1 + 0.1f * broad + 0.14f * blade;
      put(*t, x, y, {base.r * k, base.g * (k + 0.03f * blade), base.b * k, 1});
    }
  return t;
}

std::shared_ptr<kv::Texture> waterTexture(const std::string& name, int size) {
  auto t = blank(name, size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float a = 2 * kv::kPi / static_cast<float>(size);
      // Both coordinates run through whole cycles across the picture, which is what makes the
      // edges match. Keep the multipliers whole numbers.
      const float ripple = std::sin(x * a * 3 + std::sin(y * a * 2) * 2) * std::sin(y * a * 4 + x * a);
      const float k = 0.5f + 0.5f * ripple;
      put(*t, x, y, mix(kv::Color{0.12f, 0.32f, 0.5f, 1}, kv::Color{0.3f, 0.55f, 0.72f, 1}, k * k));
    }
  return t;
}

std::shared_ptr<kv::Texture> stripeDecalTexture(const std::string& name, int size) {
  // White bars across a clear ground, worn a little: zebra crossings.
  auto t = blank(name, size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // One bar fills the first half of the rows; repeating the texture makes the series.
      const bool bar = (y * 2 / size) % 2 == 0 && x > size / 10 && x < size - size / 10;
      put(*t, x, y, {0.95f, 0.95f, 0.92f, bar ? 0.85f - 0.35f * grain(x, y) : 0.0f});
    }
  return t;
}

std::shared_ptr<kv::Texture> chevronTexture(const std::string& name, kv::Color ground, kv::Color mark, int width,
                                            int height) {
  auto t = blank(name, width, height);
  const float cell = static_cast<float>(width) / 3, h = static_cast<float>(height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Within its cell, a ">" of stroke 0.3 cells, its point towards +u.
      const float u = 1 - std::fmod(static_cast<float>(x) + 0.5f, cell) / cell;
      const float v = (static_cast<float>(y) + 0.5f) / h;
      // `d` measures how far u is past the chevron's edge, which recedes away from the middle row.
      // At v = 0.5 the mark covers u from 0.25 to 0.55.
      const float d = u - 0.25f - std::fabs(v - 0.5f) * 0.9f;
      const bool inRim = v > 0.1f && v < 0.9f;
      put(*t, x, y, inRim && d > 0 && d < 0.3f ? mark : ground);
    }
  return t;
}

std::shared_ptr<kv::Texture> cloudTexture(const std::string& name, int size) {
  // Soft puffs: a sum of smooth bumps round random centres, on a clear sky,
  // wrapping round the edges so the layer repeats without seams.
  auto t = blank(name, size, size);
  std::vector<float> cover(static_cast<std::size_t>(size * size), 0.0f);
  for (int k = 0; k < 46; ++k) {
    // The puff's number seeds the noise, with a different second argument for each property, so
    // the sky is the same on each run.
    const float cx = grain(k, 7) * size, cy = grain(k, 13) * size, r = (0.05f + 0.09f * grain(k, 29)) * size;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        float dx = std::fabs(x - cx), dy = std::fabs(y - cy);
        // Takes the shorter way round: at size 128, a distance of 120 becomes 8.
        dx = std::min(dx, size - dx);
        dy = std::min(dy, size - dy);
        // The 1.8 squashes puffs to about three quarters of their width.
        const float d2 = (dx * dx + dy * dy * 1.8f) / (r * r);
        if (d2 < 1) cover[static_cast<std::size_t>(y * size + x)] += (1 - d2) * (1 - d2);
      }
  }
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float c = cover[static_cast<std::size_t>(y * size + x)];
      // Cover up to 0.25 stays clear, and opacity reaches its 0.9 limit at about 0.81.
      const float a = std::clamp((c - 0.25f) * 1.6f, 0.0f, 0.9f);
      const float shade = 0.82f + 0.18f * std::min(c, 1.0f);
      put(*t, x, y, {shade, shade, std::min(1.0f, shade + 0.04f), a});
    }
  return t;
}

}  // namespace content::level
