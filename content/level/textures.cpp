#include "content/level/textures.h"

#include <cmath>

namespace content::level {
namespace {

unsigned char byte(float v) { return static_cast<unsigned char>(std::lround(kv::clamp01(v) * 255.0f)); }

std::shared_ptr<kv::Texture> blank(const std::string& name, int w, int h) {
  auto t = std::make_shared<kv::Texture>();
  t->name = name;
  t->width = w;
  t->height = h;
  t->rgba.assign(static_cast<std::size_t>(w * h * 4), 0);
  return t;
}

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
  unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>(h & 0xffu) / 255.0f;
}

}  // namespace

std::shared_ptr<kv::Texture> tileTexture(const std::string& name, kv::Color a, kv::Color b, kv::Color line, int tiles,
                                         int size) {
  auto t = blank(name, size, size);
  const int cell = std::max(1, size / tiles);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const bool border = x % cell == 0 || y % cell == 0;
      kv::Color c = ((x / cell + y / cell) % 2 == 0) ? a : b;
      c = mix(c, kv::Color{0, 0, 0, 1}, 0.06f * grain(x, y));
      put(*t, x, y, border ? line : c);
    }
  return t;
}

std::shared_ptr<kv::Texture> stripeTexture(const std::string& name, kv::Color a, kv::Color b, int size) {
  auto t = blank(name, size, size);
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
      const bool edge = !inside(px - 2, py) || !inside(px + 2, py) || !inside(px, py - 2) || !inside(px, py + 2);
      put(*t, x, y, edge ? rim : fill);
    }
  return t;
}

}  // namespace content::level
