#pragma once
// Rendering model, data only: meshes, materials, textures, renderers,
// cameras and lights. The frontend draws from it; headless runs keep it.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace kv {

// An image: a file under content/ or pixels made by code.
struct Texture {
  std::string name;
  std::string path;                  // file, when loaded
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;   // width*height*4, when generated
};

struct Material {
  std::string name;
  Color color = Color::white();
  std::shared_ptr<Texture> mainTexture;
  std::map<std::string, Vec2> textureOffsets;  // by property name, "_MainTex"
  std::map<std::string, std::shared_ptr<Texture>> textures;
  bool transparent = false;
  bool unlit = false;
  float emission = 0;  // 0..1, glow for lights and markers
  // Blended onto the surface it lies on (road paint, stains, puddles): drawn
  // right after the opaque surfaces, pulled towards the camera, no depth write.
  bool decal = false;

  void SetTextureOffset(const std::string& prop, Vec2 offset) { textureOffsets[prop] = offset; }
  Vec2 GetTextureOffset(const std::string& prop) const {
    auto it = textureOffsets.find(prop);
    return it == textureOffsets.end() ? Vec2{} : it->second;
  }
  void SetTexture(const std::string& prop, std::shared_ptr<Texture> t) {
    if (prop == "_MainTex") mainTexture = t;
    textures[prop] = std::move(t);
  }
};

enum class PrimitiveType { None, Cube, Sphere, Cylinder, Capsule, Plane, Quad, Wedge };

// A mesh made by code; the skidmarks rebuild theirs at the end of a frame.
struct Mesh {
  std::string name;
  std::vector<Vec3> vertices, normals;
  std::vector<std::array<float, 4>> tangents;
  std::vector<Color> colors;
  std::vector<Vec2> uv;
  std::vector<unsigned> triangles;
  unsigned revision = 0;  // bumped on every change; the frontend re-uploads
  bool dynamic = false;
  // Every triangle wound outwards (cross(b - a, c - a) points out of the
  // surface, like the primitives): drawn one-sided.
  bool oneSided = false;
  void markChanged() { ++revision; }
  void Clear() {
    vertices.clear(); normals.clear(); tangents.clear(); colors.clear(); uv.clear(); triangles.clear();
    markChanged();
  }
};

class MeshFilter : public Component {
 public:
  PrimitiveType primitive = PrimitiveType::None;
  std::shared_ptr<Mesh> mesh;
};

class MeshRenderer : public Component {
 public:
  std::vector<std::shared_ptr<Material>> materials;
  bool castShadows = true;
  std::shared_ptr<Material> material() const { return materials.empty() ? nullptr : materials.front(); }
  void setMaterial(std::shared_ptr<Material> m) {
    if (materials.empty()) materials.push_back(std::move(m));
    else materials.front() = std::move(m);
  }
};

// Copies of one mesh (the sibling MeshFilter's) drawn in one call: trees,
// lamp posts, fence posts. Each copy is posed in the object's own space and
// tints the material. Bump `revision` (markChanged) after editing; renderers
// may share one set.
struct Instance {
  Vec3 position;
  Quat rotation;
  Vec3 scale{1, 1, 1};
  Color color = Color::white();
};

struct InstanceSet {
  std::vector<Instance> instances;
  unsigned revision = 0;
  void markChanged() { ++revision; }
};

class InstancedRenderer : public Component {
 public:
  std::shared_ptr<Material> material;
  std::shared_ptr<InstanceSet> set = std::make_shared<InstanceSet>();
  bool castShadows = true;
};

class Camera : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1500;
  std::array<float, 32> layerCullDistances{};  // 0 = use farClipPlane
  Color backgroundColor{0.45f, 0.6f, 0.85f, 1};
  int depth = 0;  // higher draws later (on top)
  // Added to the position when drawing, along the camera's own axes: a shake
  // that leaves whatever moves the camera undisturbed.
  Vec3 shakeOffset{};
};

enum class LightType { Directional, Point, Spot };

class Light : public Component {
 public:
  LightType type = LightType::Directional;
  Color color = Color::white();
  float intensity = 1;
  float range = 10;
  bool shadows = true;
};

// Named layers of the scenes.
namespace layers {
constexpr int Default = 0;
constexpr int UI = 5;
constexpr int Vehicle = 8;
constexpr int Ground = 9;
constexpr int Props = 10;
constexpr int Trigger = 11;
}  // namespace layers

}  // namespace kv
