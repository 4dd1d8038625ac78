/*
 * Keeps GPU copies of meshes and instance lists and uploads them again only when their revision
 * differs from the one stored. Primitives are built on first request and kept, while engine meshes
 * and instance sets are looked up by address, with a weak reference to tell whether the entry
 * still belongs to the same object. An instance set gets its own vertex array, which joins the
 * buffers of the mesh it is drawn with to a buffer of per-copy data. collect drops the entries
 * whose source has gone.
 */
#include "frontend/mesh_cache.h"

#include <cstddef>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace frontend {

// The first call creates the buffers and records the attribute layout in the vertex array; later
// calls only replace the contents. The buffer names stay the same, so instance vertex arrays built
// on them remain usable.
void GpuMesh::upload(const MeshData& data, bool streaming) {
  if (!vao) {
    vao = gl::makeVertexArray();
    vertices = gl::makeBuffer();
    indices = gl::makeBuffer();
    glBindVertexArray(vao.get());
    glBindBuffer(GL_ARRAY_BUFFER, vertices.get());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.get());
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, px)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, nx)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, r)));
  } else {
    // Binding the vertex array brings its element buffer back with it, but the GL_ARRAY_BUFFER
    // binding is not part of that state and must be set again.
    glBindVertexArray(vao.get());
    glBindBuffer(GL_ARRAY_BUFFER, vertices.get());
  }
  const GLenum usage = streaming ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)), data.vertices.data(), usage);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(unsigned)), data.indices.data(), usage);
  // Unbound so that a later element buffer binding cannot alter this vertex array.
  glBindVertexArray(0);
  indexCount = static_cast<GLsizei>(data.indices.size());
  bounds = data.bounds;
  hasAlpha = data.hasAlpha;
}

const GpuMesh* MeshCache::primitive(kv::PrimitiveType type) {
  const auto i = static_cast<std::size_t>(type);
  // None and values beyond the table give null, so nothing is drawn for them.
  if (type == kv::PrimitiveType::None || i >= primitives_.size()) return nullptr;
  if (!primitives_[i]) {
    primitives_[i] = std::make_unique<GpuMesh>();
    primitives_[i]->upload(buildPrimitive(type), false);
  }
  return primitives_[i].get();
}

const GpuMesh* MeshCache::meshFor(const kv::MeshFilter& filter) {
  if (!filter.mesh) return primitive(filter.primitive);
  const std::shared_ptr<kv::Mesh>& mesh = filter.mesh;
  auto it = dynamic_.find(mesh.get());
  // A new mesh can be allocated at the address of a freed one, so a matching key is not enough:
  // the weak reference must still lead to this very mesh, or the entry is replaced.
  if (it == dynamic_.end() || it->second.source.lock() != mesh) {
    Entry fresh;
    fresh.source = mesh;
    fresh.revision = mesh->revision;
    fresh.mesh.dynamic = !mesh->oneSided;
    fresh.mesh.oneSided = mesh->oneSided;
    fresh.mesh.streaming = mesh->dynamic;
    fresh.mesh.upload(meshDataFrom(*mesh), mesh->dynamic);
    it = dynamic_.insert_or_assign(mesh.get(), std::move(fresh)).first;
  } else if (it->second.revision != mesh->revision) {
    it->second.revision = mesh->revision;
    it->second.mesh.dynamic = !mesh->oneSided;
    it->second.mesh.oneSided = mesh->oneSided;
    it->second.mesh.streaming = mesh->dynamic;
    // A mesh that has changed once is uploaded with the dynamic usage hint from then on, whatever
    // its own flag says.
    it->second.mesh.upload(meshDataFrom(*mesh), true);
  }
  // A mesh without indices keeps its entry but gives null; it is uploaded again once its revision
  // changes.
  return it->second.mesh.indexCount > 0 ? &it->second.mesh : nullptr;
}

