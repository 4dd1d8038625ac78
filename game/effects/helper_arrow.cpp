/*
 * Reads the current target from the checkpoint controller each frame and turns the arrow or
 * toggles its mesh by distance.
 */
#include "game/effects/helper_arrow.h"

#include "game/play/check_point.h"
#include "game/state/mconstants.h"

using namespace kv;

void Helper::Update() {
  if (!CheckPointController::instance) return;
  if (MConstants::isGameOver || MConstants::CurrentGameMode == GAME_MODES::FREE) gameObject().SetActive(false);
  Target = CheckPointController::instance->targetCheckPoint;
  Transform& t = transform();
  // Keeps only the heading, so the arrow lies level when there is no target or it is near;
  // otherwise lookAt() sets the rotation afresh.
  t.setRotation(Quat::euler(0, t.rotation().yawDegrees(), 0));
  if (!Target) return;
  auto* mesh = gameObject().GetComponentInChildren<MeshRenderer>(true);
  const Vec3 goal = Target->transform().position();
  if (distance(t.position(), goal) <= DistanceToHide) {
    if (mesh) mesh->setEnabled(false);
  } else {
    if (mesh) mesh->setEnabled(true);  // the next checkpoint is farther: show the arrow again
    t.lookAt(goal);
  }
}
