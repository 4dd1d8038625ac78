/*
 * Draws one frame of the 3D scene with OpenGL. Each frame the snapshot is flattened into a list of
 * items, which are tied to nearby vehicles and marked as still or moving; that list then feeds
 * both the shadow pass and the visible passes. Surfaces are shaded by program variants built on
 * demand from a mask of features, trimmed per item to what can reach it. The picture goes straight
 * to the window, or into a smaller target stretched over it. The steps share member state, so
 * their order in render matters.
 */
#include "frontend/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "frontend/shaders.h"

namespace frontend {

namespace {

// Both limits are tied to the feature mask, where surface() reads each count minus one from two
// bits: 4 is the largest that fits. The uniform uploads in applyFrame also send arrays of these
// lengths.
constexpr int kMaxVehicles = 4;
constexpr int kMaxPointLights = 4;

glm::vec3 v3(kv::Vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 rgb(kv::Color c) { return {c.r, c.g, c.b}; }

// Position and rotation without scale, so its columns are unit axes and its inverse keeps world
// lengths; gatherVehicles relies on both. The glm quaternion constructor used here takes w first.
glm::mat4 poseMatrix(const kv::Transform& t) {
  const kv::Quat q = t.rotation().normalized();
  return glm::translate(glm::mat4(1), v3(t.position())) * glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z));
}

glm::mat4 modelMatrix(const kv::Transform& t) { return glm::scale(poseMatrix(t), v3(t.lossyScale())); }

// Planes of the view volume (inside: dot(n, p) + d >= 0).
struct Frustum {
  glm::vec4 planes[6];
  explicit Frustum(const glm::mat4& m) {
    glm::vec4 row[4];
    // glm stores columns, so row r is collected across the four of them. A point is inside when -w
    // <= x <= w, and likewise for y and z; each inequality gives one plane, such as row 3 + row 0
    // for the left side. The -w <= z form fits the "NO" projections used in this renderer, whose
    // depth runs from -1 to 1.
    for (int r = 0; r < 4; ++r) row[r] = {m[0][r], m[1][r], m[2][r], m[3][r]};
    planes[0] = row[3] + row[0];
    planes[1] = row[3] - row[0];
    planes[2] = row[3] + row[1];
    planes[3] = row[3] - row[1];
    planes[4] = row[3] + row[2];
    planes[5] = row[3] - row[2];
    // Unit normals make the plane equation yield a distance in world units, which sphereVisible
    // compares with a radius.
    for (auto& p : planes) p /= glm::length(glm::vec3(p));
  }
  bool sphereVisible(glm::vec3 c, float r) const {
    // A sphere is rejected when it lies wholly behind one plane. Near a corner of the volume one
    // that is just outside can still pass, which costs a draw but loses nothing visible.
    for (const auto& p : planes)
      if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    return true;
  }
};

bool isTransparent(const kv::Material* m, const GpuMesh& mesh) {
  // One translucent vertex colour is enough to make the whole mesh transparent, whatever its
  // material says. The material may be null.
  return mesh.hasAlpha || (m && (m->transparent || m->decal || m->color.a < 0.999f));
}

}  // namespace

SceneRenderer::SceneRenderer(TextureCache& textures, MeshCache& meshes, SceneRendererOptions options)
    : textures_(textures),
      meshes_(meshes),
      options_(options),
      depth_("depth", shaders::kDepthVertex, shaders::kDepthFragment),
      depthInstanced_("depth instanced", shaders::kDepthInstancedVertex, shaders::kDepthFragment),
      sky_("sky", shaders::kSkyVertex, shaders::kSkyFragment),
      particle_("particles", shaders::kParticleVertex, shaders::kParticleFragment),
      blit_("scene blit", shaders::kBlitVertex, shaders::kBlitFragment),
      emptyVao_(gl::makeVertexArray()),
      oneMipLevel_(gl::makeSampler()) {
  // A sampler object overrides the filtering stored in whichever texture is bound to its unit, so
  // the quality can change without touching the textures themselves.
  const GLuint sampler = oneMipLevel_.get();
  glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
  defaultMaterial_.color = {0.8f, 0.8f, 0.8f, 1};
  sky_.use();
  // The texture units are fixed across this renderer: 0 for the colour picture, 1 for the shadow
  // map, 2 for clouds and 3 for the still casters' map.
  glUniform1i(sky_.uniform("uTexture"), 0);
  glUniform1i(sky_.uniform("uClouds"), 2);
  blit_.use();
  glUniform1i(blit_.uniform("uPicture"), 0);
  surface(0);  // the plainest program, so a shader fault shows at start-up
  makeShadowTargets();
  renderScale_ = options_.quality.maxRenderScale;

  particleVao_ = gl::makeVertexArray();
  particleVbo_ = gl::makeBuffer();
  particleIbo_ = gl::makeBuffer();
  glBindVertexArray(particleVao_.get());
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_.get());
  // The index buffer binding is part of the vertex array's state, so it is made while the vertex
  // array is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIbo_.get());
  const auto stride = static_cast<GLsizei>(sizeof(ParticleVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ParticleVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ParticleVertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ParticleVertex, r)));
  glBindVertexArray(0);
}

bool SceneRenderer::ShadowTarget::make(int size) {
  map = gl::makeTexture();
  glBindTexture(GL_TEXTURE_2D, map.get());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // With comparison on, sampling returns the result of a depth test rather than the depth itself,
  // and linear filtering can then blend neighbouring results into a softer edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  fbo = gl::makeFramebuffer();
  glBindFramebuffer(GL_FRAMEBUFFER, fbo.get());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map.get(), 0);
  // There is no colour attachment, so drawing and reading colour are switched off; otherwise the
  // framebuffer could count as incomplete.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Both handles are dropped on failure, because the rest of the renderer takes a non-empty fbo to
  // mean that the map can be used.
  if (!ok) {
    fbo.reset();
    map.reset();
  }
  return ok;
}

void SceneRenderer::makeShadowTargets() {
  shadow_ = {};
  stillShadow_ = {};
  // Clearing the key makes the next shadow pass fill the new cached map, whose contents are
  // undefined until then.
  stillKey_ = 0;
  const RenderQuality& q = options_.quality;
  if (!options_.shadows || !q.shadows) return;
  // If the cached map cannot be made, shadows still work: renderShadowMap finds no second target
  // and draws all casters into the first. If the first fails, there are no shadows at all.
  if (shadow_.make(q.shadowMapSize) && q.staticShadowCache && !stillShadow_.make(q.shadowMapSize)) stillShadow_ = {};
}

