/*
 * Leads the player along a chain of checkpoints. Each one that is not the finish closes its
 * successor's trigger at the start and opens it again when passed, which keeps the chain in order.
 * The arrow's target and the reset point live in the shared CheckPointController, which every user
 * here checks for first. FinishGuide takes over the arrow once the last checkpoint is gone.
 */
#include "game/play/check_point.h"

#include "engine/render/render.h"
#include "game/play/hud_menu_manager.h"
#include "game/play/levels_manager.h"
#include "game/play/player_vehicle.h"

CheckPointController::CheckPointController() { expose("PlayPickSound", &CheckPointController::PlayPickSound); }

void CheckPointController::Awake() { instance = this; }

void CheckPointController::PlayPickSound() {
  if (pickAudioSource) pickAudioSource->Play();
}

void CheckPointController::setResetPoint(kv::GameObject* go) { resetPoint = go; }

kv::Collider* checkPointTrigger(kv::GameObject& go) {
  if (auto* sphere = go.GetComponent<kv::SphereCollider>()) return sphere;
  return go.GetComponent<kv::BoxCollider>();
}

namespace {
void makeGreen(kv::GameObject& go) {
  if (!LevelsManager::instance) return;
  if (auto* r = go.GetComponent<kv::MeshRenderer>()) r->setMaterial(LevelsManager::instance->greenCheckPointMaterial);
}
}  // namespace

void CheckPoint::Start() {
  // Only the trigger is disabled; the next checkpoint's object stays active.
  if (nextPoint && !isFinishPoint)
    if (kv::Collider* trigger = checkPointTrigger(*nextPoint)) trigger->setEnabled(false);
  if (isStartPoint) {
    if (CheckPointController::instance) CheckPointController::instance->targetCheckPoint = target;
    makeGreen(gameObject());
  }
}

void CheckPoint::OnTriggerEnter(kv::Collider& other) {
  if (!isPlayerTagged(other) && !vehicleOnRoot(other)) return;
  CheckPointController* controller = CheckPointController::instance.getIfAlive();
  if (isFinishPoint) {
    // At the finish, nextPoint is an object to switch on, not a checkpoint whose trigger has to be
    // opened.
    if (nextPoint) nextPoint->SetActive(true);
    if (HudMenuManager::instance) HudMenuManager::instance->GameComplete();
    if (CameraRig* rig = drivingCameraRig(engine())) setRigCameraEnabled(*rig, false);
  } else {
    if (nextPoint) {
      if (kv::Collider* trigger = checkPointTrigger(*nextPoint)) trigger->setEnabled(true);
      if (controller)
        if (auto* next = nextPoint->GetComponent<CheckPoint>()) controller->targetCheckPoint = next->target;
      makeGreen(*nextPoint);
      if (InnerNextPoint) makeGreen(*InnerNextPoint);
    }
    if (controller) controller->PlayPickSound();
  }
  if (controller) controller->resetPoint = target;
  // Deactivation keeps a checkpoint from being passed twice, and it is also the sign FinishGuide
  // waits for.
  gameObject().SetActive(false);
}

void FinishGuide::Update() {
  CheckPointController* controller = CheckPointController::instance.getIfAlive();
  // While the last checkpoint is still active the chain is running, and the target belongs to the
  // checkpoints.
  if (!controller || !lastCheckPoint || !finishTarget || lastCheckPoint->activeSelf()) return;
  if (controller->targetCheckPoint.getIfAlive() != finishTarget.getIfAlive()) controller->targetCheckPoint = finishTarget;
}

