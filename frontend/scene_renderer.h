#pragma once
// The 3D pass: every visible renderer and instanced renderer of the snapshot
// from the main camera, lit by the sun (with a shadow map) and the ambient
// colour, with contact shadows under vehicles and fog; then the sky, decals,
// transparent surfaces and particles. At a render scale below 1 the pass
// draws into a smaller picture that is stretched over the window.
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/render_settings.h"
#include "frontend/gl.h"
#include "frontend/mesh_cache.h"
#include "frontend/render_quality.h"
#include "frontend/scene_snapshot.h"
#include "frontend/texture_cache.h"

namespace frontend {

struct SceneStats {
  int drawn = 0;          // renderers drawn this frame
  int culled = 0;         // outside the view or past their layer's cull distance
  int shadowCasters = 0;   // drawn into the shadow map this frame
  int instances = 0;       // copies drawn by instanced renderers
  int particles = 0;
  bool staticShadowsRedrawn = false;
  float renderScale = 1;
  bool hasCamera = false;
};

struct SceneRendererOptions {
  bool shadows = true;  // off: no sun shadows at any quality
  float shadowRadius = 45;  // metres around the camera's focus that get sun shadows
  // Texels of about 4 cm over the shadowed area at 2048: at twice that size
  // the depth bias grows past the gap under a car body and light leaks
  // through its shadow in stripes (the single tap of 1024 blurs it over).
  RenderQuality quality;
};

class SceneRenderer {
 public:
  SceneRenderer(TextureCache& textures, MeshCache& meshes, SceneRendererOptions options = {});

  // Draws into the default framebuffer of the given size.
  void render(const SceneSnapshot& scene, const kv::RenderSettings& settings, int width, int height);
  const SceneStats& stats() const { return stats_; }

  void setQuality(const RenderQuality& q);
  const RenderQuality& quality() const { return options_.quality; }
  // Clamped to the quality's range.
  void setRenderScale(float scale);
  float renderScale() const { return renderScale_; }

 private:
  struct Item {
    const GpuMesh* mesh;
    const GpuInstances* instances;  // null for a single renderer
    const void* key;                // the renderer, for following its motion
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
    bool moving;  // a vehicle's, or posed differently in recent frames
    bool ground;
  };
  struct Sun {
    glm::vec3 direction{0.35f, -0.8f, 0.45f};
    glm::vec3 color{0.9f, 0.88f, 0.82f};
    bool shadows = true;
  };
  struct VehicleShadow {
    glm::vec4 position;  // footprint centre, w = lowest point's height
    glm::vec4 axes;      // xz of right, xz of forward
    glm::vec2 half;      // half width and length
  };

  // One compiled feature set of the surface shader.
  enum Feature : unsigned {
    Texture = 1,
    Unlit = 2,
    Shadows = 4,
    Contact = 8,
    Points = 16,
    Fog = 32,
    OneTap = 64,
    VertexFog = 128,
    Instanced = 256,
    StillMap = 512,
    // Two bits each: how many vehicles cast contact shadows and how many
    // point lights shine, less one (the shader's loops have fixed lengths).
    ContactCountShift = 10,
    PointCountShift = 12
  };
  struct Surface {
    gl::Program program;
    GLint model, normalMatrix, viewProj, uvOffset, color, emission, cameraPos, sunDir, sunColor, ambient, shadowMatrix,
        shadowTexel, shadowCenter, shadowRadius, pointPos, pointColor, vehiclePos,
        vehicleAxes, vehicleHalf, selfVehicle, fogColor, fogDensity;
    long frame = -1;  // the frame whose uniforms it holds
  };
  // What every surface program of a frame gets.
  struct FrameUniforms {
    glm::mat4 viewProj{1};
    glm::vec3 cameraPos{0}, sunDir{0, -1, 0}, sunColor{1}, ambient{0.5f}, fogColor{0.7f};
    float fogDensity = 0;
    int pointCount = 0;
    glm::vec4 pointPos[4]{};
    glm::vec3 pointColor[4]{};
    int vehicleCount = 0;
    glm::vec4 vehiclePos[4]{}, vehicleAxes[4]{};
    glm::vec2 vehicleHalf[4]{};
    unsigned features = 0;  // Shadows, OneTap, Contact, Points, Fog, VertexFog
  };
  struct ShadowTarget {
    gl::Texture map;
    gl::Framebuffer fbo;
    bool make(int size);
  };
  // How long a renderer has stood still, for the cached shadow map.
  struct Motion {
    glm::mat4 model{1};
    int stillFrames = 0;
    long seen = 0;
  };
  struct ParticleVertex {
    float x, y, z, u, v, r, g, b, a;
  };

