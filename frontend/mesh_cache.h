#pragma once
// GL copies of meshes: the primitives, built on first use, and meshes made by
// code, uploaded again whenever their revision changes.
#include <array>
#include <memory>
#include <unordered_map>

#include "engine/render/render.h"
#include "frontend/gl.h"
#include "frontend/mesh_data.h"

namespace frontend {

struct GpuMesh {
  gl::VertexArray vao;
  gl::Buffer vertices, indices;
  GLsizei indexCount = 0;
  Bounds bounds;
  bool hasAlpha = false;
  bool dynamic = false;    // made by code: drawn two-sided unless it is one-sided
  bool oneSided = false;   // made by code with its winding trusted
  bool streaming = false;  // rebuilt often (skidmarks): never a still shadow caster
  void upload(const MeshData& data, bool streaming);
};

// The per-copy data of an instanced renderer (a model matrix and a tint per
// copy) bound next to its mesh's vertices.
struct GpuInstances {
  gl::VertexArray vao;
  gl::Buffer buffer;
  GLsizei count = 0;
  Bounds bounds;  // of every copy of the mesh, in the object's space
  const GpuMesh* mesh = nullptr;
  GLuint meshBuffer = 0;  // the mesh's vertex buffer the VAO points at
  bool boundTo(const GpuMesh& m) const { return vao && mesh == &m && meshBuffer == m.vertices.get(); }
};

class MeshCache {
 public:
  // The mesh a filter shows: its own mesh when set, else its primitive; null
  // when it has neither or the mesh is empty.
  const GpuMesh* meshFor(const kv::MeshFilter& filter);
  const GpuMesh* primitive(kv::PrimitiveType type);
  // The copies of `mesh` a renderer asks for; null when it has none.
  const GpuInstances* instancesFor(const kv::InstancedRenderer& renderer, const GpuMesh& mesh);
  // Frees the copies of meshes and instance sets nobody holds any more.
  void collect();
  std::size_t dynamicCount() const { return dynamic_.size(); }

 private:
  struct Entry {
    std::weak_ptr<kv::Mesh> source;
    unsigned revision = 0;
    GpuMesh mesh;
  };
  std::array<std::unique_ptr<GpuMesh>, 8> primitives_;
  std::unordered_map<const kv::Mesh*, Entry> dynamic_;
  struct InstanceEntry {
    std::weak_ptr<kv::InstanceSet> source;
    unsigned revision = 0;
    GpuInstances gpu;
  };
  std::unordered_map<const kv::InstanceSet*, InstanceEntry> instances_;
};

}  // namespace frontend
