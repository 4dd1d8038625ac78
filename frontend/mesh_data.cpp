/*
 * Builds vertex and index lists for the primitives and for meshes made by code. Each primitive
 * function fills a Builder, which collects vertices, winds triangles to agree with their normals,
 * and at the end computes the bounds and hands the data over. Round shapes are described as rings
 * that lathe joins into a surface, while flat ones are put together from separate faces. Meshes
 * made by code are converted array by array, keep their own winding and share just the bounds
 * calculation. No state is kept between calls.
 */
#include "frontend/mesh_data.h"

#include <cmath>
#include <limits>

namespace frontend {

using kv::Vec3;

namespace {

class Builder {
 public:
  unsigned vertex(Vec3 p, Vec3 n, float u, float v) {
    out_.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, u, v, 1, 1, 1, 1});
    return static_cast<unsigned>(out_.vertices.size() - 1);
  }
  // Adds a triangle wound so that its face normal agrees with its vertex normals.
  void triangle(unsigned a, unsigned b, unsigned c) {
    // For the cube's top, the first three corners give edges (1,0,0) and (1,0,1), whose cross
    // product is (0,-1,0). Against the summed normals (0,3,0) that is negative, so b and c trade
    // places. Callers may therefore list corners in either direction, but the normals must be
    // right.
    Vec3 pa = pos(a), pb = pos(b), pc = pos(c);
    Vec3 face = kv::cross(pb - pa, pc - pa);
    Vec3 n = nrm(a) + nrm(b) + nrm(c);
    if (kv::dot(face, n) < 0) std::swap(b, c);
    out_.indices.insert(out_.indices.end(), {a, b, c});
  }
  void quad(unsigned a, unsigned b, unsigned c, unsigned d) {  // a b c d around the edge
    triangle(a, b, c);
    triangle(a, c, d);
  }
  // A flat face from four corners in order around its edge.
  void face(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 n) {
    unsigned a = vertex(p0, n, 0, 0), b = vertex(p1, n, 1, 0), c = vertex(p2, n, 1, 1), d = vertex(p3, n, 0, 1);
    quad(a, b, c, d);
  }
  MeshData finish() {
    // The bounds come first because the move on the next line empties the builder, which is then
    // finished with.
    computeBounds(out_);
    return std::move(out_);
  }
  static void computeBounds(MeshData& m) {
    // Without this return an empty mesh would keep the infinite, inverted box the search starts
    // from; its bounds stay at zero instead.
    if (m.vertices.empty()) return;
    const float inf = std::numeric_limits<float>::infinity();
    Vec3 lo{inf, inf, inf}, hi{-inf, -inf, -inf};
    for (auto& v : m.vertices) {
      lo = {std::min(lo.x, v.px), std::min(lo.y, v.py), std::min(lo.z, v.pz)};
      hi = {std::max(hi.x, v.px), std::max(hi.y, v.py), std::max(hi.z, v.pz)};
    }
    m.bounds = {lo, hi};
  }

 private:
  Vec3 pos(unsigned i) const { auto& v = out_.vertices[i]; return {v.px, v.py, v.pz}; }
  Vec3 nrm(unsigned i) const { auto& v = out_.vertices[i]; return {v.nx, v.ny, v.nz}; }
  MeshData out_;
};

