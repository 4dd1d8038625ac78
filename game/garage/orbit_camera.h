#pragma once
// A camera that circles a target: touch drags give it momentum that fades
// out, the scroll wheel sets its distance, "r" toggles the automatic rotation
// and Left Shift speeds it up while held.
#include "engine/core/engine.h"

class OrbitCamera : public kv::Component {
 public:
  kv::Ref<kv::GameObject> target;  // the object circled (its transform)
  bool autoRotateOn = false;
  bool autoRotateReverse = false;
  float autoRotateSpeed = 1;
  float originalAutoRotateSpeed = 1;
  float autoRotateSpeedFast = 5;
  float autoRotateValue = 1;
  float distance = 1.5f;
  float distanceMin = 1;
  float distanceMax = 3;
  float speed = 1;
  float xSpeed = 1;
  float ySpeed = 1;
  float yMinLimit = -20;
  float yMaxLimit = 80;
  float smoothTime = 2;
  float rotationYAxis = 0;
  float rotationXAxis = 0;
  float velocityX = 0;
  float velocityY = 0;
  bool faster = false;
  bool rkeyActive = false;
  bool collision = false;

  void Start() override;
  void Update() override;
  void LateUpdate() override;

  static float ClampAngle(float angle, float min, float max);

 private:
  bool reportedNoTarget_ = false;
};
