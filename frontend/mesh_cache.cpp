#include "frontend/mesh_cache.h"

#include <cstddef>

namespace frontend {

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
    glBindVertexArray(vao.get());
    glBindBuffer(GL_ARRAY_BUFFER, vertices.get());
  }
  const GLenum usage = streaming ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)), data.vertices.data(), usage);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(unsigned)), data.indices.data(), usage);
  glBindVertexArray(0);
  indexCount = static_cast<GLsizei>(data.indices.size());
  bounds = data.bounds;
  hasAlpha = data.hasAlpha;
}

const GpuMesh* MeshCache::primitive(kv::PrimitiveType type) {
  const auto i = static_cast<std::size_t>(type);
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
  if (it == dynamic_.end() || it->second.source.lock() != mesh) {
    Entry fresh;
    fresh.source = mesh;
    fresh.revision = mesh->revision;
    fresh.mesh.dynamic = true;
    fresh.mesh.upload(meshDataFrom(*mesh), mesh->dynamic);
    it = dynamic_.insert_or_assign(mesh.get(), std::move(fresh)).first;
  } else if (it->second.revision != mesh->revision) {
    it->second.revision = mesh->revision;
    it->second.mesh.upload(meshDataFrom(*mesh), true);
  }
  return it->second.mesh.indexCount > 0 ? &it->second.mesh : nullptr;
}

void MeshCache::collect() {
  for (auto it = dynamic_.begin(); it != dynamic_.end();)
    it = it->second.source.expired() ? dynamic_.erase(it) : std::next(it);
}

}  // namespace frontend
