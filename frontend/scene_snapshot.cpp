/*
 * Fills a snapshot by walking the object tree depth first from the engine's roots and sorting
 * components into lists by a bit mask of their kind. The walk hands down two facts from above:
 * whether a canvas already encloses the object, and which vehicle it belongs to. The lists hold
 * raw pointers, so a snapshot must not be used after its objects are destroyed.
 */
#include "frontend/scene_snapshot.h"

namespace frontend {

kv::Camera* SceneSnapshot::mainCamera() const {
  kv::Camera* best = nullptr;
  for (kv::Camera* c : cameras)
    if (!best || c->depth > best->depth) best = c;
  return best;
}

void SceneSnapshot::clear() {
  draws.clear();
  instanced.clear();
  emitters.clear();
  cameras.clear();
  lights.clear();
  canvases.clear();
  audioSources.clear();
  vehicles.clear();
  resultScreenActive = false;
}

// The casts run once per concrete type. A class deriving from two kinds gets both bits, and an
// uninteresting type is stored as 0, so it too is skipped without casting again.
unsigned SceneCollector::kindOf(const kv::Component& c) {
  const std::type_index type(typeid(c));
  auto it = kinds_.find(type);
  if (it != kinds_.end()) return it->second;
  unsigned k = 0;
  if (dynamic_cast<const kv::MeshRenderer*>(&c)) k |= Renderer;
  if (dynamic_cast<const kv::Camera*>(&c)) k |= CameraKind;
  if (dynamic_cast<const kv::Light*>(&c)) k |= LightKind;
  if (dynamic_cast<const kv::Canvas*>(&c)) k |= CanvasKind;
  if (dynamic_cast<const kv::AudioSource*>(&c)) k |= Audio;
  if (dynamic_cast<const kv::InstancedRenderer*>(&c)) k |= InstancedKind;
  if (dynamic_cast<const kv::ParticleEmitter*>(&c)) k |= EmitterKind;
  kinds_.emplace(type, k);
  return k;
}

void SceneCollector::collect(const kv::Engine& engine, SceneSnapshot& out) {
  out.clear();
  for (kv::GameObject* root : engine.rootObjects()) visit(*root, out, false, -1);
}

void SceneCollector::visit(kv::GameObject& go, SceneSnapshot& out, bool insideCanvas, int vehicle) {
  if (!go.activeSelf() || go.destroyQueued()) return;
  // Only the topmost vehicle object on a path opens a slot: a tagged part under slot 0 keeps 0.
  if (vehicle < 0 && (go.tag == kPlayerTag || go.layer == kv::layers::Vehicle)) {
    vehicle = static_cast<int>(out.vehicles.size());
    out.vehicles.push_back(&go);
  }
  if (go.name == kResultScreenName) out.resultScreenActive = true;
  for (const auto& owned : go.components()) {
    kv::Component& c = *owned;
    const unsigned kind = kindOf(c);
    if (!kind) continue;
    if (!c.isActiveAndEnabled()) {
      insideCanvas = insideCanvas || (kind & CanvasKind);  // a disabled canvas hides nested ones too
      continue;
    }
    // The kind bits come from dynamic_cast, which is what makes the static_casts below valid.
    if (kind & Renderer) {
      if (auto* filter = go.GetComponent<kv::MeshFilter>())
        out.draws.push_back({&go, static_cast<kv::MeshRenderer*>(&c), filter, vehicle});
    }
    if (kind & InstancedKind) {
      if (auto* filter = go.GetComponent<kv::MeshFilter>())
        out.instanced.push_back({&go, static_cast<kv::InstancedRenderer*>(&c), filter});
    }
    if (kind & EmitterKind) out.emitters.push_back(static_cast<kv::ParticleEmitter*>(&c));
    if (kind & CameraKind) out.cameras.push_back(static_cast<kv::Camera*>(&c));
    if (kind & LightKind) out.lights.push_back(static_cast<kv::Light*>(&c));
    if (kind & Audio) out.audioSources.push_back(static_cast<kv::AudioSource*>(&c));
    if ((kind & CanvasKind) && !insideCanvas) {
      out.canvases.push_back(static_cast<kv::Canvas*>(&c));
      insideCanvas = true;
    }
  }
  // Both facts travel by value, so what one child finds never reaches its siblings.
  for (kv::GameObject* child : go.children()) visit(*child, out, insideCanvas, vehicle);
}

}  // namespace frontend
