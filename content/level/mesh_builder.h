#pragma once
// Builds meshes by code for the scenes' look: faces, boxes, cylinders and
// strips with vertex colours, wound outwards so the renderer can drop back
// faces, merged into one mesh (a whole block of buildings, a car body) so
// many shapes cost one draw.
#include <memory>
#include <string>

#include "engine/render/render.h"

namespace content::level {

class MeshBuilder {
 public:
  explicit MeshBuilder(std::string name);

  unsigned vertex(kv::Vec3 p, kv::Vec3 n, kv::Vec2 uv, kv::Color c);
  // A triangle wound so that its face agrees with its vertices' normals.
  void triangle(unsigned a, unsigned b, unsigned c);
  // A flat face from four corners in order round its edge, its normal from
  // the corners; `uvMax` is the texture coordinate of corner 2.
  void face(kv::Vec3 p0, kv::Vec3 p1, kv::Vec3 p2, kv::Vec3 p3, kv::Color c, kv::Vec2 uvMax = {1, 1});
  // A box posed by `rotation` round its centre; `uvPerMetre` > 0 repeats the
  // texture by size, else each face shows it once. Boxes standing on the
  // ground leave out their `bottom`, which nobody sees.
  void box(kv::Vec3 centre, kv::Vec3 size, kv::Color c, kv::Quat rotation = {}, float uvPerMetre = 0,
           bool bottom = true);
  // A cylinder round the axis `rotation` turns +y into, `sides` around.
  void cylinder(kv::Vec3 centre, float radius, float halfLength, kv::Color c, kv::Quat rotation = {}, int sides = 12,
                bool caps = true);
  // A cone (radius 0 at the top) standing on `base`.
  void cone(kv::Vec3 base, float radius, float height, kv::Color c, int sides = 10);

  // Every vertex from `first` on samples the texture at `uv` (one colour of it).
  void setUv(std::size_t first, kv::Vec2 uv);

  std::size_t vertexCount() const { return mesh_->vertices.size(); }
  // The mesh, marked one-sided (wound outwards).
  std::shared_ptr<kv::Mesh> finish();

 private:
  std::shared_ptr<kv::Mesh> mesh_;
};

}  // namespace content::level
