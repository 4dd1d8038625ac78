/*
 * Heals the player on touch and takes the kit away for 8 seconds, and separately blows an object
 * apart by freeing its parts and pushing them outwards from its position.
 */
#include "game/play/health_kit.h"

#include "engine/physics/rigidbody.h"
#include "game/play/hud_menu_manager.h"

HealthKit::HealthKit() { expose("Reactive", &HealthKit::Reactive); }

void HealthKit::OnTriggerEnter(kv::Collider& other) {
  if (!other.gameObject().CompareTag("Player") && !other.gameObject().CompareTag("PlayerCollider")) return;
  if (HudMenuManager::instance) HudMenuManager::instance->AddHealth(healthToIncrease);
  if (Inner) Inner->SetActive(false);
  // Switched off with the visible kit, so an invisible one cannot heal again before Reactive.
  if (capCollider) capCollider->setEnabled(false);
  InvokeOnFixedStep("Reactive", 8);
}

void HealthKit::Reactive() {
  if (Inner) Inner->SetActive(true);
  if (capCollider) capCollider->setEnabled(true);
}

ExplosionController::ExplosionController() { expose("Explode", &ExplosionController::Explode); }

void ExplosionController::Explode() {
  if (particle) {
    // Detached first, so hiding the former parent below does not hide the effect.
    particle->setParent(nullptr);
    particle->SetActive(true);
  }
  const kv::Vec3 centre = transform().position();
  for (auto& part : partsToExplode) {
    if (!part) continue;
    part->setParent(nullptr);
    if (auto* body = part->GetComponent<kv::Rigidbody>())
      body->AddExplosionForce(kForce, centre, kRadius, kUpwardsModifier, kv::ForceMode::Impulse);
  }
  for (auto& part : partsToDeactive)
    if (part) part->SetActive(false);
}
