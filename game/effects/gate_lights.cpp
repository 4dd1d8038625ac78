/*
 * Update polls the checkpoint controller and changes the beacon and lamps only where they differ.
 */
#include "game/effects/gate_lights.h"

#include "game/play/check_point.h"

bool GateLights::isNext() const {
  const CheckPointController* c = CheckPointController::instance.getIfAlive();
  // An empty target would otherwise match an empty targetCheckPoint and light the gate.
  return c && target && c->targetCheckPoint.getIfAlive() == target.getIfAlive();
}

void GateLights::Update() {
  const bool next = isNext();
  if (beacon && beacon->activeSelf() != next) beacon->SetActive(next);
  const auto& m = next ? lit : dim;
  if (!m) return;
  for (auto& r : lamps)
    if (r && r->material() != m) r->setMaterial(m);
}