  void gather(const SceneSnapshot& scene, const kv::Camera& camera);
  void gatherVehicles(const SceneSnapshot& scene, glm::vec3 cameraPos);
  Sun sunOf(const SceneSnapshot& scene) const;
  void trackMotion();
  void renderShadowMap(const Sun& sun, glm::vec3 focus);
  void drawCasters(const glm::mat4& viewProj, bool still, bool moving);
  void drawParticles(const SceneSnapshot& scene, const kv::Camera& camera, glm::vec3 camPos, const glm::mat4& view);
  void makeShadowTargets();
  bool useSceneTarget(int width, int height);
  void presentSceneTarget(int width, int height);
  void drawSky(const kv::RenderSettings& settings, const kv::Camera& camera, const glm::mat4& invViewProj, const Sun& sun);
  // Surfaces out of every vehicle's or point light's reach are drawn by a
  // variant without that loop, and those wholly outside the sun-shadowed
  // area by one that samples no shadow map.
  bool reachesAnyVehicle(const Item& it) const;
  bool reachesAnyPointLight(const Item& it) const;
  bool reachesShadowArea(const Item& it) const;
  void drawItems(const std::vector<const Item*>& items, bool transparent);
  void prepareFrame(const SceneSnapshot& scene, const kv::RenderSettings& settings, const glm::mat4& viewProj,
                    glm::vec3 cameraPos, const Sun& sun);
  Surface& surface(unsigned features);  // compiled on first use
  void applyFrame(Surface& s);

  TextureCache& textures_;
  MeshCache& meshes_;
  SceneRendererOptions options_;
  gl::Program depth_, depthInstanced_, sky_, particle_, blit_;
  std::map<unsigned, std::unique_ptr<Surface>> surfaces_;
  gl::VertexArray emptyVao_;
  static constexpr int kDrawsPerFlush = 24;  // of the frame's draws, counted in stats_.drawn
  gl::Sampler oneMipLevel_;  // the surfaces' texture filtering where the quality asks for one mipmap level
  ShadowTarget shadow_;       // what surfaces sample
  ShadowTarget stillShadow_;  // still casters only, when cached
  glm::mat4 shadowMatrix_{1};
  glm::vec3 shadowCenter_{0};
  bool shadowsActive_ = false;
  std::size_t stillKey_ = 0;  // what the cached map holds: focus, sun, still casters
  std::unordered_map<const void*, Motion> motion_;

  float renderScale_ = 1;
  gl::Framebuffer sceneFbo_;
  gl::Texture sceneColor_, sceneDepth_;
  int sceneWidth_ = 0, sceneHeight_ = 0;

  gl::VertexArray particleVao_;
  gl::Buffer particleVbo_, particleIbo_;
  std::vector<ParticleVertex> particleVerts_;
  std::vector<unsigned> particleIndices_;

  std::vector<Item> items_;
  std::vector<VehicleShadow> vehicles_;
  std::vector<int> vehicleSlot_;  // snapshot vehicle index -> slot or -1
  FrameUniforms frame_;
  long frameNumber_ = 0;
  SceneStats stats_;
  kv::Material defaultMaterial_;  // for renderers without one
};

}  // namespace frontend
