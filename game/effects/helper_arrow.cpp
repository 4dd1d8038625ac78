#include "game/effects/helper_arrow.h"

#include <cmath>

#include "game/play/check_point.h"
#include "game/state/mconstants.h"

using namespace kv;

void Helper::Update() {
  if (!CheckPointController::instance) return;
  if (MConstants::isGameOver || MConstants::CurrentGameMode == GAME_MODES::FREE) gameObject().SetActive(false);
  Target = CheckPointController::instance->targetCheckPoint;
  Transform& t = transform();
  t.setRotation(Quat::euler(0, t.rotation().yawDegrees(), 0));
  if (!Target) return;
  auto* mesh = gameObject().GetComponentInChildren<MeshRenderer>(true);
  const Vec3 goal = Target->transform().position();
  // Near the checkpoint the arrow steps aside for the gate itself, but only
  // while the gate lies ahead of the view it hangs in: a gate just driven past
  // (a miss) stays pointed at, however near.
  bool gateAhead = true;
  if (const GameObject* view = gameObject().parent()) {
    const Vec3 ahead = view->transform().forward();
    const Vec3 toGoal = goal - t.position();
    gateAhead = ahead.x * toGoal.x + ahead.z * toGoal.z > 0;
  }
  if (gateAhead && distance(t.position(), goal) <= DistanceToHide) {
    if (mesh) mesh->setEnabled(false);
  } else {
    if (mesh) mesh->setEnabled(true);  // the next checkpoint is farther: show the arrow again
    t.lookAt(goal);
  }
}

Quat ArrowFacing::pose(Vec3 way, Quat view, float tiltDegrees, float faceViewer) {
  const Quat toView = view.inverse();
  Vec3 d = (toView * way).normalized();
  if (d.sqrLength() < 1e-12f) return view;
  // Tip the far end up the screen.
  const float a = tiltDegrees * kDeg2Rad, c = std::cos(a), s = std::sin(a);
  d = Vec3{d.x, d.y * c + d.z * s, d.z * c - d.y * s};
  // The broad face turned between the world's up and the viewer.
  const Vec3 worldUp = toView * Vec3::up();
  const Vec3 towardViewer{0, 0, -1};
  Vec3 up = worldUp * (1 - faceViewer) + towardViewer * faceViewer;
  up = up - d * dot(up, d);
  if (up.sqrLength() < 1e-8f) up = worldUp - d * dot(worldUp, d);
  return view * Quat::lookRotation(d, up);
}

void ArrowFacing::LateUpdate() {
  GameObject* parent = gameObject().parent();
  if (!viewer || !parent) return;
  transform().setRotation(pose(parent->transform().forward(), viewer->transform().rotation(), tilt, faceViewer));
}