void SceneRenderer::setQuality(const RenderQuality& q) {
  const RenderQuality old = options_.quality;
  options_.quality = q;
  // Reallocating the maps throws away the cached one, so it is done just when a setting that
  // shapes them has changed. The other settings take effect through the next frame's feature mask.
  if (old.shadows != q.shadows || old.shadowMapSize != q.shadowMapSize || old.staticShadowCache != q.staticShadowCache)
    makeShadowTargets();
  // Setting the current scale again clamps it into the new quality's range.
  setRenderScale(renderScale_);
}

void SceneRenderer::setRenderScale(float scale) {
  renderScale_ = std::clamp(scale, options_.quality.minRenderScale, options_.quality.maxRenderScale);
}

SceneRenderer::Sun SceneRenderer::sunOf(const SceneSnapshot& scene) const {
  Sun sun;
  const kv::Light* best = nullptr;
  // The brightest directional light wins; at equal intensity the earlier one stays. Without any,
  // the Sun keeps its default values.
  for (const kv::Light* l : scene.lights)
    if (l->type == kv::LightType::Directional && (!best || l->intensity > best->intensity)) best = l;
  if (best) {
    sun.direction = v3(best->transform().forward());
    sun.color = rgb(best->color) * best->intensity;
    sun.shadows = best->shadows;
  }
  // Normalizing a zero vector would give NaNs that spread into the shadow matrix and the shading,
  // so a missing direction becomes straight down.
  if (glm::length(sun.direction) < 1e-4f) sun.direction = {0, -1, 0};
  sun.direction = glm::normalize(sun.direction);
  return sun;
}