namespace {

// Matrix columns then the tint: 20 floats a copy.
void uploadInstances(GpuInstances& g, const GpuMesh& mesh, const std::vector<kv::Instance>& list) {
  std::vector<float> data;
  data.reserve(list.size() * 20);
  // Starts inside out, so the first corner tested sets both min and max.
  Bounds all{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
  for (const kv::Instance& i : list) {
    const glm::quat q(i.rotation.w, i.rotation.x, i.rotation.y, i.rotation.z);
    // Applied to a vertex from right to left: scale, rotation, then translation. The quaternion is
    // normalized because mat4_cast expects unit length, and another length would distort the copy.
    const glm::mat4 m = glm::scale(glm::translate(glm::mat4(1), {i.position.x, i.position.y, i.position.z}) *
                                       glm::mat4_cast(glm::normalize(q)),
                                   {i.scale.x, i.scale.y, i.scale.z});
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) data.push_back(m[c][r]);
    data.insert(data.end(), {i.color.r, i.color.g, i.color.b, i.color.a});
    // The three bits of c pick a corner of the mesh's box: c = 5 takes max x, min y, max z. All
    // eight are transformed because a rotation can make any of them the outermost.
    for (int c = 0; c < 8; ++c) {
      const Bounds& b = mesh.bounds;
      const glm::vec4 p = m * glm::vec4(c & 1 ? b.max.x : b.min.x, c & 2 ? b.max.y : b.min.y, c & 4 ? b.max.z : b.min.z, 1);
      all.min = {std::min(all.min.x, p.x), std::min(all.min.y, p.y), std::min(all.min.z, p.z)};
      all.max = {std::max(all.max.x, p.x), std::max(all.max.y, p.y), std::max(all.max.z, p.z)};
    }
  }
  // The vertex array is tied to one mesh's buffers, so another mesh needs a new one; the instance
  // buffer is independent of the mesh and is reused.
  if (!g.boundTo(mesh)) {
    g.vao = gl::makeVertexArray();
    if (!g.buffer) g.buffer = gl::makeBuffer();
    glBindVertexArray(g.vao.get());
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices.get());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices.get());
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, px)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, nx)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, r)));
    // glVertexAttribPointer captures the array buffer bound at the time of the call, so this
    // switch must come after the four mesh attributes and before the instance ones.
    glBindBuffer(GL_ARRAY_BUFFER, g.buffer.get());
    const GLsizei istride = 20 * sizeof(float);
    // Five vec4 attributes: the matrix columns at locations 4 to 7 and the tint at 8, which starts
    // at byte 64 of the 80-byte stride.
    for (GLuint k = 0; k < 5; ++k) {
      glEnableVertexAttribArray(4 + k);
      glVertexAttribPointer(4 + k, 4, GL_FLOAT, GL_FALSE, istride, reinterpret_cast<void*>(k * 4 * sizeof(float)));
      // Advances once per instance instead of once per vertex.
      glVertexAttribDivisor(4 + k, 1);
    }
    g.mesh = &mesh;
    g.meshBuffer = mesh.vertices.get();
  }
  glBindBuffer(GL_ARRAY_BUFFER, g.buffer.get());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  g.count = static_cast<GLsizei>(list.size());
  // For an empty list the inside-out starting box must not get out.
  g.bounds = list.empty() ? Bounds{} : all;
}

}  // namespace

const GpuInstances* MeshCache::instancesFor(const kv::InstancedRenderer& renderer, const GpuMesh& mesh) {
  const std::shared_ptr<kv::InstanceSet>& set = renderer.set;
  if (!set || set->instances.empty()) return nullptr;
  auto it = instances_.find(set.get());
  if (it == instances_.end() || it->second.source.lock() != set) {
    InstanceEntry fresh;
    fresh.source = set;
    fresh.revision = set->revision;
    uploadInstances(fresh.gpu, mesh, set->instances);
    it = instances_.insert_or_assign(set.get(), std::move(fresh)).first;
  } else if (it->second.revision != set->revision || !it->second.gpu.boundTo(mesh)) {
    it->second.revision = set->revision;
    uploadInstances(it->second.gpu, mesh, set->instances);
  }
  return &it->second.gpu;
}

// Erasing an entry frees its GL objects through their owners, so this needs the GL context
// current, and pointers handed out earlier for a vanished source must no longer be used.
void MeshCache::collect() {
  for (auto it = dynamic_.begin(); it != dynamic_.end();)
    it = it->second.source.expired() ? dynamic_.erase(it) : std::next(it);
  for (auto it = instances_.begin(); it != instances_.end();)
    it = it->second.source.expired() ? instances_.erase(it) : std::next(it);
}

}  // namespace frontend