MeshData cube() {
  // Faces share no corners, since a shared vertex would need one normal for three directions. That
  // makes 6 x 4 = 24 vertices and 12 triangles.
  Builder b;
  const float h = 0.5f;
  b.face({h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h}, {1, 0, 0});
  b.face({-h, -h, h}, {-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {-1, 0, 0});
  b.face({-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}, {0, 1, 0});
  b.face({-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}, {0, -1, 0});
  b.face({h, -h, h}, {-h, -h, h}, {-h, h, h}, {h, h, h}, {0, 0, 1});
  b.face({-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {0, 0, -1});
  return b.finish();
}

MeshData wedge() {
  Builder b;
  const float h = 0.5f;
  // Slope from the bottom edge at -z to the top edge at +z.
  Vec3 slope = Vec3{0, 1, -1}.normalized();
  b.face({-h, -h, -h}, {h, -h, -h}, {h, h, h}, {-h, h, h}, slope);
  b.face({-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}, {0, -1, 0});
  b.face({h, -h, h}, {-h, -h, h}, {-h, h, h}, {h, h, h}, {0, 0, 1});
  // Both triangular ends list their corners in the same order; the builder flips whichever one
  // would face inwards.
  for (float x : {h, -h}) {
    Vec3 n{x > 0 ? 1.0f : -1.0f, 0, 0};
    unsigned a = b.vertex({x, -h, -h}, n, 0, 0), c = b.vertex({x, -h, h}, n, 1, 0), d = b.vertex({x, h, h}, n, 1, 1);
    b.triangle(a, c, d);
  }
  return b.finish();
}

// A surface of revolution about y, ring by ring from the bottom up. Each
// ring has a height, a radius and the (radial, vertical) parts of its normal.
struct Ring {
  float y, radius, nr, ny;
};

void lathe(Builder& b, const std::vector<Ring>& rings, int segments) {
  std::vector<unsigned> prev;
  float prevRadius = 0;
  for (std::size_t r = 0; r < rings.size(); ++r) {
    const Ring& ring = rings[r];
    float v = rings.size() > 1 ? static_cast<float>(r) / static_cast<float>(rings.size() - 1) : 0;
    std::vector<unsigned> cur;
    // Runs to segments inclusive, so the first and last vertex of a ring share a position but have
    // u = 0 and u = 1. Reusing the first vertex would squeeze the whole texture backwards into the
    // last segment.
    for (int s = 0; s <= segments; ++s) {
      float t = static_cast<float>(s) / static_cast<float>(segments);
      float a = t * 2 * kv::kPi;
      float c = std::cos(a), sn = std::sin(a);
      Vec3 n = Vec3{ring.nr * c, ring.ny, ring.nr * sn}.normalized();
      cur.push_back(b.vertex({ring.radius * c, ring.y, ring.radius * sn}, n, t, v));
    }
    if (!prev.empty())
      for (int s = 0; s < segments; ++s) {
        unsigned a = prev[s], bb = prev[s + 1], c = cur[s + 1], d = cur[s];
        // At a pole all vertices of the ring coincide, so one half of each quad would have no
        // area. The test leaves that half out and keeps the triangle that has a real edge on the
        // other ring.
        if (prevRadius < 1e-6f) b.triangle(a, c, d);       // from the bottom pole
        else if (ring.radius < 1e-6f) b.triangle(a, bb, d);  // to the top pole
        else b.quad(a, bb, c, d);
      }
    prev = std::move(cur);
    prevRadius = ring.radius;
  }
}

void disc(Builder& b, float y, float radius, float ny, int segments) {
  Vec3 n{0, ny, 0};
  unsigned centre = b.vertex({0, y, 0}, n, 0.5f, 0.5f);
  std::vector<unsigned> rim;
  for (int s = 0; s <= segments; ++s) {
    float a = static_cast<float>(s) / static_cast<float>(segments) * 2 * kv::kPi;
    float c = std::cos(a), sn = std::sin(a);
    rim.push_back(b.vertex({radius * c, y, radius * sn}, n, 0.5f + 0.5f * c, 0.5f + 0.5f * sn));
  }
  // The triangles are listed the same way for both caps; the sign of ny decides which way they end
  // up facing.
  for (int s = 0; s < segments; ++s) b.triangle(centre, rim[s], rim[s + 1]);
}

// Rings of a hemisphere of radius r about height cy; top or bottom half.
void hemisphere(std::vector<Ring>& rings, float cy, float r, bool top, int steps) {
  for (int i = 0; i <= steps; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(steps);
    // The angle runs from -90 to 0 degrees for the bottom half and from 0 to 90 for the top, so
    // rings come out bottom to top as lathe expects.
    float phi = top ? t * kv::kPi / 2 : -kv::kPi / 2 + t * kv::kPi / 2;
    rings.push_back({cy + r * std::sin(phi), r * std::cos(phi), std::cos(phi), std::sin(phi)});
  }
}

constexpr int kSegments = 24;

MeshData sphere() {
  Builder b;
  std::vector<Ring> rings;
  hemisphere(rings, 0, 0.5f, false, 8);
  // Both halves contain the equator. Dropping one copy avoids a band of zero height and leaves 8 +
  // 9 = 17 rings.
  rings.pop_back();
  hemisphere(rings, 0, 0.5f, true, 8);
  lathe(b, rings, kSegments);
  return b.finish();
}

MeshData capsule() {
  Builder b;
  std::vector<Ring> rings;
  // Here both equators stay: they lie at y = -0.5 and 0.5, and the band lathe puts between them is
  // the straight side.
  hemisphere(rings, -0.5f, 0.5f, false, 6);
  hemisphere(rings, 0.5f, 0.5f, true, 6);
  lathe(b, rings, kSegments);
  return b.finish();
}

MeshData cylinder() {
  Builder b;
  lathe(b, {{-1, 0.5f, 1, 0}, {1, 0.5f, 1, 0}}, kSegments);
  // The caps have rim vertices of their own, so the edge stays sharp instead of blending side and
  // cap normals.
  disc(b, 1, 0.5f, 1, kSegments);
  disc(b, -1, 0.5f, -1, kSegments);
  return b.finish();
}

// A grid of 16 x 16 cells rather than one quad: what is worked out per
// vertex (fog at lower qualities) then follows a large ground closely.
MeshData plane() {
  Builder b;
  constexpr int n = 16;
  const float h = 5, step = 2 * h / n;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x)
      b.vertex({-h + x * step, 0, -h + z * step}, {0, 1, 0}, static_cast<float>(x) / n, static_cast<float>(z) / n);
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      // A row holds n + 1 = 17 vertices, so a + 17 is the same x one row further along z. The grid
      // has 289 vertices and 512 triangles.
      const unsigned a = static_cast<unsigned>(z * (n + 1) + x);
      b.quad(a, a + 1, a + n + 2, a + n + 1);
    }
  return b.finish();
}