void SceneRenderer::gatherVehicles(const SceneSnapshot& scene, glm::vec3 cameraPos) {
  // Needs the items from gather, where `vehicle` is still an index into the scene's vehicles. It
  // ends by rewriting that field to a slot in vehicles_, which is what trackMotion and drawItems
  // read.
  vehicles_.clear();
  vehicleSlot_.assign(scene.vehicles.size(), -1);
  // The nearest vehicles to the camera get contact shadows.
  std::vector<int> order(scene.vehicles.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  auto dist = [&](int i) { return glm::length(v3(scene.vehicles[i]->transform().position()) - cameraPos); };
  std::sort(order.begin(), order.end(), [&](int a, int b) { return dist(a) < dist(b); });
  if (order.size() > kMaxVehicles) order.resize(kMaxVehicles);

  // Each vehicle's box in its own frame, from the meshes drawn for it, and
  // the height of its lowest point.
  const std::size_t n = scene.vehicles.size();
  // The box starts inverted, so a vehicle that no item belongs to can be recognized afterwards by
  // lo being above hi.
  std::vector<glm::vec3> lo(n, glm::vec3(1e30f)), hi(n, glm::vec3(-1e30f));
  std::vector<float> bottom(n, 1e30f);
  std::vector<glm::mat4> pose(n), toLocal(n);
  for (int i : order) {
    pose[i] = poseMatrix(scene.vehicles[i]->transform());
    toLocal[i] = glm::inverse(pose[i]);
  }
  for (const Item& it : items_) {
    if (it.vehicle < 0 || std::find(order.begin(), order.end(), it.vehicle) == order.end()) continue;
    const Bounds& b = it.mesh->bounds;
    for (int c = 0; c < 8; ++c) {
      // The three bits of c choose min or max per axis: c = 5 (binary 101) takes max x, min y and
      // max z.
      glm::vec4 corner{c & 1 ? b.max.x : b.min.x, c & 2 ? b.max.y : b.min.y, c & 4 ? b.max.z : b.min.z, 1};
      const glm::vec4 world = it.model * corner;
      // The corner goes through world space into the vehicle's unscaled frame, so the box turns
      // with the vehicle and its sides are in world units.
      const glm::vec3 p = glm::vec3(toLocal[it.vehicle] * world);
      lo[it.vehicle] = glm::min(lo[it.vehicle], p);
      hi[it.vehicle] = glm::max(hi[it.vehicle], p);
      bottom[it.vehicle] = std::min(bottom[it.vehicle], world.y);
    }
  }
  auto flat = [](glm::vec3 v, glm::vec2 fallback) {
    glm::vec2 f{v.x, v.z};
    // An axis that points almost straight up has no usable direction on the ground, so the
    // fallback is taken. For forward that is right turned by 90 degrees: (1, 0) gives (0, 1).
    return glm::length(f) > 1e-3f ? glm::normalize(f) : fallback;
  };
  for (int i : order) {
    if (lo[i].x > hi[i].x) continue;  // nothing drawn belongs to it
    const glm::vec3 centre = glm::vec3(pose[i] * glm::vec4((lo[i] + hi[i]) * 0.5f, 1));
    const glm::vec3 half = glm::max((hi[i] - lo[i]) * 0.5f, glm::vec3(0.05f));
    const glm::vec2 right = flat(glm::vec3(pose[i][0]), {1, 0});
    const glm::vec2 forward = flat(glm::vec3(pose[i][2]), {-right.y, right.x});
    vehicleSlot_[i] = static_cast<int>(vehicles_.size());
    // The fourth component of the position carries the lowest point's height; reachesAnyVehicle
    // uses it in place of the centre's y.
    vehicles_.push_back({{centre, bottom[i]}, {right, forward}, {half.x, half.z}});
  }
  // Items of vehicles beyond the nearest four, or without a box, become -1 and are treated from
  // here on like scenery.
  for (Item& it : items_) it.vehicle = it.vehicle >= 0 ? vehicleSlot_[it.vehicle] : -1;
}

void SceneRenderer::gather(const SceneSnapshot& scene, const kv::Camera& camera) {
  // Items hold plain pointers to meshes, materials and renderers, so the list is rebuilt each
  // frame and must not be used after the snapshot's objects are gone.
  items_.clear();
  const glm::vec3 camPos = v3(camera.transform().position());
  const glm::vec3 camFwd = v3(camera.transform().forward());
  for (const DrawItem& d : scene.draws) {
    const GpuMesh* mesh = meshes_.meshFor(*d.filter);
    if (!mesh) continue;
    const kv::Material* material = d.renderer->material().get();
    Item it{};
    it.mesh = mesh;
    it.material = material;
    it.model = modelMatrix(d.object->transform());
    const glm::vec3 s = v3(d.object->transform().lossyScale());
    it.center = glm::vec3(it.model * glm::vec4(v3(mesh->bounds.center()), 1));
    // The largest axis scale keeps the sphere around the mesh under uneven scaling: a scale of (1,
    // 2, 3) triples the radius.
    it.radius = mesh->bounds.radius() * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    // Depth is measured along the view direction, not as straight distance. Sorting and the
    // layers' cull distances both use it.
    it.depth = glm::dot(it.center - camPos, camFwd);
    it.layer = d.object->layer;
    it.vehicle = d.vehicle;
    it.instances = nullptr;
    it.transparent = isTransparent(material, *mesh);
    // An odd number of negative scale factors turns the triangles inside out, so the draw calls
    // swap the front face for such items.
    it.mirrored = s.x * s.y * s.z < 0;
    it.castShadows = d.renderer->castShadows && !it.transparent;
    it.key = d.renderer;
    it.ground = it.layer == kv::layers::Ground;
    items_.push_back(it);
  }
  for (const InstancedDraw& d : scene.instanced) {
    const GpuMesh* mesh = meshes_.meshFor(*d.filter);
    const GpuInstances* copies = mesh ? meshes_.instancesFor(*d.renderer, *mesh) : nullptr;
    if (!copies) continue;
    const kv::Material* material = d.renderer->material.get();
    Item it{};
    it.mesh = mesh;
    it.instances = copies;
    it.key = d.renderer;
    it.material = material;
    it.model = modelMatrix(d.object->transform());
    const glm::vec3 s = v3(d.object->transform().lossyScale());
    // The bounds here cover all the copies, so an instanced set is culled, sorted and lit as one
    // item.
    it.center = glm::vec3(it.model * glm::vec4(v3(copies->bounds.center()), 1));
    it.radius = copies->bounds.radius() * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    it.depth = glm::dot(it.center - camPos, camFwd);
    it.layer = d.object->layer;
    it.vehicle = -1;
    it.transparent = isTransparent(material, *mesh);
    it.mirrored = s.x * s.y * s.z < 0;
    it.castShadows = d.renderer->castShadows && !it.transparent;
    it.ground = it.layer == kv::layers::Ground;
    items_.push_back(it);
  }
}

void SceneRenderer::trackMotion() {
  // A renderer posed differently from the frame before is moving, and stays
  // so until it has stood still for a while (a barrel rolling to a stop
  // would otherwise redraw the cached map every few frames).
  constexpr int kStillAfter = 30;
  for (Item& it : items_) {
    Motion& m = motion_[it.key];
    // A renderer that is new, or was absent last frame, counts as still at once. Scenery therefore
    // enters the cached shadow map on its first frame instead of being drawn as a moving caster
    // for 30 frames.
    const bool fresh = m.seen == 0 || m.seen < frameNumber_ - 1;
    // The matrices are compared exactly, so the slightest change restarts the count; 30 equal
    // frames in a row are needed to become still again.
    m.stillFrames = fresh ? kStillAfter : (m.model == it.model ? m.stillFrames + 1 : 0);
    m.model = it.model;
    m.seen = frameNumber_;
    it.moving = it.vehicle >= 0 || it.mesh->streaming || m.stillFrames < kStillAfter;
  }
  // Entries of vanished renderers are cleared out in batches: with 100 items, once the table holds
  // more than 264. Those seen in this frame or the last one stay.
  if (motion_.size() > items_.size() * 2 + 64)
    std::erase_if(motion_, [this](const auto& e) { return e.second.seen < frameNumber_ - 1; });
}

void SceneRenderer::drawCasters(const glm::mat4& viewProj, bool still, bool moving) {
  // The light's own view volume does the culling, so a caster outside the camera's view can still
  // throw its shadow into it.
  const Frustum box(viewProj);
  const gl::Program* current = nullptr;
  GLint model = -1;
  for (const Item& it : items_) {
    // `still` and `moving` choose which casters to take: the cached path calls this once for each
    // kind, the uncached path once with both set.
    if (!it.castShadows || (it.moving ? !moving : !still) || !box.sphereVisible(it.center, it.radius)) continue;
    ++stats_.shadowCasters;
    const gl::Program& program = it.instances ? depthInstanced_ : depth_;
    // Uniforms belong to a program, so the matrix is sent and the model location looked up again
    // after each switch between plain and instanced casters.
    if (&program != current) {
      program.use();
      glUniformMatrix4fv(program.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
      model = program.uniform("uModel");
      current = &program;
    }
    if (it.mesh->dynamic) {
      // Code-made meshes may be open sheets or wound either way, so both sides are drawn.
      glDisable(GL_CULL_FACE);
    } else {
      // Back faces only: surfaces facing the sun (the ground, road tops) cost
      // nothing and do not shadow themselves.
      glEnable(GL_CULL_FACE);
      glCullFace(GL_FRONT);
      // Outward-facing triangles appear clockwise in this left-handed space; a mirrored model
      // reverses that.
      glFrontFace(it.mirrored ? GL_CCW : GL_CW);
    }
    glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(it.model));
    if (it.instances) {
      glBindVertexArray(it.instances->vao.get());
      glDrawElementsInstanced(GL_TRIANGLES, it.mesh->indexCount, GL_UNSIGNED_INT, nullptr, it.instances->count);
    } else {
      glBindVertexArray(it.mesh->vao.get());
      glDrawElements(GL_TRIANGLES, it.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    }
  }
}

void SceneRenderer::renderShadowMap(const Sun& sun, glm::vec3 focus) {
  const float r = options_.shadowRadius;
  const int size = options_.quality.shadowMapSize;
  // A second target exists just when the quality asks for the cache and it could be made, so its
  // handle serves as the switch.
  const bool cached = static_cast<bool>(stillShadow_.fbo);
  // With a cached map the focus moves in steps of a few metres, so the still
  // casters are drawn again only when it steps.
  if (cached) focus = glm::round(focus / 4.0f) * 4.0f;
  // The up vector must not be parallel to the view direction, or the view matrix degenerates; a
  // nearly vertical sun uses z instead.
  const glm::vec3 up = std::fabs(sun.direction.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  const float reach = 250;
  // The eye sits 250 units towards the sun and the depth range ends at 500, so tall or distant
  // casters on either side of the focus are still caught.
  glm::mat4 view = glm::lookAtLH(focus - sun.direction * reach, focus, up);
  glm::mat4 proj = glm::orthoLH_NO(-r, r, -r, r, 1.0f, reach * 2);
  // Snap the projection to whole texels so shadows do not shimmer as the camera moves.
  const float half = static_cast<float>(size) * 0.5f;
  // This is where the world origin falls, counted in texels. If it lands at 10.3, the projection
  // is shifted by -0.3 texel, so a fixed point in the world keeps its place within a texel from
  // frame to frame.
  glm::vec4 origin = proj * view * glm::vec4(0, 0, 0, 1) * half;
  glm::vec2 offset = (glm::round(glm::vec2(origin)) - glm::vec2(origin)) / half;
  proj[3][0] += offset.x;
  proj[3][1] += offset.y;
  const glm::mat4 viewProj = proj * view;
  // Clip coordinates run from -1 to 1 and texture coordinates from 0 to 1, hence halving and then
  // adding 0.5.
  const glm::mat4 bias = glm::translate(glm::mat4(1), glm::vec3(0.5f)) * glm::scale(glm::mat4(1), glm::vec3(0.5f));
  shadowMatrix_ = bias * viewProj;
  shadowCenter_ = focus;

  glViewport(0, 0, size, size);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depth away from the light, more on steep slopes, so that surfaces do not
  // shadow themselves in stripes.
  glPolygonOffset(1.5f, 3.0f);
  glEnable(GL_CULL_FACE);
  if (cached) {
    // The still casters' map is valid while the focus, the sun and the set
    // of still casters stay the same.
    std::size_t key = std::hash<float>{}(focus.x) ^ (std::hash<float>{}(focus.z) << 1) ^
                      (std::hash<float>{}(sun.direction.x + 3 * sun.direction.y + 7 * sun.direction.z) << 2);
    // Poses need no place in the key: a caster that moves leaves the still set and rejoins it
    // after standing still, and each change alters the key. The mix depends on the order of the
    // items, so a reordered scene also causes a redraw.
    const Frustum box(viewProj);
    for (const Item& it : items_)
      if (it.castShadows && !it.moving && box.sphereVisible(it.center, it.radius))
        key = key * 1099511628211ull ^ std::hash<const void*>{}(it.key);
    if (key != stillKey_) {
      stillKey_ = key;
      stats_.staticShadowsRedrawn = true;
      glBindFramebuffer(GL_FRAMEBUFFER, stillShadow_.fbo.get());
      glClear(GL_DEPTH_BUFFER_BIT);
      drawCasters(viewProj, true, false);
    }
    // The moving casters get a map of their own, cleared every frame; the
    // surfaces take the darker of the two.
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_.fbo.get());
    glClear(GL_DEPTH_BUFFER_BIT);
    drawCasters(viewProj, false, true);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_.fbo.get());
    glClear(GL_DEPTH_BUFFER_BIT);
    drawCasters(viewProj, true, true);
  }
  // These states are global to the context; left on, the offset would shift the visible surfaces
  // as well.
  glDisable(GL_POLYGON_OFFSET_FILL);
  glCullFace(GL_BACK);
}

void SceneRenderer::drawSky(const kv::RenderSettings& settings, const kv::Camera& camera, const glm::mat4& invViewProj,
                            const Sun& sun) {
  const kv::Material* skyMat = settings.skybox.get();
  // Without a sky material the camera's background colour is the base, and the horizon is that
  // colour mixed halfway with white.
  const glm::vec3 base = skyMat ? rgb(skyMat->color) : rgb(camera.backgroundColor);
  const glm::vec3 horizon = glm::mix(base, glm::vec3(1), 0.5f);
  sky_.use();
  glUniformMatrix4fv(sky_.uniform("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(invViewProj));
  glUniform3fv(sky_.uniform("uZenith"), 1, glm::value_ptr(base * 0.9f));
  glUniform3fv(sky_.uniform("uHorizon"), 1, glm::value_ptr(horizon));
  glUniform3fv(sky_.uniform("uGround"), 1, glm::value_ptr(glm::mix(horizon, rgb(settings.ambientLight), 0.5f) * 0.8f));
  glUniform3fv(sky_.uniform("uSunDir"), 1, glm::value_ptr(sun.direction));
  glUniform3fv(sky_.uniform("uSunColor"), 1, glm::value_ptr(sun.color));
  const bool hasTexture = skyMat && skyMat->mainTexture;
  glUniform1i(sky_.uniform("uHasTexture"), hasTexture ? 1 : 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, hasTexture ? textures_.get(skyMat->mainTexture) : textures_.white());
  glUniform3fv(sky_.uniform("uTint"), 1, glm::value_ptr(skyMat ? rgb(skyMat->color) : glm::vec3(1)));
  // A cloud layer: the sky material's "_CloudTex", laid over the sky like a ceiling.
  std::shared_ptr<kv::Texture> clouds;
  if (skyMat) {
    auto c = skyMat->textures.find("_CloudTex");
    if (c != skyMat->textures.end()) clouds = c->second;
  }
  glUniform1i(sky_.uniform("uHasClouds"), clouds ? 1 : 0);
  if (clouds) {
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, textures_.get(clouds));
    // Unit 0 is made active again because drawItems binds its textures without choosing a unit.
    glActiveTexture(GL_TEXTURE0);
  }
  glUniform1i(sky_.uniform("uFog"), settings.fog ? 1 : 0);
  glUniform3fv(sky_.uniform("uFogColor"), 1, glm::value_ptr(rgb(settings.fogColor)));
  // Drawn after the opaque surfaces on the far plane: only uncovered pixels pay for it.
  glEnable(GL_DEPTH_TEST);
  // The cleared depth equals that of the far plane, so GL_LESS would reject the sky everywhere.
  // Both depth settings are put back after the draw.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  // The triangle uses no vertex attributes, but a core profile still needs a vertex array bound in
  // order to draw.
  glBindVertexArray(emptyVao_.get());
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
}

SceneRenderer::Surface& SceneRenderer::surface(unsigned features) {
  // Variants are kept for the renderer's lifetime, one for each mask asked for. The first use of a
  // mask compiles and links a program, which can cost time in the middle of a frame.
  auto& slot = surfaces_[features];
  if (slot) return *slot;
  std::string defines = "#version 330 core\n";
  const std::pair<Feature, const char*> names[] = {{Texture, "TEXTURE"}, {Unlit, "UNLIT"},        {Shadows, "SHADOWS"},
                                                   {Contact, "CONTACT"}, {Points, "POINTS"},      {Fog, "FOG"},
                                                   {OneTap, "ONE_TAP"},  {VertexFog, "VERTEX_FOG"}, {Instanced, "INSTANCED"},
                                                   {StillMap, "STILL_MAP"}};
  for (const auto& [flag, name] : names)
    if (features & flag) defines += std::string("#define ") + name + "\n";
  // Counts are stored minus one: three point lights are stored as 2 and give POINTS_N 3. With the
  // feature absent the bits are zero and the define is 1.
  defines += "#define CONTACT_N " + std::to_string(((features >> ContactCountShift) & 3u) + 1) + "\n";
  defines += "#define POINTS_N " + std::to_string(((features >> PointCountShift) & 3u) + 1) + "\n";
  const std::string vertex = defines + shaders::kSurfaceVertexBody;
  const std::string fragment = defines + shaders::kSurfaceFragmentBody;
  auto s = std::make_unique<Surface>();
  s->program = gl::Program("surface", vertex.c_str(), fragment.c_str());
  const GLuint p = s->program.id();
  // A uniform that a variant does not use has location -1, which OpenGL silently ignores when it
  // is set. That lets applyFrame and drawItems set the whole list without checking features.
  auto u = [p](const char* n) { return glGetUniformLocation(p, n); };
  s->model = u("uModel");
  s->normalMatrix = u("uNormalMatrix");
  s->viewProj = u("uViewProj");
  s->uvOffset = u("uUVOffset");
  s->color = u("uColor");
  s->emission = u("uEmission");
  s->cameraPos = u("uCameraPos");
  s->sunDir = u("uSunDir");
  s->sunColor = u("uSunColor");
  s->ambient = u("uAmbient");
  s->shadowMatrix = u("uShadowMatrix");
  s->shadowTexel = u("uShadowTexel");
  s->shadowCenter = u("uShadowCenter");
  s->shadowRadius = u("uShadowRadius");
  s->pointPos = u("uPointPos");
  s->pointColor = u("uPointColor");
  s->vehiclePos = u("uVehiclePos");
  s->vehicleAxes = u("uVehicleAxes");
  s->vehicleHalf = u("uVehicleHalf");
  s->selfVehicle = u("uSelfVehicle");
  s->fogColor = u("uFogColor");
  s->fogDensity = u("uFogDensity");
  s->program.use();
  // Sampler units are stored in the program, so setting them once after linking is enough.
  glUniform1i(u("uTexture"), 0);
  glUniform1i(u("uShadowMap"), 1);
  glUniform1i(u("uStillShadowMap"), 3);
  slot = std::move(s);
  return *slot;
}

void SceneRenderer::prepareFrame(const SceneSnapshot& scene, const kv::RenderSettings& settings,
                                 const glm::mat4& viewProj, glm::vec3 cameraPos, const Sun& sun) {
  // Collects what all surfaces share this frame. It runs after gatherVehicles and after the shadow
  // decision, since it copies vehicles_ and reads shadowsActive_.
  FrameUniforms& f = frame_;
  f.viewProj = viewProj;
  f.cameraPos = cameraPos;
  f.sunDir = sun.direction;
  f.sunColor = sun.color;
  f.ambient = rgb(settings.ambientLight);
  f.fogColor = rgb(settings.fogColor);
  f.fogDensity = settings.fogDensity;

  // The nearest point and spot lights.
  std::vector<const kv::Light*> points;
  for (const kv::Light* l : scene.lights)
    if (l->type != kv::LightType::Directional) points.push_back(l);
  auto d = [&](const kv::Light* l) { return glm::length(v3(l->transform().position()) - cameraPos); };
  std::sort(points.begin(), points.end(), [&](auto* a, auto* b) { return d(a) < d(b); });
  if (points.size() > kMaxPointLights) points.resize(kMaxPointLights);
  f.pointCount = static_cast<int>(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    // The fourth component is the light's range, kept above zero; reachesAnyPointLight uses it
    // too.
    f.pointPos[i] = glm::vec4(v3(points[i]->transform().position()), std::max(points[i]->range, 0.01f));
    f.pointColor[i] = rgb(points[i]->color) * points[i]->intensity;
  }
  f.vehicleCount = static_cast<int>(vehicles_.size());
  for (std::size_t i = 0; i < vehicles_.size(); ++i) {
    f.vehiclePos[i] = vehicles_[i].position;
    f.vehicleAxes[i] = vehicles_[i].axes;
    f.vehicleHalf[i] = vehicles_[i].half;
  }
  const RenderQuality& q = options_.quality;
  const unsigned shadowBits = Shadows | (q.oneTapShadows ? OneTap : 0u) | (stillShadow_.fbo ? StillMap : 0u);
  // The mask describes the most any item could need this frame; drawItems takes bits away from it
  // and adds those for texture, unlit and instancing.
  f.features = (shadowsActive_ ? shadowBits : 0u) | (f.vehicleCount > 0 ? Contact : 0u) |
               (f.pointCount > 0 ? Points : 0u) | (settings.fog ? (q.vertexFog ? Fog | VertexFog : Fog) : 0u);
  if (f.vehicleCount > 0) f.features |= static_cast<unsigned>(f.vehicleCount - 1) << ContactCountShift;
  if (f.pointCount > 0) f.features |= static_cast<unsigned>(f.pointCount - 1) << PointCountShift;
  glActiveTexture(GL_TEXTURE1);
  // The maps stay bound to units 1 and 3 for the whole 3D pass, so the surface draws change just
  // unit 0.
  glBindTexture(GL_TEXTURE_2D, shadow_.map ? shadow_.map.get() : 0);
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D, stillShadow_.map ? stillShadow_.map.get() : 0);
  glActiveTexture(GL_TEXTURE0);
}

void SceneRenderer::applyFrame(Surface& s) {
  // Each program gets the shared uniforms once a frame, however often the opaque, decal and
  // transparent passes return to it. The program must already be in use when this is called.
  if (s.frame == frameNumber_) return;
  s.frame = frameNumber_;
  const FrameUniforms& f = frame_;
  glUniformMatrix4fv(s.viewProj, 1, GL_FALSE, glm::value_ptr(f.viewProj));
  glUniform3fv(s.cameraPos, 1, glm::value_ptr(f.cameraPos));
  glUniform3fv(s.sunDir, 1, glm::value_ptr(f.sunDir));
  glUniform3fv(s.sunColor, 1, glm::value_ptr(f.sunColor));
  glUniform3fv(s.ambient, 1, glm::value_ptr(f.ambient));
  glUniformMatrix4fv(s.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix_));
  // The size of one shadow texel in world units: a radius of 64 with a 2048 map would give 128 /
  // 2048 = 0.0625.
  glUniform1f(s.shadowTexel, 2 * options_.shadowRadius / static_cast<float>(options_.quality.shadowMapSize));
  glUniform3fv(s.shadowCenter, 1, glm::value_ptr(shadowCenter_));
  glUniform1f(s.shadowRadius, options_.shadowRadius);
  glUniform4fv(s.pointPos, kMaxPointLights, glm::value_ptr(f.pointPos[0]));
  glUniform3fv(s.pointColor, kMaxPointLights, glm::value_ptr(f.pointColor[0]));
  glUniform4fv(s.vehiclePos, kMaxVehicles, glm::value_ptr(f.vehiclePos[0]));
  glUniform4fv(s.vehicleAxes, kMaxVehicles, glm::value_ptr(f.vehicleAxes[0]));
  glUniform2fv(s.vehicleHalf, kMaxVehicles, glm::value_ptr(f.vehicleHalf[0]));
  glUniform3fv(s.fogColor, 1, glm::value_ptr(f.fogColor));
  glUniform1f(s.fogDensity, f.fogDensity);
}

