/*
 * Judges what a player can make out from the driving camera. look() takes the camera's pose,
 * projects points of the target gate's drawn parts onto a view of fixed height, casts lines of
 * sight to those that fall in view, and folds the outcome into one GateSight. Without a camera the
 * answer keeps its defaults; without an active gate it still carries the arrow's part. Tree crowns
 * are gathered by the first look() that finds trees and then reused, so one GateView fits one city
 * whose trees stay put.
 */
#include "tests/content/level/gate_view.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics.h"
#include "game/effects/helper_arrow.h"
#include "game/play/check_point.h"
#include "vehicle/car_camera.h"

using namespace kv;

namespace level_test {

namespace {

struct Projection {
  bool inView = false;
  float px = 0, py = 0;  // pixels from the centre of a kScreenHeight-high view, y up
};

// Turns the offset from the camera into its own axes and divides by depth, so nx and ny run from
// -1 to 1 across the view. A point less than 0.3 ahead returns as not in view, which also keeps
// the division away from zero. With a 60 degree field of view, a point 10 up at depth 100 has ny =
// 0.173 and py = 62.
Projection project(const Transform& cam, float fovDegrees, float aspect, Vec3 p) {
  const Vec3 local = cam.inverseTransformDirection(p - cam.position());
  Projection out;
  if (local.z < 0.3f) return out;
  const float t = std::tan(fovDegrees * 0.5f * kDeg2Rad);
  const float nx = local.x / (local.z * t * aspect), ny = local.y / (local.z * t);
  out.px = nx * GateView::kScreenHeight / 2 * aspect;
  out.py = ny * GateView::kScreenHeight / 2;
  out.inView = std::fabs(nx) <= 1 && std::fabs(ny) <= 1;
  return out;
}

// Points along the longest axis of a drawn primitive part of a gate.
std::vector<Vec3> samples(const MeshRenderer& r, int count) {
  const Transform& t = r.transform();
  const auto* filter = r.gameObject().GetComponent<MeshFilter>();
  const float halfY = filter && filter->primitive == PrimitiveType::Cylinder ? 1.0f : 0.5f;
  const Vec3 s = t.lossyScale();
  const Vec3 extents[3] = {{0.5f, 0, 0}, {0, halfY, 0}, {0, 0, 0.5f}};
  // Half-lengths after scaling, so a thin post is sampled along its height and an arch's bar along
  // its width.
  const float lengths[3] = {std::fabs(s.x) * 0.5f, std::fabs(s.y) * halfY, std::fabs(s.z) * 0.5f};
  const int longest = static_cast<int>(std::max_element(lengths, lengths + 3) - lengths);
  std::vector<Vec3> out;
  for (int i = 0; i < count; ++i) {
    // Stays inside the part's ends: five samples fall at -0.85, -0.425, 0, 0.425 and 0.85 of the
    // half-length. A single sample takes the centre, as count - 1 would divide by zero.
    const float k = count == 1 ? 0 : -0.85f + 1.7f * static_cast<float>(i) / static_cast<float>(count - 1);
    out.push_back(t.transformPoint(extents[longest] * k));
  }
  return out;
}

// The corners of a drawn primitive part's box.
std::vector<Vec3> corners(const MeshRenderer& r) {
  const auto* filter = r.gameObject().GetComponent<MeshFilter>();
  const float halfY = filter && filter->primitive == PrimitiveType::Cylinder ? 1.0f : 0.5f;
  std::vector<Vec3> out;
  for (float x : {-0.5f, 0.5f})
    for (float y : {-halfY, halfY})
      for (float z : {-0.5f, 0.5f}) out.push_back(r.transform().transformPoint({x, y, z}));
  return out;
}

}  // namespace

bool GateView::hidden(Engine& e, Vec3 from, Vec3 to) const {
  const Vec3 d = to - from;
  const float len = d.length();
  if (len < 0.5f) return false;
  // Stops 0.3 short of the point, so that a collider right at the point does not count as hiding
  // it.
  const Vec3 end = from + d * ((len - 0.3f) / len);
  if (auto* physics = e.findSystem<Physics>()) {
    RaycastHit hit;
    // Colliders on the Vehicle and Trigger layers do not block the view, so the player's car
    // cannot hide a gate.
    const int solid = kAllLayers & ~(1 << layers::Vehicle) & ~(1 << layers::Trigger);
    if (physics->Linecast(from, end, hit, solid)) return true;
  }
  if (crowns_)
    for (const Crown& c : *crowns_) {
      // The point of the sight line nearest to the crown's centre; the clamp keeps a crown behind
      // the eye or beyond the target from counting by the line's extension.
      const float t = std::clamp(dot(c.centre - from, d) / (len * len), 0.0f, 1.0f);
      if ((from + d * t - c.centre).sqrLength() < c.radius * c.radius) return true;
    }
  return false;
}

GateSight GateView::look(Engine& e) {
  GateSight out;
  auto* rig = e.findObjectOfType<vehicle::CarCamera>();
  Camera* camera = rig ? rig->camera() : nullptr;
  if (!camera) return out;
  const Transform& cam = camera->transform();
  const Vec3 eye = cam.position();
  // With no trees found crowns_ stays unset, so the next call searches again.
  if (!crowns_) {
    std::vector<InstancedRenderer*> trees;
    for (InstancedRenderer* r : e.findObjectsOfType<InstancedRenderer>())
      if (r->gameObject().name == "Trees") trees.push_back(r);
    if (!trees.empty()) {
      crowns_.emplace();
      for (InstancedRenderer* r : trees)
        for (const Instance& t : r->set->instances)
          crowns_->push_back({r->transform().transformPoint(t.position + Vec3{0, 3.4f * t.scale.y, 0}), 2.0f * t.scale.x});
    }
  }

  // The guide arrow: drawn, in view and not behind anything.
  if (auto* helper = e.findObjectOfType<Helper>())
    if (auto* mesh = helper->gameObject().GetComponentInChildren<MeshRenderer>()) {
      const Vec3 at = mesh->transform().position();
      if (mesh->enabled() && project(cam, camera->fieldOfView, aspect_, at).inView && !hidden(e, eye, at)) {
        out.arrowDrawn = true;
        out.arrowWay = helper->transform().forward();
      }
    }

  CheckPointController* controller = CheckPointController::instance.getIfAlive();
  GameObject* target = controller ? controller->targetCheckPoint.getIfAlive() : nullptr;
  GameObject* gate = target ? target->parent() : nullptr;
  if (!gate || !gate->activeInHierarchy()) return out;
  out.gate = gate;

  // The ranges start inverted, so one that no point has touched gives a height of 0 below.
  float lo = 1e9f, hi = -1e9f, beaconLo = 1e9f, beaconHi = -1e9f, lowest = 1e9f;
  for (MeshRenderer* r : gate->GetComponentsInChildren<MeshRenderer>()) {
    const auto* filter = r->gameObject().GetComponent<MeshFilter>();
    if (!r->enabled() || !filter || filter->primitive == PrimitiveType::None) continue;  // the ground plate
    const bool beacon = r->gameObject().name == "Beacon";
    // The body's height includes corners that are hidden or beyond the view's edge; whether the
    // gate is seen rests on the samples alone.
    if (!beacon)
      for (const Vec3& p : corners(*r))
        if (cam.inverseTransformDirection(p - eye).z > 0.3f) {
          const Projection s = project(cam, camera->fieldOfView, aspect_, p);
          lo = std::min(lo, s.py), hi = std::max(hi, s.py);
        }
    // The beacon counts only by the span between its seen samples, hence the finer spacing; a
    // single seen sample adds no height.
    for (const Vec3& p : samples(*r, beacon ? 12 : 5)) {
      const Projection s = project(cam, camera->fieldOfView, aspect_, p);
      if (!s.inView) continue;
      out.onScreen = true;
      if (hidden(e, eye, p)) continue;
      out.unhidden = true;
      if (beacon) beaconLo = std::min(beaconLo, s.py), beaconHi = std::max(beaconHi, s.py);
      if (p.y < lowest) lowest = p.y, out.seenAt = p;
    }
  }
  const float body = hi > lo ? hi - lo : 0, shaft = beaconHi > beaconLo ? beaconHi - beaconLo : 0;
  out.pixels = std::max(body, shaft);
  out.readable = out.unhidden && out.pixels >= kMinPixels;
  return out;
}

}  // namespace level_test
