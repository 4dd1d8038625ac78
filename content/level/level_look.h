#pragma once
// The materials of the level scene: surfaces, checkpoints, markers, skies,
// and the textures the level controller swaps per mode.
#include <memory>
#include <vector>

#include "engine/render/render.h"

namespace content::level {

// The colour the courses wear apart from the city: kerbs, turn boards, the
// posts of checkpoints still to come.
inline constexpr kv::Color kCourseColour{0.98f, 0.5f, 0.08f, 1};

struct LevelLook {
  std::shared_ptr<kv::Material> base;        // ground and platforms of every course
  std::shared_ptr<kv::Material> road;
  std::shared_ptr<kv::Material> ramp;        // career ramps
  std::shared_ptr<kv::Material> megaRamp;    // mega-ramp ramps, retextured per level
  std::shared_ptr<kv::Material> wall;
  std::shared_ptr<kv::Material> post;        // flag posts
  std::shared_ptr<kv::Material> gateLit;     // posts and arch of the checkpoint to drive to next
  std::shared_ptr<kv::Material> gateDim;     // posts and arch of the checkpoints after it
  std::shared_ptr<kv::Material> beacon;      // the column of light in the next checkpoint
  std::shared_ptr<kv::Material> kerb;        // kerbs along a course's roads: vertex colours
  std::shared_ptr<kv::Material> turnBoard;   // boards at a course's turns: chevrons along +u
  std::shared_ptr<kv::Material> startBanner;
  std::shared_ptr<kv::Material> smoke;
  std::shared_ptr<kv::Material> deco;
  std::shared_ptr<kv::Material> building;
  std::shared_ptr<kv::Material> checkpoint;  // a checkpoint not yet reached
  std::shared_ptr<kv::Material> green;       // the checkpoint to drive to next
  std::shared_ptr<kv::Material> finish;      // checkered banners
  std::shared_ptr<kv::Material> marker;      // take-over and switcher markers
  std::shared_ptr<kv::Material> kit;         // health kits
  std::shared_ptr<kv::Material> kitCross;
  std::shared_ptr<kv::Material> fire;        // the explosion
  std::shared_ptr<kv::Material> barrel;
  std::shared_ptr<kv::Material> hurdle;
  std::shared_ptr<kv::Material> daySky;
  std::shared_ptr<kv::Material> citySky;
  std::shared_ptr<kv::Texture> levelBase;    // base texture in free drive and career
  std::vector<std::shared_ptr<kv::Texture>> megaRampTextures;
  std::vector<std::shared_ptr<kv::Texture>> megaBaseTextures;  // paired by position
  std::shared_ptr<kv::Texture> starEarned, starEmpty;

  // The material of a designer look ("base", "road", "ramp", "wall", "deco")
  // on a course of a mega-ramp level or not.
  std::shared_ptr<kv::Material> of(const std::string& look, bool mega) const;
};

LevelLook makeLevelLook();

// The level's ground: the top of the unit cube as a grid (per-vertex work
// follows it closely), its texture repeating every `tile` of `scale` metres.
std::shared_ptr<kv::Mesh> groundMesh(float scale, float tile);

// The unit cube for a road block of `size` (its object's scale): the
// asphalt's picture spans the road's width and repeats every few metres
// along it, so the surface keeps its detail up close.
std::shared_ptr<kv::Mesh> roadBlockMesh(kv::Vec3 size);

// A box mesh of the given size centred on the origin (for objects whose
// scale must stay 1 because of their children).
std::shared_ptr<kv::Mesh> boxMesh(kv::Vec3 size);

}  // namespace content::level