// Whether any vehicle's contact shadow can fall on the item: its footprint
// and the height range under it, against the item's bounding sphere.
bool SceneRenderer::reachesAnyVehicle(const Item& it) const {
  for (int i = 0; i < frame_.vehicleCount; ++i) {
    // The half-diagonal of the footprint, slightly enlarged. Together with the extra 1.5 below,
    // the test errs towards keeping the contact shadow.
    const float footprint = glm::length(frame_.vehicleHalf[i]) * 1.15f;
    const glm::vec3 centre{frame_.vehiclePos[i].x, frame_.vehiclePos[i].w, frame_.vehiclePos[i].z};
    if (glm::length(it.center - centre) < it.radius + footprint + 1.5f) return true;
  }
  return false;
}

bool SceneRenderer::reachesAnyPointLight(const Item& it) const {
  for (int i = 0; i < frame_.pointCount; ++i)
    if (glm::length(it.center - glm::vec3(frame_.pointPos[i])) < it.radius + frame_.pointPos[i].w) return true;
  return false;
}

bool SceneRenderer::reachesShadowArea(const Item& it) const {
  if (!shadowsActive_) return false;
  // Height is ignored: the area counts as an upright cylinder around the focus.
  const glm::vec2 away{it.center.x - shadowCenter_.x, it.center.z - shadowCenter_.z};
  return glm::length(away) < it.radius + options_.shadowRadius;
}

