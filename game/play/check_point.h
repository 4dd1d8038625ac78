#pragma once
// The checkpoint chain: each checkpoint passed opens the next one, marks it
// green, moves the arrow target and the reset point; the last one completes
// the level.
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"

class CheckPointController : public kv::Component {
 public:
  static inline kv::Ref<CheckPointController> instance;
  kv::Ref<kv::GameObject> targetCheckPoint;
  kv::Ref<kv::AudioSource> pickAudioSource;
  kv::Ref<kv::GameObject> resetPoint;

  CheckPointController();
  void Awake() override;
  void PlayPickSound();
  void setResetPoint(kv::GameObject* go);
};

class CheckPoint : public kv::Component {
 public:
  kv::Ref<kv::GameObject> nextPoint;
  kv::Ref<kv::GameObject> InnerNextPoint;
  bool isFinishPoint = false;
  bool isStartPoint = false;
  kv::Ref<kv::GameObject> target;
  bool isResetPoint = false;  // not used

  void Start() override;
  void OnTriggerEnter(kv::Collider& other) override;
};

// The trigger collider of a checkpoint object: its sphere collider if it has
// one, otherwise its box collider (nullptr when it has neither).
kv::Collider* checkPointTrigger(kv::GameObject& go);

// On a course that ends at a finish volume, the checkpoint chain's last
// checkpoint has no next point, so the arrow's target would stay on it once
// it is passed (and the arrow would turn back towards it): this hands the
// target on to the finish once that checkpoint is gone.
class FinishGuide : public kv::Component {
 public:
  kv::Ref<kv::GameObject> lastCheckPoint;
  kv::Ref<kv::GameObject> finishTarget;

  void Update() override;
};

