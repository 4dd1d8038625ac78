#pragma once
// What the frontend draws and plays this frame, gathered in one walk over the
// active objects of the loaded scenes (inactive subtrees are skipped whole):
// renderers and instanced renderers with their mesh filters, particle
// emitters, cameras, lights, top-level canvases, audio sources, and the
// vehicles that get contact shadows.
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/render/particles.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace frontend {

struct DrawItem {
  kv::GameObject* object = nullptr;
  kv::MeshRenderer* renderer = nullptr;
  kv::MeshFilter* filter = nullptr;
  int vehicle = -1;  // index in SceneSnapshot::vehicles of the vehicle it belongs to
};

struct InstancedDraw {
  kv::GameObject* object = nullptr;
  kv::InstancedRenderer* renderer = nullptr;
  kv::MeshFilter* filter = nullptr;
};

// The tag of the player's vehicle.
constexpr const char* kPlayerTag = "PlayerMain";
// The object whose activation means the result screen is up.
constexpr const char* kResultScreenName = "ResultScreen";

struct SceneSnapshot {
  std::vector<DrawItem> draws;
  std::vector<InstancedDraw> instanced;
  std::vector<kv::ParticleEmitter*> emitters;
  std::vector<kv::Camera*> cameras;
  std::vector<kv::Light*> lights;
  std::vector<kv::Canvas*> canvases;  // outermost canvases, hierarchy order
  std::vector<kv::AudioSource*> audioSources;
  // Roots of vehicles: objects tagged PlayerMain or on the Vehicle layer
  // whose parent is neither.
  std::vector<kv::GameObject*> vehicles;
  bool resultScreenActive = false;

  // The enabled camera with the highest depth (the first of equals), or null.
  kv::Camera* mainCamera() const;
  void clear();
};

class SceneCollector {
 public:
  void collect(const kv::Engine& engine, SceneSnapshot& out);

 private:
  enum Kind : unsigned {
    Renderer = 1,
    CameraKind = 2,
    LightKind = 4,
    CanvasKind = 8,
    Audio = 16,
    InstancedKind = 32,
    EmitterKind = 64
  };
  unsigned kindOf(const kv::Component& c);
  void visit(kv::GameObject& go, SceneSnapshot& out, bool insideCanvas, int vehicle);
  std::unordered_map<std::type_index, unsigned> kinds_;  // by dynamic type, found once
};

}  // namespace frontend
