#include "content/level/vehicle_model.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/level/mesh_builder.h"
#include "engine/render/render.h"

namespace content::level {

using kv::Color;
using kv::Vec3;

namespace {

Color shade(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

const Color kTrim{0.09f, 0.09f, 0.1f, 1};
const Color kGlass{0.1f, 0.14f, 0.2f, 1};
const Color kChrome{0.75f, 0.76f, 0.78f, 1};

// The shape of a body style, in fractions of the car's length (from the
// nose, 0, to the tail, 1) and of its height.
struct Style {
  float noseDrop;      // how far the nose falls below the belt, share of the body's height
  float tailDrop;
  float windscreen;    // where the windscreen meets the belt
  float roofFront, roofBack;
  float backWindow;    // where the back window meets the belt
  float roofWidth;     // the roof's share of the belt's width
  bool glass = true;   // a buggy has a cage instead
  bool bed = false;    // a pickup's open bed behind the cab
  bool spoiler = false;
  float sill = 0;      // extra height of the sills over the prefab's body bottom (raised trucks)
};

Style styleOf(const std::string& body) {
  if (body == "coupe") return {0.35f, 0.2f, 0.3f, 0.46f, 0.64f, 0.9f, 0.78f, true, false, false, 0};
  if (body == "buggy") return {0.45f, 0.1f, 0.32f, 0.42f, 0.72f, 0.78f, 0.9f, false, false, false, 0};
  if (body == "pickup") return {0.2f, 0.05f, 0.24f, 0.34f, 0.52f, 0.54f, 0.86f, true, true, false, 0.18f};
  if (body == "gt") return {0.45f, 0.25f, 0.36f, 0.5f, 0.66f, 0.88f, 0.72f, true, false, true, 0};
  return {0.3f, 0.1f, 0.26f, 0.4f, 0.8f, 0.86f, 0.84f, true, false, false, 0};  // hatch
}

float smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

}  // namespace

VehicleFrame vehicleFrame(const VehicleLook& look) {
  VehicleFrame f;
  f.width = look.size.x;
  f.height = look.size.y;
  f.length = look.size.z;
  f.wheelRadius = look.wheelRadius;
  f.wheelWidth = 0.3f;
  f.bodyBottom = std::max(0.25f, f.wheelRadius * 0.85f);
  f.bodyTop = f.bodyBottom + 0.55f * (f.height - f.bodyBottom);
  f.wheelX = f.width / 2 - f.wheelWidth / 2 - 0.02f;
  f.wheelZ = f.length / 2 - f.wheelRadius - 0.45f;
  return f;
}

VehicleMeshes vehicleMeshes(const VehicleLook& look) {
  const VehicleFrame f = vehicleFrame(look);
  const Style st = styleOf(look.body);
  const Color paint = look.color, dark = shade(look.color, 0.55f);
  const float hw = f.width / 2, front = f.length / 2, rear = -f.length / 2;
  const float sill = f.bodyBottom + st.sill * f.wheelRadius;
  const float arch = f.wheelRadius * 1.15f;
  // Big wheels lift the belt so the arches stay inside the body's sides.
  const float belt = std::max(f.bodyTop, f.wheelRadius + arch * 0.92f + 0.14f);
  // Along the car, nose (t = 0) to tail (t = 1).
  auto zAt = [&](float t) { return front - t * f.length; };
  auto top = [&](float t) {
    const float nose = 1 - smooth(t / 0.22f), tail = smooth((t - 0.86f) / 0.14f);
    return belt - (belt - sill) * (st.noseDrop * nose + st.tailDrop * tail);
  };
  auto bottom = [&](float z) {
    float y = sill;
    for (float zc : {f.wheelZ, -f.wheelZ}) {
      const float d = std::fabs(z - zc);
      if (d < arch) y = std::max(y, f.wheelRadius + std::sqrt(arch * arch - d * d) * 0.92f);
    }
    return std::min(y, top(0.5f) - 0.08f);
  };
  auto half = [&](float t) { return hw * (1 - 0.06f * std::pow(std::fabs(t - 0.5f) * 2, 3.0f)); };

  MeshBuilder b(look.name + " body");
  // The lower body in stations along its length: each side from the sill (or
  // the arch over a wheel) to a chamfer under the top, then the top itself.
  constexpr int n = 28;
  const float chamfer = std::min(0.12f, (belt - sill) * 0.3f);
  std::vector<float> ts;
  for (int i = 0; i <= n; ++i) ts.push_back(static_cast<float>(i) / n);
  for (int i = 0; i < n; ++i) {
    const float t0 = ts[i], t1 = ts[i + 1];
    const float z0 = zAt(t0), z1 = zAt(t1);
    const float y0 = top(t0), y1 = top(t1), w0 = half(t0), w1 = half(t1);
    const float b0 = bottom(z0), b1 = bottom(z1);
    for (float s : {-1.0f, 1.0f}) {
      // Dark trim along the bottom of the side, paint above it.
      const float m0 = std::min(b0 + 0.1f, y0 - chamfer), m1 = std::min(b1 + 0.1f, y1 - chamfer);
      b.face({s * w0, b0, z0}, {s * w1, b1, z1}, {s * w1, m1, z1}, {s * w0, m0, z0}, kTrim);
      b.face({s * w0, m0, z0}, {s * w1, m1, z1}, {s * w1, y1 - chamfer, z1}, {s * w0, y0 - chamfer, z0}, paint);
      b.face({s * w0, y0 - chamfer, z0}, {s * w1, y1 - chamfer, z1}, {s * (w1 - chamfer), y1, z1},
             {s * (w0 - chamfer), y0, z0}, paint);
    }
    b.face({-(w0 - chamfer), y0, z0}, {(w0 - chamfer), y0, z0}, {(w1 - chamfer), y1, z1}, {-(w1 - chamfer), y1, z1},
           paint);
    b.face({-w0, b0, z0}, {-w1, b1, z1}, {w1, b1, z1}, {w0, b0, z0}, kTrim);  // underside
  }
  // Nose and tail, with a dark grille and bumper.
  for (float t : {0.0f, 1.0f}) {
    const float z = zAt(t), y = top(t), w = half(t), s = t == 0 ? 1.0f : -1.0f;
    const float by = bottom(z);
    const float mid = by + (y - by) * 0.45f;
    b.face({-w, by, z}, {w, by, z}, {w, mid, z}, {-w, mid, z}, kTrim);
    b.face({-w, mid, z}, {w, mid, z}, {w, y - chamfer, z}, {-w, y - chamfer, z}, paint);
    b.face({-w, y - chamfer, z}, {w, y - chamfer, z}, {w - chamfer, y, z}, {-(w - chamfer), y, z}, paint);
    if (s > 0) b.box({0, by + (mid - by) * 0.6f, z + 0.01f}, {w * 0.9f, (mid - by) * 0.5f, 0.02f}, shade(kTrim, 2));
  }

  // The cabin: glass all round under a painted roof (a cage on the buggy).
  const float roofY = f.height, zw = zAt(st.windscreen), zf = zAt(st.roofFront), zr = zAt(st.roofBack),
              zb = zAt(st.backWindow);
  const float beltW = hw * 0.9f, roofW = beltW * st.roofWidth;
  const float yw = top(st.windscreen), yb = top(st.backWindow);
  if (st.glass) {
    b.face({-beltW, yw, zw}, {beltW, yw, zw}, {roofW, roofY, zf}, {-roofW, roofY, zf}, kGlass);
    b.face({roofW, yb, zb}, {-roofW, yb, zb}, {-roofW, roofY, zr}, {roofW, roofY, zr}, kGlass);
    if (st.bed) b.face({beltW, yb, zb}, {-beltW, yb, zb}, {-roofW, roofY, zr}, {roofW, roofY, zr}, kGlass);
    for (float s : {-1.0f, 1.0f}) {
      const float bw = st.bed ? beltW : (beltW + roofW) / 2;
      b.face({s * beltW, yw, zw}, {s * bw, yb, zb}, {s * roofW, roofY, zr}, {s * roofW, roofY, zf}, kGlass);
      // The pillar between the doors' windows.
      const float zp = (zf + zr) / 2;
      b.face({s * (beltW + 0.012f), yw, zp + 0.06f}, {s * (beltW + 0.012f), yw, zp - 0.06f},
             {s * (roofW + 0.012f), roofY, zp - 0.06f}, {s * (roofW + 0.012f), roofY, zp + 0.06f}, paint);
    }
    b.box({0, roofY + 0.02f, (zf + zr) / 2}, {roofW * 2 + 0.04f, 0.05f, zf - zr + 0.06f}, paint);
  } else {
    // Roll cage: hoops and rails of dark tube over two seats.
    const Color tube = shade(kTrim, 1.6f);
    for (float z : {zf, zr})
      for (float s : {-1.0f, 1.0f}) b.box({s * roofW, (yw + roofY) / 2, z}, {0.07f, roofY - yw, 0.07f}, tube);
    for (float s : {-1.0f, 1.0f}) b.box({s * roofW, roofY, (zf + zr) / 2}, {0.07f, 0.07f, zf - zr}, tube);
    for (float z : {zf, zr}) b.box({0, roofY, z}, {roofW * 2, 0.07f, 0.07f}, tube);
    for (float s : {-0.45f, 0.45f}) b.box({s * hw, yw + 0.25f, (zf + zr) / 2 - 0.1f}, {0.5f, 0.5f, 0.12f}, kTrim);
    b.box({0, yw + 0.02f, (zf + zr) / 2}, {hw * 1.6f, 0.04f, zf - zr}, kTrim);  // the floor of the tub
  }
  if (st.bed) {
    // The load bed: side walls and a tailgate round a dark floor.
    const float zEnd = rear + 0.05f, y0 = top(0.95f), wall = 0.28f;
    b.box({0, y0 + 0.01f, (zb + zEnd) / 2}, {hw * 1.8f, 0.02f, zb - zEnd}, kTrim);
    for (float s : {-1.0f, 1.0f}) b.box({s * (hw - 0.06f), y0 + wall / 2, (zb + zEnd) / 2}, {0.1f, wall, zb - zEnd}, paint);
    b.box({0, y0 + wall / 2, zEnd}, {hw * 2 - 0.02f, wall, 0.08f}, paint);
  }
  if (st.spoiler) {
    const float y = top(0.97f);
    for (float s : {-0.6f, 0.6f}) b.box({s * hw, y + 0.12f, rear + 0.25f}, {0.06f, 0.24f, 0.1f}, kTrim);
    b.box({0, y + 0.26f, rear + 0.22f}, {hw * 1.9f, 0.05f, 0.34f}, dark);
  }
  // Mirrors and a lamp housing row front and back.
  for (float s : {-1.0f, 1.0f}) b.box({s * (beltW + 0.1f), yw + 0.08f, zw - 0.05f}, {0.16f, 0.1f, 0.12f}, paint);

  VehicleMeshes out;
  out.body = b.finish();
  out.noseY = top(0.0f) - chamfer - 0.1f;
  out.tailY = top(1.0f) - chamfer - 0.08f;

  // The wheel: a tyre with a tread of flat sides, a silver rim with five
  // dark slots (so its turning shows) and a hub.
  MeshBuilder w(look.name + " wheel");
  const float r = f.wheelRadius, halfW = f.wheelWidth / 2;
  const kv::Quat axle = kv::Quat::angleAxis(-90, Vec3::forward());  // +y onto +x
  w.cylinder({}, r, halfW, Color{0.07f, 0.07f, 0.075f, 1}, axle, 16, true);
  w.cylinder({halfW + 0.005f, 0, 0}, r * 0.64f, 0.008f, kChrome, axle, 16, true);
  for (int k = 0; k < 5; ++k) {
    const float a = 2 * kv::kPi * static_cast<float>(k) / 5;
    const Vec3 at{halfW + 0.016f, std::cos(a) * r * 0.4f, std::sin(a) * r * 0.4f};
    w.box(at, {0.01f, r * 0.2f, r * 0.2f}, Color{0.15f, 0.15f, 0.17f, 1}, kv::Quat::angleAxis(a * kv::kRad2Deg, Vec3::right()));
  }
  w.cylinder({halfW + 0.02f, 0, 0}, r * 0.14f, 0.02f, shade(kChrome, 0.8f), axle, 8, true);
  out.wheel = w.finish();
  return out;
}

void addLamps(kv::Engine& e, kv::GameObject& car, const VehicleLook& look, const VehicleMeshes& meshes) {
  const VehicleFrame f = vehicleFrame(look);
  auto lamp = [&](kv::GameObject& parent, const std::string& name, Vec3 at, Vec3 size, Color c, float glow) {
    auto& go = e.createObject(name, &parent);
    go.layer = car.layer;
    go.transform().setLocalPosition(at);
    go.transform().setLocalScale(size);
    go.AddComponent<kv::MeshFilter>().primitive = kv::PrimitiveType::Cube;
    auto m = std::make_shared<kv::Material>();
    m->name = look.name + " " + name;
    m->color = c;
    m->emission = glow;
    auto& r = go.AddComponent<kv::MeshRenderer>();
    r.setMaterial(std::move(m));
    r.castShadows = false;
    return &go;
  };
  const float hw = f.width / 2;
  auto& heads = e.createObject("HeadLights", &car);
  heads.layer = car.layer;
  for (float s : {-1.0f, 1.0f})
    lamp(heads, s < 0 ? "HeadLightL" : "HeadLightR", {s * (hw - 0.32f), meshes.noseY, f.length / 2 + 0.01f},
         {0.38f, 0.14f, 0.04f}, {1, 0.96f, 0.82f, 1}, 1);
  auto& reverse = e.createObject("ReverseLights", &car);
  reverse.layer = car.layer;
  for (float s : {-1.0f, 1.0f})
    lamp(reverse, s < 0 ? "ReverseLightL" : "ReverseLightR", {s * (hw - 0.62f), meshes.tailY, -f.length / 2 - 0.015f},
         {0.16f, 0.1f, 0.04f}, {1, 1, 1, 1}, 1);
  reverse.SetActive(false);
}

}  // namespace content::level
