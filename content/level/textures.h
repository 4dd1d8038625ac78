#pragma once
// Pictures the level scene makes by code: ground and ramp surfaces, skies,
// star sprites. Each is a small RGBA texture, first row at the top.
#include <memory>
#include <string>

#include "engine/render/render.h"

namespace content::level {

// A square grid of tiles: `a` and `b` alternate, thin `line` borders.
std::shared_ptr<kv::Texture> tileTexture(const std::string& name, kv::Color a, kv::Color b, kv::Color line,
                                         int tiles = 8, int size = 64);
// Diagonal warning stripes, for ramps.
std::shared_ptr<kv::Texture> stripeTexture(const std::string& name, kv::Color a, kv::Color b, int size = 64);
// Asphalt with a dashed centre line.
std::shared_ptr<kv::Texture> roadTexture(const std::string& name, int size = 64);
// A vertical gradient from horizon to zenith, for sky materials.
std::shared_ptr<kv::Texture> skyTexture(const std::string& name, kv::Color horizon, kv::Color zenith,
                                        int size = 64);
// One storey of one window bay, for facades repeated by size.
std::shared_ptr<kv::Texture> facadeTexture(const std::string& name, int size = 64);
// Grass with blotches and blades, seamless, for ground seen up close.
std::shared_ptr<kv::Texture> grassTexture(const std::string& name, kv::Color base, int size = 128);
// Rippled blue water, seamless.
std::shared_ptr<kv::Texture> waterTexture(const std::string& name, int size = 64);
// White bars on a clear ground (zebra crossings), for decals.
std::shared_ptr<kv::Texture> stripeDecalTexture(const std::string& name, int size = 32);
// Soft white clouds on a clear sky, seamless: the sky's "_CloudTex".
// Chevrons pointing to +u (three across), `mark` on `ground`, with a rim of
// `ground` round the edge: the boards posted at a course's turns.
std::shared_ptr<kv::Texture> chevronTexture(const std::string& name, kv::Color ground, kv::Color mark, int width = 96,
                                            int height = 32);
std::shared_ptr<kv::Texture> cloudTexture(const std::string& name, int size = 128);
// A five-pointed star on a clear background.
std::shared_ptr<kv::Texture> starTexture(const std::string& name, kv::Color fill, int size = 64);

}  // namespace content::level