void SceneRenderer::drawItems(const std::vector<const Item*>& items, bool transparent) {
  if (transparent) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces are still tested against depth but do not write it, so one does not
    // hide another drawn later behind it.
    glDepthMask(GL_FALSE);
  }
  const bool contactGroundOnly = options_.quality.contactOnGroundOnly;
  const Surface* current = nullptr;
  GLuint boundTexture = 0;
  // Unbinding makes the real state match boundTexture, which the check further down relies on.
  glBindTexture(GL_TEXTURE_2D, 0);
  for (const Item* it : items) {
    const kv::Material& m = it->material ? *it->material : defaultMaterial_;
    const GLuint texture = textures_.get(m.mainTexture);
    unsigned features = frame_.features | (texture != textures_.white() ? Texture : 0u) | (m.unlit ? Unlit : 0u) |
                        (it->instances ? Instanced : 0u);
    if ((contactGroundOnly && !it->ground) || !reachesAnyVehicle(*it))
      features &= ~(static_cast<unsigned>(Contact) | 3u << ContactCountShift);
    if (!reachesAnyPointLight(*it)) features &= ~(static_cast<unsigned>(Points) | 3u << PointCountShift);
    if (!reachesShadowArea(*it)) features &= ~static_cast<unsigned>(Shadows | OneTap | StillMap);
    Surface& s = surface(features);
    // A newly built variant is already in use but has not received this frame's uniforms; it
    // differs from `current`, so it passes through here too.
    if (&s != current) {
      s.program.use();
      applyFrame(s);
      current = &s;
    }
    // Decals and marks made by code (skidmarks) lie on a surface: pull them
    // towards the camera.
    const bool onSurface = transparent && (m.decal || it->mesh->dynamic);
    if (onSurface) {
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(-1.0f, -2.0f);
    }
    if (it->mesh->dynamic) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
      glFrontFace(it->mirrored ? GL_CCW : GL_CW);
    }
    // Normals need the inverse transpose, or uneven scaling would tilt them off their surfaces.
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(it->model)));
    glUniformMatrix4fv(s.model, 1, GL_FALSE, glm::value_ptr(it->model));
    glUniformMatrix3fv(s.normalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
    const kv::Vec2 offset = m.GetTextureOffset("_MainTex");
    glUniform2f(s.uvOffset, offset.x, offset.y);
    glUniform4f(s.color, m.color.r, m.color.g, m.color.b, m.color.a);
    glUniform1f(s.emission, m.emission);
    glUniform1i(s.selfVehicle, it->vehicle);
    // Only a variant that samples the texture needs it bound, and only when
    // it changes: a software rasterizer revalidates the bound textures at
    // the next draw after each change.
    if ((features & Texture) && texture != boundTexture) glBindTexture(GL_TEXTURE_2D, boundTexture = texture);
    if (it->instances) {
      glBindVertexArray(it->instances->vao.get());
      glDrawElementsInstanced(GL_TRIANGLES, it->mesh->indexCount, GL_UNSIGNED_INT, nullptr, it->instances->count);
      stats_.instances += it->instances->count;
    } else {
      glBindVertexArray(it->mesh->vao.get());
      glDrawElements(GL_TRIANGLES, it->mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    }
    if (onSurface) glDisable(GL_POLYGON_OFFSET_FILL);
    ++stats_.drawn;
    // A software rasterizer starts on what it was given only at a flush,
    // and until then this thread prepares draws while its rasterizing
    // threads wait: handing over the pass in parts lets both work at once.
    if (stats_.drawn % kDrawsPerFlush == 0) glFlush();
  }
  if (transparent) {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
}

void SceneRenderer::drawParticles(const SceneSnapshot& scene, const kv::Camera& camera, glm::vec3 camPos,
                                  const glm::mat4& view) {
  // Camera-facing corners from the view's own right and up axes.
  const glm::vec3 right{view[0][0], view[1][0], view[2][0]};
  // The rows of the view matrix are the camera's axes in world space, so quads built from them
  // face the camera even when it rolls.
  const glm::vec3 up{view[0][1], view[1][1], view[2][1]};
  const glm::vec3 fwd = v3(camera.transform().forward());
  const float farCull = camera.farClipPlane;
  struct Sprite {
    glm::vec3 p;
    float size, depth;
    glm::vec4 color;
  };
  std::vector<Sprite> blended, glowing;
  for (const kv::ParticleEmitter* e : scene.emitters) {
    for (const kv::Particle& p : e->particles()) {
      const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
      const glm::vec3 pos = v3(p.position);
      const float depth = glm::dot(pos - camPos, fwd);
      // Sprites behind the camera or almost touching it are dropped, as are those past the far
      // plane.
      if (depth < 0.05f || depth > farCull) continue;
      const kv::Color a = e->startColor, b = e->endColor;
      const glm::vec4 c{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
      const float size = e->startSize + (e->endSize - e->startSize) * t;
      (e->additive ? glowing : blended).push_back({pos, size * 0.5f, depth, c});
    }
  }
  if (blended.empty() && glowing.empty()) return;
  // Ordinary blending depends on order, so those sprites go far to near. Additive ones sum to the
  // same result in any order and need no sort.
  std::sort(blended.begin(), blended.end(), [](const Sprite& a, const Sprite& b) { return a.depth > b.depth; });

  particleVerts_.clear();
  particleIndices_.clear();
  auto quad = [&](const Sprite& sp) {
    const unsigned first = static_cast<unsigned>(particleVerts_.size());
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& k : corners) {
      const glm::vec3 p = sp.p + (right * k[0] + up * k[1]) * sp.size;
      particleVerts_.push_back({p.x, p.y, p.z, k[0], k[1], sp.color.r, sp.color.g, sp.color.b, sp.color.a});
    }
    // Each sprite takes four vertices and six indices, two triangles sharing the diagonal from
    // corner 0 to corner 2.
    for (unsigned i : {0u, 1u, 2u, 0u, 2u, 3u}) particleIndices_.push_back(first + i);
  };
  for (const Sprite& sp : blended) quad(sp);
  for (const Sprite& sp : glowing) quad(sp);
  stats_.particles = static_cast<int>(blended.size() + glowing.size());

  glBindVertexArray(particleVao_.get());
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_.get());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleVerts_.size() * sizeof(ParticleVertex)),
               particleVerts_.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIbo_.get());
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleIndices_.size() * sizeof(unsigned)),
               particleIndices_.data(), GL_STREAM_DRAW);
  particle_.use();
  glUniformMatrix4fv(particle_.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(frame_.viewProj));
  glUniform3fv(particle_.uniform("uCameraPos"), 1, glm::value_ptr(camPos));
  // A density of zero stands for fog being off, so a single program serves both cases.
  glUniform1f(particle_.uniform("uFogDensity"), (frame_.features & Fog) ? frame_.fogDensity : 0.0f);
  glUniform3fv(particle_.uniform("uFogColor"), 1, glm::value_ptr(frame_.fogColor));
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  if (!blended.empty()) {
    glUniform1i(particle_.uniform("uAdditive"), 0);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(blended.size() * 6), GL_UNSIGNED_INT, nullptr);
  }
  if (!glowing.empty()) {
    glUniform1i(particle_.uniform("uAdditive"), 1);
    glBlendFunc(GL_ONE, GL_ONE);
    // The additive sprites follow the blended ones in the same index buffer, so the draw starts at
    // a byte offset: 10 blended sprites put it at 10 x 6 x 4 = 240.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(glowing.size() * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(blended.size() * 6 * sizeof(unsigned)));
  }
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

