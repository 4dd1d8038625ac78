// The primitives' shapes and winding, and meshes made by code.
#include <gtest/gtest.h>

#include "frontend/mesh_data.h"

namespace frontend {
namespace {

kv::Vec3 pos(const Vertex& v) { return {v.px, v.py, v.pz}; }
kv::Vec3 nrm(const Vertex& v) { return {v.nx, v.ny, v.nz}; }

// Checks each primitive's extent, then that its triangles wind the way their vertex normals point,
// since the order of the corners decides which side is the front.
TEST(Primitives, SizesAndOutwardWinding) {
  struct Case {
    kv::PrimitiveType type;
    const char* name;
    kv::Vec3 min, max;
    // False for the flat shapes, which pass through the origin and so have no inside to face away
    // from.
    bool closed;
  };
  const Case cases[] = {
      {kv::PrimitiveType::Cube, "Cube", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
      {kv::PrimitiveType::Sphere, "Sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
      {kv::PrimitiveType::Cylinder, "Cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
      {kv::PrimitiveType::Capsule, "Capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
      {kv::PrimitiveType::Plane, "Plane", {-5, 0, -5}, {5, 0, 5}, false},
      {kv::PrimitiveType::Quad, "Quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, false},
      {kv::PrimitiveType::Wedge, "Wedge", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MeshData m = buildPrimitive(c.type);
    ASSERT_FALSE(m.indices.empty());
    EXPECT_FALSE(m.hasAlpha);
    // A pointer to member lets one loop body compare x, y and z in turn.
    for (float kv::Vec3::*axis : {&kv::Vec3::x, &kv::Vec3::y, &kv::Vec3::z}) {
      EXPECT_NEAR(m.bounds.min.*axis, c.min.*axis, 1e-4f);
      EXPECT_NEAR(m.bounds.max.*axis, c.max.*axis, 1e-4f);
    }
    int facing = 0;
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
      const Vertex &a = m.vertices[m.indices[t]], &b = m.vertices[m.indices[t + 1]], &cc = m.vertices[m.indices[t + 2]];
      // The cross product of two edges points to the side the winding faces; its length is twice
      // the triangle's area.
      const kv::Vec3 face = kv::cross(pos(b) - pos(a), pos(cc) - pos(a));
      // A triangle with no area has no direction to test.
      if (face.sqrLength() < 1e-12f) continue;
      ASSERT_GT(kv::dot(face, nrm(a) + nrm(b) + nrm(cc)), 0) << "triangle " << t / 3 << " winds against its normals";
      // Closed shapes are convex: every face looks away from the centre.
      if (c.closed) {
        // The shape is centred on the origin, so the triangle's centroid serves as the outward
        // direction. The small negative bound allows for rounding.
        EXPECT_GT(kv::dot(face, (pos(a) + pos(b) + pos(cc)) * (1.0f / 3)), -1e-5f);
      }
      ++facing;
    }
    // Fails if every triangle was skipped as having no area, which would leave the winding
    // unchecked.
    EXPECT_GT(facing, 0);
  }
}

TEST(Primitives, WedgeTopRisesFromTheBottomAtBackToTheTopAtFront) {
  const MeshData m = buildPrimitive(kv::PrimitiveType::Wedge);
  // The top runs from y = -0.5 at z = -0.5 to y = 0.5 at z = 0.5, so its normal leans up and
  // towards -z.
  const kv::Vec3 slope = kv::Vec3{0, 1, -1}.normalized();
  int onSlope = 0;
  for (const Vertex& v : m.vertices) {
    if (kv::dot(nrm(v), slope) < 0.999f) continue;
    ++onSlope;
    EXPECT_NEAR(v.py, v.pz, 1e-5f) << "the top's height grows with z";
  }
  // One quad's corners: the slope has vertices of its own, not shared with sides that have other
  // normals.
  EXPECT_EQ(onSlope, 4);
  for (const Vertex& v : m.vertices)
    if (v.pz < -0.49f) {
      EXPECT_NEAR(v.py, -0.5f, 1e-5f) << "no height at -z";
    }
}

TEST(MeshFromCode, FillsNormalsColoursAndDropsBadTriangles) {
  kv::Mesh mesh;
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
  // For 0, 2, 1 the edges are (1, 0, 1) and (1, 0, 0), whose cross product is (0, 1, 0). Dropping
  // the third triangle whole leaves 6 of the 9 indices.
  mesh.triangles = {0, 2, 1, 0, 3, 2, 0, 1, 9};  // the last one points past the vertices
  // Only two entries for four vertices, here and in the UVs, so vertex 3 shows the defaults. The
  // single alpha of 0.25 is enough to set hasAlpha.
  mesh.colors = {{1, 1, 1, 1}, {1, 1, 1, 0.25f}};
  mesh.uv = {{0, 0}, {1, 0}};
  const MeshData m = meshDataFrom(mesh);
  ASSERT_EQ(m.vertices.size(), 4u);
  EXPECT_EQ(m.indices.size(), 6u);
  EXPECT_TRUE(m.hasAlpha);
  for (const Vertex& v : m.vertices) {
    EXPECT_NEAR(v.ny, 1, 1e-5f) << "computed from the winding, pointing up";
  }
  EXPECT_FLOAT_EQ(m.vertices[1].a, 0.25f);
  EXPECT_FLOAT_EQ(m.vertices[3].a, 1) << "missing colours are white";
  EXPECT_FLOAT_EQ(m.vertices[1].u, 1);
  EXPECT_FLOAT_EQ(m.vertices[3].u, 0) << "missing UVs are 0";
  EXPECT_FLOAT_EQ(m.bounds.max.z, 1);
}

}  // namespace
}  // namespace frontend
