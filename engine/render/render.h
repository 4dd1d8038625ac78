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

class Camera : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1500;
  std::array<float, 32> layerCullDistances{};  // 0 = use farClipPlane
  Color backgroundColor{0.45f, 0.6f, 0.85f, 1};
  int depth = 0;  // higher draws later (on top)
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