bool SceneRenderer::useSceneTarget(int width, int height) {
  // At practically full scale the extra target and the stretch would gain nothing, so the pass
  // draws into the window and returns false.
  if (renderScale_ >= 0.999f) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    sceneWidth_ = width;
    sceneHeight_ = height;
    return false;
  }
  // A 1280 x 720 window at scale 0.75 gives 960 x 540. The lower limit of 1 keeps a tiny window
  // from asking for an empty texture.
  const int w = std::max(1, static_cast<int>(std::lround(width * renderScale_)));
  const int h = std::max(1, static_cast<int>(std::lround(height * renderScale_)));
  if (!sceneFbo_ || w != sceneWidth_ || h != sceneHeight_) {
    sceneColor_ = gl::makeTexture();
    glBindTexture(GL_TEXTURE_2D, sceneColor_.get());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    sceneDepth_ = gl::makeTexture();
    glBindTexture(GL_TEXTURE_2D, sceneDepth_.get());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    sceneFbo_ = gl::makeFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_.get(), 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, sceneDepth_.get(), 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      // If the target cannot be made, the frame is drawn at full size into the window. The empty
      // handle causes another try on the next scaled frame.
      sceneFbo_.reset();
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      sceneWidth_ = width;
      sceneHeight_ = height;
      return false;
    }
    sceneWidth_ = w;
    sceneHeight_ = h;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_.get());
  return true;
}