MeshData quad() {
  Builder b;
  const float h = 0.5f;
  b.face({-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}, {0, 0, -1});
  return b.finish();
}

}  // namespace

MeshData buildPrimitive(kv::PrimitiveType type) {
  switch (type) {
    case kv::PrimitiveType::Cube: return cube();
    case kv::PrimitiveType::Sphere: return sphere();
    case kv::PrimitiveType::Cylinder: return cylinder();
    case kv::PrimitiveType::Capsule: return capsule();
    case kv::PrimitiveType::Plane: return plane();
    case kv::PrimitiveType::Quad: return quad();
    case kv::PrimitiveType::Wedge: return wedge();
    case kv::PrimitiveType::None: break;
  }
  return {};
}

MeshData meshDataFrom(const kv::Mesh& mesh) {
  MeshData out;
  const std::size_t n = mesh.vertices.size();
  out.vertices.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    Vertex& v = out.vertices[i];
    v = {mesh.vertices[i].x, mesh.vertices[i].y, mesh.vertices[i].z, 0, 0, 0, 0, 0, 1, 1, 1, 1};
    if (i < mesh.uv.size()) { v.u = mesh.uv[i].x; v.v = mesh.uv[i].y; }
    if (i < mesh.colors.size()) {
      const kv::Color& c = mesh.colors[i];
      v.r = c.r; v.g = c.g; v.b = c.b; v.a = c.a;
      if (c.a < 0.999f) out.hasAlpha = true;
    }
  }
  out.indices.reserve(mesh.triangles.size());
  // The bound drops an incomplete triangle at the end: 7 indices give two triangles and the last
  // index is ignored.
  for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    unsigned a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
    if (a >= n || b >= n || c >= n) continue;
    out.indices.insert(out.indices.end(), {a, b, c});
  }
  // Normals are taken all or none: with fewer than one per vertex, the given ones are ignored and
  // all are computed.
  if (mesh.normals.size() >= n) {
    for (std::size_t i = 0; i < n; ++i) {
      out.vertices[i].nx = mesh.normals[i].x;
      out.vertices[i].ny = mesh.normals[i].y;
      out.vertices[i].nz = mesh.normals[i].z;
    }
  } else {
    // Area-weighted face normals summed per vertex.
    std::vector<Vec3> acc(n);
    // The cross product's length is twice the triangle's area, so adding it without normalizing
    // lets large triangles weigh more. Only the triangles that passed the range check are read
    // here.
    for (std::size_t t = 0; t < out.indices.size(); t += 3) {
      unsigned a = out.indices[t], b = out.indices[t + 1], c = out.indices[t + 2];
      Vec3 face = kv::cross(mesh.vertices[b] - mesh.vertices[a], mesh.vertices[c] - mesh.vertices[a]);
      acc[a] += face; acc[b] += face; acc[c] += face;
    }
    for (std::size_t i = 0; i < n; ++i) {
      // A vertex used by no triangle, or whose faces cancel out, has a zero sum that cannot be
      // normalized, so it points up.
      Vec3 nn = acc[i].sqrLength() > 0 ? acc[i].normalized() : Vec3::up();
      out.vertices[i].nx = nn.x; out.vertices[i].ny = nn.y; out.vertices[i].nz = nn.z;
    }
  }
  Builder::computeBounds(out);
  return out;
}

}  // namespace frontend
