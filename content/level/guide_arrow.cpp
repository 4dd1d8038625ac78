#include "content/level/guide_arrow.h"

#include <array>
#include <vector>

#include "content/level/mesh_builder.h"
#include "game/effects/helper_arrow.h"

namespace content::level {

std::shared_ptr<kv::Mesh> guideArrowMesh(float length, float width, float depth) {
  MeshBuilder b("guide arrow");
  // The outline on the broad face, counter-clockwise seen from above: the
  // shaft's tail, the head's shoulders, the tip.
  const float shaft = width * 0.42f, head = length * 0.48f, z0 = -length / 2, z1 = length / 2, neck = z1 - head;
  const std::vector<kv::Vec2> outline = {{-shaft / 2, z0}, {shaft / 2, z0},  {shaft / 2, neck}, {width / 2, neck},
                                         {0, z1},          {-width / 2, neck}, {-shaft / 2, neck}};
  const float top = depth / 2;
  // Lit from above: the face bright, the tip brightest, the sides and the
  // underside darker so the shape reads as a solid from any side.
  const kv::Color face{1, 1, 1, 1}, tip{1, 1, 0.85f, 1}, side{0.3f, 0.42f, 0.3f, 1}, under{0.25f, 0.3f, 0.25f, 1};
  for (float s : {1.0f, -1.0f}) {
    const kv::Vec3 n{0, s, 0};
    std::vector<unsigned> v;
    for (const kv::Vec2& p : outline) {
      const bool isTip = p.y > z1 - 1e-4f;
      v.push_back(b.vertex({p.x, s * top, p.y}, n, {p.x / width + 0.5f, p.y / length + 0.5f},
                           s < 0 ? under : isTip ? tip : face));
    }
    // The shaft (0 1 2 6) and the head (3 4 5 with the neck 2 6).
    for (auto [a, c, d] : {std::array{0, 1, 2}, std::array{0, 2, 6}, std::array{3, 4, 2}, std::array{2, 4, 6},
                           std::array{6, 4, 5}})
      b.triangle(v[static_cast<std::size_t>(a)], v[static_cast<std::size_t>(c)], v[static_cast<std::size_t>(d)]);
  }
  // A dark border: the outline a little larger just under the underside,
  // facing up, so the arrow stands out from a lit gate or the grass behind.
  {
    const kv::Color border{0.08f, 0.12f, 0.08f, 1};
    const float grow = 0.12f * width, mz = (z0 + z1) / 2;
    std::vector<unsigned> v;
    for (const kv::Vec2& p : outline) {
      const kv::Vec2 out{p.x * (1 + grow / (width / 2)), mz + (p.y - mz) * (1 + grow / (length / 2))};
      v.push_back(b.vertex({out.x, -top - 0.02f, out.y}, {0, 1, 0}, {0.5f, 0.5f}, border));
    }
    for (auto [a, c, d] : {std::array{0, 1, 2}, std::array{0, 2, 6}, std::array{3, 4, 2}, std::array{2, 4, 6},
                           std::array{6, 4, 5}})
      b.triangle(v[static_cast<std::size_t>(a)], v[static_cast<std::size_t>(c)], v[static_cast<std::size_t>(d)]);
  }
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const kv::Vec2 p = outline[i], q = outline[(i + 1) % outline.size()];
    // Corners in the order that turns the face's normal outwards.
    b.face({q.x, -top, q.y}, {p.x, -top, p.y}, {p.x, top, p.y}, {q.x, top, q.y}, side);
  }
  return b.finish();
}

kv::GameObject& buildGuideArrow(kv::Engine& e, kv::GameObject& camera) {
  // Above the car as the chase view shows it, and in the same place in
  // every view; below the horizon, so the camera looks down onto it.
  auto& arrow = e.createObject("GuideArrow", &camera);
  arrow.transform().setLocalPosition({0, 1.2f, 6.2f});
  auto& helper = arrow.AddComponent<Helper>();
  helper.DistanceToHide = 14;
  auto& mesh = e.createObject("ArrowMesh", &arrow);
  mesh.AddComponent<kv::MeshFilter>().mesh = guideArrowMesh();
  auto& r = mesh.AddComponent<kv::MeshRenderer>();
  auto green = std::make_shared<kv::Material>();
  green->name = "guide arrow";
  green->color = {0.45f, 1, 0.12f, 1};
  green->emission = 0.35f;
  r.setMaterial(green);
  r.castShadows = false;
  mesh.AddComponent<ArrowFacing>().viewer = &camera;
  return arrow;
}

}  // namespace content::level