void SceneRenderer::presentSceneTarget(int width, int height) {
  // A triangle over the window, sampling the smaller picture with filtering.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  // The window's own depth buffer was not cleared this frame, so the triangle must not be tested
  // against it.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  blit_.use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, sceneColor_.get());
  glBindVertexArray(emptyVao_.get());
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

void SceneRenderer::render(const SceneSnapshot& scene, const kv::RenderSettings& settings, int width, int height) {
  stats_ = {};
  glClearColor(0.07f, 0.08f, 0.1f, 1);
  const kv::Camera* camera = scene.mainCamera();
  // With no camera or no area there is nothing to project, and a height of zero would break the
  // aspect ratio; the window is just cleared.
  if (!camera || width <= 0 || height <= 0) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, std::max(width, 0), std::max(height, 0));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  stats_.hasCamera = true;

  const kv::Transform& ct = camera->transform();
  // The shake offset is turned by the camera's rotation, so it moves along the view's own axes: an
  // x offset shakes sideways wherever the camera looks.
  const glm::mat4 pose = glm::translate(glm::mat4(1), v3(ct.rotation() * camera->shakeOffset)) * poseMatrix(ct);
  const glm::vec3 camPos = glm::vec3(pose[3]);
  const glm::mat4 view = glm::inverse(pose);
  const float nearClip = std::max(camera->nearClipPlane, 0.01f);
  // Keeping far at least one unit beyond near, and near above zero, protects the projection from
  // dividing by zero.
  const float farClip = std::max(camera->farClipPlane, nearClip + 1);
  const glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(std::clamp(camera->fieldOfView, 1.0f, 179.0f)),
                                               static_cast<float>(width) / static_cast<float>(height), nearClip, farClip);
  const glm::mat4 viewProj = proj * view;

  // The counter moves on before anything else runs, because trackMotion compares with the frame
  // before and applyFrame uses it to see which programs are up to date.
  ++frameNumber_;
  gather(scene, *camera);
  gatherVehicles(scene, camPos);
  trackMotion();
  const Sun sun = sunOf(scene);

  // A sun near or below the horizon casts no shadows, as its rays would run almost level through
  // the shadow box.
  shadowsActive_ = static_cast<bool>(shadow_.fbo) && sun.shadows && sun.direction.y < -0.05f;
  if (shadowsActive_) {
    const glm::vec3 fwd = v3(ct.forward());
    // The shadow area is centred half its radius ahead of the camera, so less of it is spent
    // behind the view. The tiny y term keeps the vector from being zero when the camera looks
    // straight up or down.
    glm::vec3 focus = camPos + glm::normalize(glm::vec3(fwd.x, 0, fwd.z) + glm::vec3(0, 1e-4f, 0)) * (options_.shadowRadius * 0.5f);
    renderShadowMap(sun, focus);
  }

  const bool scaled = useSceneTarget(width, height);
  stats_.renderScale = scaled ? renderScale_ : 1.0f;
  // The shadow pass leaves its own viewport behind, so it is set again here, to the size
  // useSceneTarget chose.
  glViewport(0, 0, sceneWidth_, sceneHeight_);
  // Only the target the 3D pass draws into is cleared: a smaller picture is
  // stretched over every pixel of the window, which the UI then draws on
  // without depth, so clearing the window as well would cost a full-size
  // pass for nothing.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // Visible items: inside the view and nearer than their layer's cull distance.
  const Frustum frustum(viewProj);
  std::vector<const Item*> opaque, decals, transparent;
  for (const Item& it : items_) {
    // A layer number outside 0 to 31 has no entry in the table and is treated as having no
    // distance limit, as is an entry of 0.
    const float layerCull = it.layer >= 0 && it.layer < 32 ? camera->layerCullDistances[it.layer] : 0;
    if ((layerCull > 0 && it.depth > layerCull) || !frustum.sphereVisible(it.center, it.radius)) {
      ++stats_.culled;
      continue;
    }
    if (!it.transparent) opaque.push_back(&it);
    else if (it.material && it.material->decal) decals.push_back(&it);
    else transparent.push_back(&it);
  }
  // Near to far, so hidden pixels fail the depth test before they are shaded;
  // except the ground, which lies under nearly everything else: roads, walls
  // and vehicles drawn first hide the pixels of it they cover, and within it
  // the smaller pieces (roads on the terrain) go before the larger.
  std::sort(opaque.begin(), opaque.end(), [](const Item* a, const Item* b) {
    // Ground sorts after everything else: a road piece of radius 20 comes before terrain of radius
    // 500, and both after a wall at any depth.
    if (a->ground != b->ground) return b->ground;
    return a->ground ? a->radius < b->radius : a->depth < b->depth;
  });
  // Surfaces wholly outside the shadowed area go first: they sample no
  // shadow map, so a software rasterizer need not finish this frame's
  // shadow pass before taking them, and this thread prepares them while it
  // does (a draw that samples the map waits for the pass: about a
  // millisecond a frame).
  std::stable_partition(opaque.begin(), opaque.end(),
                        [this](const Item* it) { return !it->ground && !reachesShadowArea(*it); });
  // Far to near, since each surface blends over what is already there. Decals are not sorted and
  // keep the scene's order.
  std::sort(transparent.begin(), transparent.end(), [](const Item* a, const Item* b) { return a->depth > b->depth; });

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Every picture of the 3D pass samples through unit 0 (the surfaces'
  // textures, the sky's panorama): the sampler replaces their own filtering.
  if (options_.quality.oneMipLevel) glBindSampler(0, oneMipLevel_.get());
  prepareFrame(scene, settings, viewProj, camPos, sun);
  // Opaque surfaces fill the depth buffer first; the sky takes the uncovered pixels; decals then
  // blend onto the surfaces under them, before the transparent items and particles that may float
  // in front.
  drawItems(opaque, false);
  drawSky(settings, *camera, glm::inverse(viewProj), sun);
  drawItems(decals, true);
  drawItems(transparent, true);
  drawParticles(scene, *camera, camPos, view);
  // A sampler left on unit 0 would also override the filtering of whatever is drawn there
  // afterwards, such as the stretch to the window.
  glBindSampler(0, 0);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  if (scaled) {
    presentSceneTarget(width, height);
    glFlush();  // the stretch is rasterized while the UI is prepared
  }
  glBindVertexArray(0);
}

}  // namespace frontend
