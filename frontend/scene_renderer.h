#pragma once
// The 3D pass: the sky, then every visible renderer of the snapshot from the
// main camera, lit by the sun (with a shadow map) and the ambient colour, with
// contact shadows under vehicles, fog, and transparent surfaces last.
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/render_settings.h"
#include "frontend/gl.h"
#include "frontend/mesh_cache.h"
#include "frontend/scene_snapshot.h"
#include "frontend/texture_cache.h"

namespace frontend {

struct SceneStats {
  int drawn = 0;          // renderers drawn this frame
  int culled = 0;         // outside the view or past their layer's cull distance
  int shadowCasters = 0;
  bool hasCamera = false;
};

struct SceneRendererOptions {
  bool shadows = true;
  int shadowMapSize = 2048;
  float shadowRadius = 45;  // metres around the camera's focus that get sun shadows
};

class SceneRenderer {
 public:
  SceneRenderer(TextureCache& textures, MeshCache& meshes, SceneRendererOptions options = {});

  // Draws into the bound framebuffer of the given size.
  void render(const SceneSnapshot& scene, const kv::RenderSettings& settings, int width, int height);
  const SceneStats& stats() const { return stats_; }

 private:
  struct Item {
    const GpuMesh* mesh;
    const kv::Material* material;
    glm::mat4 model;
    glm::vec3 center;
    float radius;
    float depth;  // along the camera's forward axis
    int layer;
    int vehicle;  // slot in the contact-shadow list, -1 for none
    bool transparent;
    bool mirrored;
    bool castShadows;
  };
  struct Sun {
    glm::vec3 direction{0.35f, -0.8f, 0.45f};
    glm::vec3 color{0.9f, 0.88f, 0.82f};
    bool shadows = true;
  };
  struct VehicleShadow {
    glm::mat4 toLocal;
    glm::vec4 box;
    float bottom;
  };

  void gather(const SceneSnapshot& scene, const kv::Camera& camera);
  void gatherVehicles(const SceneSnapshot& scene, glm::vec3 cameraPos);
  Sun sunOf(const SceneSnapshot& scene) const;
  void renderShadowMap(const Sun& sun, glm::vec3 focus);
  void drawSky(const kv::RenderSettings& settings, const kv::Camera& camera, const glm::mat4& invViewProj, const Sun& sun);
  void drawItems(const std::vector<const Item*>& items, bool transparent);
  void setSurfaceFrame(const SceneSnapshot& scene, const kv::RenderSettings& settings, const glm::mat4& viewProj,
                       glm::vec3 cameraPos, const Sun& sun);

  TextureCache& textures_;
  MeshCache& meshes_;
  SceneRendererOptions options_;
  gl::Program surface_, depth_, sky_;
  gl::VertexArray emptyVao_;
  gl::Texture shadowMap_;
  gl::Framebuffer shadowFbo_;
  glm::mat4 shadowMatrix_{1};
  glm::vec3 shadowCenter_{0};
  bool shadowsActive_ = false;

  std::vector<Item> items_;
  std::vector<VehicleShadow> vehicles_;
  std::vector<int> vehicleSlot_;  // snapshot vehicle index -> slot or -1
  SceneStats stats_;
  kv::Material defaultMaterial_;  // for renderers without one

  struct SurfaceUniforms {
    GLint model, normalMatrix, viewProj, uvOffset, color, texture, emission, unlit, cameraPos, sunDir, sunColor,
        ambient, shadows, shadowMap, shadowMatrix, shadowTexel, shadowCenter, shadowRadius, pointCount, pointPos,
        pointColor, vehicleCount, vehicleToLocal, vehicleBox, vehicleBottom, selfVehicle, fog, fogColor, fogDensity;
  } su_{};
};

}  // namespace frontend
