#include "frontend/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "frontend/shaders.h"

namespace frontend {

namespace {

constexpr int kMaxVehicles = 8;
constexpr int kMaxPointLights = 4;

glm::vec3 v3(kv::Vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 rgb(kv::Color c) { return {c.r, c.g, c.b}; }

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
    for (int r = 0; r < 4; ++r) row[r] = {m[0][r], m[1][r], m[2][r], m[3][r]};
    planes[0] = row[3] + row[0];
    planes[1] = row[3] - row[0];
    planes[2] = row[3] + row[1];
    planes[3] = row[3] - row[1];
    planes[4] = row[3] + row[2];
    planes[5] = row[3] - row[2];
    for (auto& p : planes) p /= glm::length(glm::vec3(p));
  }
  bool sphereVisible(glm::vec3 c, float r) const {
    for (const auto& p : planes)
      if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    return true;
  }
};

bool isTransparent(const kv::Material* m, const GpuMesh& mesh) {
  return mesh.hasAlpha || (m && (m->transparent || m->color.a < 0.999f));
}

}  // namespace

SceneRenderer::SceneRenderer(TextureCache& textures, MeshCache& meshes, SceneRendererOptions options)
    : textures_(textures),
      meshes_(meshes),
      options_(options),
      surface_("surface", shaders::kSurfaceVertex, shaders::kSurfaceFragment),
      depth_("depth", shaders::kDepthVertex, shaders::kDepthFragment),
      sky_("sky", shaders::kSkyVertex, shaders::kSkyFragment),
      emptyVao_(gl::makeVertexArray()) {
  defaultMaterial_.color = {0.8f, 0.8f, 0.8f, 1};
  const GLuint p = surface_.id();
  auto u = [p](const char* n) { return glGetUniformLocation(p, n); };
  su_ = {u("uModel"), u("uNormalMatrix"), u("uViewProj"), u("uUVOffset"), u("uColor"), u("uTexture"),
         u("uEmission"), u("uUnlit"), u("uCameraPos"), u("uSunDir"), u("uSunColor"), u("uAmbient"),
         u("uShadows"), u("uShadowMap"), u("uShadowMatrix"), u("uShadowTexel"), u("uShadowCenter"),
         u("uShadowRadius"), u("uPointCount"), u("uPointPos"), u("uPointColor"), u("uVehicleCount"),
         u("uVehicleToLocal"), u("uVehicleBox"), u("uVehicleBottom"), u("uSelfVehicle"), u("uFog"),
         u("uFogColor"), u("uFogDensity")};
  surface_.use();
  glUniform1i(su_.texture, 0);
  glUniform1i(su_.shadowMap, 1);
  sky_.use();
  glUniform1i(sky_.uniform("uTexture"), 0);

  if (options_.shadows) {
    shadowMap_ = gl::makeTexture();
    glBindTexture(GL_TEXTURE_2D, shadowMap_.get());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, options_.shadowMapSize, options_.shadowMapSize, 0,
                 GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    shadowFbo_ = gl::makeFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_.get(), 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      shadowFbo_.reset();
      shadowMap_.reset();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
}

SceneRenderer::Sun SceneRenderer::sunOf(const SceneSnapshot& scene) const {
  Sun sun;
  const kv::Light* best = nullptr;
  for (const kv::Light* l : scene.lights)
    if (l->type == kv::LightType::Directional && (!best || l->intensity > best->intensity)) best = l;
  if (best) {
    sun.direction = v3(best->transform().forward());
    sun.color = rgb(best->color) * best->intensity;
    sun.shadows = best->shadows;
  }
  if (glm::length(sun.direction) < 1e-4f) sun.direction = {0, -1, 0};
  sun.direction = glm::normalize(sun.direction);
  return sun;
}

void SceneRenderer::gatherVehicles(const SceneSnapshot& scene, glm::vec3 cameraPos) {
  vehicles_.clear();
  vehicleSlot_.assign(scene.vehicles.size(), -1);
  // The nearest vehicles to the camera get contact shadows.
  std::vector<int> order(scene.vehicles.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  auto dist = [&](int i) { return glm::length(v3(scene.vehicles[i]->transform().position()) - cameraPos); };
  std::sort(order.begin(), order.end(), [&](int a, int b) { return dist(a) < dist(b); });
  if (order.size() > kMaxVehicles) order.resize(kMaxVehicles);

  std::vector<glm::vec3> lo(scene.vehicles.size(), glm::vec3(1e30f)), hi(scene.vehicles.size(), glm::vec3(-1e30f));
  std::vector<glm::mat4> toLocal(scene.vehicles.size());
  for (int i : order) toLocal[i] = glm::inverse(poseMatrix(scene.vehicles[i]->transform()));
  for (const Item& it : items_) {
    if (it.vehicle < 0 || std::find(order.begin(), order.end(), it.vehicle) == order.end()) continue;
    const Bounds& b = it.mesh->bounds;
    for (int c = 0; c < 8; ++c) {
      glm::vec4 corner{c & 1 ? b.max.x : b.min.x, c & 2 ? b.max.y : b.min.y, c & 4 ? b.max.z : b.min.z, 1};
      glm::vec3 p = glm::vec3(toLocal[it.vehicle] * it.model * corner);
      lo[it.vehicle] = glm::min(lo[it.vehicle], p);
      hi[it.vehicle] = glm::max(hi[it.vehicle], p);
    }
  }
  for (int i : order) {
    if (lo[i].x > hi[i].x) continue;  // nothing drawn belongs to it
    glm::vec3 c = (lo[i] + hi[i]) * 0.5f, h = glm::max((hi[i] - lo[i]) * 0.5f, glm::vec3(0.05f));
    vehicleSlot_[i] = static_cast<int>(vehicles_.size());
    vehicles_.push_back({toLocal[i], {c.x, c.z, h.x, h.z}, lo[i].y});
  }
  for (Item& it : items_) it.vehicle = it.vehicle >= 0 ? vehicleSlot_[it.vehicle] : -1;
}

void SceneRenderer::gather(const SceneSnapshot& scene, const kv::Camera& camera) {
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
    it.radius = mesh->bounds.radius() * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    it.depth = glm::dot(it.center - camPos, camFwd);
    it.layer = d.object->layer;
    it.vehicle = d.vehicle;
    it.transparent = isTransparent(material, *mesh);
    it.mirrored = s.x * s.y * s.z < 0;
    it.castShadows = d.renderer->castShadows && !it.transparent;
    items_.push_back(it);
  }
}

void SceneRenderer::renderShadowMap(const Sun& sun, glm::vec3 focus) {
  const float r = options_.shadowRadius;
  const glm::vec3 up = std::fabs(sun.direction.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  const float reach = 250;
  glm::mat4 view = glm::lookAtLH(focus - sun.direction * reach, focus, up);
  glm::mat4 proj = glm::orthoLH_NO(-r, r, -r, r, 1.0f, reach * 2);
  // Snap the projection to whole texels so shadows do not shimmer as the camera moves.
  const float half = options_.shadowMapSize * 0.5f;
  glm::vec4 origin = proj * view * glm::vec4(0, 0, 0, 1) * half;
  glm::vec2 offset = (glm::round(glm::vec2(origin)) - glm::vec2(origin)) / half;
  proj[3][0] += offset.x;
  proj[3][1] += offset.y;
  const glm::mat4 viewProj = proj * view;
  const glm::mat4 bias = glm::translate(glm::mat4(1), glm::vec3(0.5f)) * glm::scale(glm::mat4(1), glm::vec3(0.5f));
  shadowMatrix_ = bias * viewProj;
  shadowCenter_ = focus;

  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_.get());
  glViewport(0, 0, options_.shadowMapSize, options_.shadowMapSize);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  glEnable(GL_CULL_FACE);
  depth_.use();
  glUniformMatrix4fv(depth_.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  const GLint model = depth_.uniform("uModel");
  const Frustum box(viewProj);
  for (const Item& it : items_) {
    if (!it.castShadows || !box.sphereVisible(it.center, it.radius)) continue;
    ++stats_.shadowCasters;
    if (it.mesh->dynamic) glDisable(GL_CULL_FACE);
    else {
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
      glFrontFace(it.mirrored ? GL_CCW : GL_CW);
    }
    glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(it.model));
    glBindVertexArray(it.mesh->vao.get());
    glDrawElements(GL_TRIANGLES, it.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneRenderer::drawSky(const kv::RenderSettings& settings, const kv::Camera& camera, const glm::mat4& invViewProj,
                            const Sun& sun) {
  const kv::Material* skyMat = settings.skybox.get();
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
  glUniform1i(sky_.uniform("uFog"), settings.fog ? 1 : 0);
  glUniform3fv(sky_.uniform("uFogColor"), 1, glm::value_ptr(rgb(settings.fogColor)));
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(emptyVao_.get());
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
}

void SceneRenderer::setSurfaceFrame(const SceneSnapshot& scene, const kv::RenderSettings& settings,
                                    const glm::mat4& viewProj, glm::vec3 cameraPos, const Sun& sun) {
  surface_.use();
  glUniformMatrix4fv(su_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3fv(su_.cameraPos, 1, glm::value_ptr(cameraPos));
  glUniform3fv(su_.sunDir, 1, glm::value_ptr(sun.direction));
  glUniform3fv(su_.sunColor, 1, glm::value_ptr(sun.color));
  glUniform3fv(su_.ambient, 1, glm::value_ptr(rgb(settings.ambientLight)));
  glUniform1i(su_.shadows, shadowsActive_ ? 1 : 0);
  glUniformMatrix4fv(su_.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix_));
  glUniform1f(su_.shadowTexel, 2 * options_.shadowRadius / static_cast<float>(options_.shadowMapSize));
  glUniform3fv(su_.shadowCenter, 1, glm::value_ptr(shadowCenter_));
  glUniform1f(su_.shadowRadius, options_.shadowRadius);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowMap_ ? shadowMap_.get() : 0);
  glActiveTexture(GL_TEXTURE0);

  // The nearest point and spot lights.
  std::vector<const kv::Light*> points;
  for (const kv::Light* l : scene.lights)
    if (l->type != kv::LightType::Directional) points.push_back(l);
  auto d = [&](const kv::Light* l) { return glm::length(v3(l->transform().position()) - cameraPos); };
  std::sort(points.begin(), points.end(), [&](auto* a, auto* b) { return d(a) < d(b); });
  if (points.size() > kMaxPointLights) points.resize(kMaxPointLights);
  glm::vec4 pos[kMaxPointLights];
  glm::vec3 col[kMaxPointLights];
  for (std::size_t i = 0; i < points.size(); ++i) {
    pos[i] = glm::vec4(v3(points[i]->transform().position()), std::max(points[i]->range, 0.01f));
    col[i] = rgb(points[i]->color) * points[i]->intensity;
  }
  glUniform1i(su_.pointCount, static_cast<GLint>(points.size()));
  if (!points.empty()) {
    glUniform4fv(su_.pointPos, static_cast<GLsizei>(points.size()), glm::value_ptr(pos[0]));
    glUniform3fv(su_.pointColor, static_cast<GLsizei>(points.size()), glm::value_ptr(col[0]));
  }

  glm::mat4 toLocal[kMaxVehicles];
  glm::vec4 box[kMaxVehicles];
  float bottom[kMaxVehicles];
  const auto vehicleCount = static_cast<GLsizei>(vehicles_.size());
  for (std::size_t i = 0; i < vehicles_.size(); ++i) {
    toLocal[i] = vehicles_[i].toLocal;
    box[i] = vehicles_[i].box;
    bottom[i] = vehicles_[i].bottom;
  }
  glUniform1i(su_.vehicleCount, vehicleCount);
  if (vehicleCount > 0) {
    glUniformMatrix4fv(su_.vehicleToLocal, vehicleCount, GL_FALSE, glm::value_ptr(toLocal[0]));
    glUniform4fv(su_.vehicleBox, vehicleCount, glm::value_ptr(box[0]));
    glUniform1fv(su_.vehicleBottom, vehicleCount, bottom);
  }
  glUniform1i(su_.fog, settings.fog ? 1 : 0);
  glUniform3fv(su_.fogColor, 1, glm::value_ptr(rgb(settings.fogColor)));
  glUniform1f(su_.fogDensity, settings.fogDensity);
}

void SceneRenderer::drawItems(const std::vector<const Item*>& items, bool transparent) {
  if (transparent) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
  }
  for (const Item* it : items) {
    const kv::Material& m = it->material ? *it->material : defaultMaterial_;
    if (it->mesh->dynamic) {
      glDisable(GL_CULL_FACE);
      if (transparent) {
        // Decals such as skidmarks lie on the ground: pull them towards the camera.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -2.0f);
      }
    } else {
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
      glFrontFace(it->mirrored ? GL_CCW : GL_CW);
    }
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(it->model)));
    glUniformMatrix4fv(su_.model, 1, GL_FALSE, glm::value_ptr(it->model));
    glUniformMatrix3fv(su_.normalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
    const kv::Vec2 offset = m.GetTextureOffset("_MainTex");
    glUniform2f(su_.uvOffset, offset.x, offset.y);
    glUniform4f(su_.color, m.color.r, m.color.g, m.color.b, m.color.a);
    glUniform1f(su_.emission, m.emission);
    glUniform1i(su_.unlit, m.unlit ? 1 : 0);
    glUniform1i(su_.selfVehicle, it->vehicle);
    glBindTexture(GL_TEXTURE_2D, textures_.get(m.mainTexture));
    glBindVertexArray(it->mesh->vao.get());
    glDrawElements(GL_TRIANGLES, it->mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    if (it->mesh->dynamic && transparent) glDisable(GL_POLYGON_OFFSET_FILL);
    ++stats_.drawn;
  }
  if (transparent) {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
}

void SceneRenderer::render(const SceneSnapshot& scene, const kv::RenderSettings& settings, int width, int height) {
  stats_ = {};
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glClearColor(0.07f, 0.08f, 0.1f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const kv::Camera* camera = scene.mainCamera();
  if (!camera || width <= 0 || height <= 0) return;
  stats_.hasCamera = true;

  const kv::Transform& ct = camera->transform();
  const glm::vec3 camPos = v3(ct.position());
  const glm::mat4 view = glm::inverse(poseMatrix(ct));
  const float nearClip = std::max(camera->nearClipPlane, 0.01f);
  const float farClip = std::max(camera->farClipPlane, nearClip + 1);
  const glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(std::clamp(camera->fieldOfView, 1.0f, 179.0f)),
                                               static_cast<float>(width) / static_cast<float>(height), nearClip, farClip);
  const glm::mat4 viewProj = proj * view;

  gather(scene, *camera);
  gatherVehicles(scene, camPos);
  const Sun sun = sunOf(scene);

  shadowsActive_ = options_.shadows && shadowFbo_ && sun.shadows && sun.direction.y < -0.05f;
  if (shadowsActive_) {
    const glm::vec3 fwd = v3(ct.forward());
    glm::vec3 focus = camPos + glm::normalize(glm::vec3(fwd.x, 0, fwd.z) + glm::vec3(0, 1e-4f, 0)) * (options_.shadowRadius * 0.5f);
    renderShadowMap(sun, focus);
    glViewport(0, 0, width, height);
  }

  drawSky(settings, *camera, glm::inverse(viewProj), sun);

  // Visible items: inside the view and nearer than their layer's cull distance.
  const Frustum frustum(viewProj);
  std::vector<const Item*> opaque, transparent;
  for (const Item& it : items_) {
    const float layerCull = it.layer >= 0 && it.layer < 32 ? camera->layerCullDistances[it.layer] : 0;
    if ((layerCull > 0 && it.depth > layerCull) || !frustum.sphereVisible(it.center, it.radius)) {
      ++stats_.culled;
      continue;
    }
    (it.transparent ? transparent : opaque).push_back(&it);
  }
  std::sort(opaque.begin(), opaque.end(), [](const Item* a, const Item* b) { return a->depth < b->depth; });
  std::sort(transparent.begin(), transparent.end(), [](const Item* a, const Item* b) { return a->depth > b->depth; });

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  setSurfaceFrame(scene, settings, viewProj, camPos, sun);
  drawItems(opaque, false);
  drawItems(transparent, true);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(0);
}

}  // namespace frontend
