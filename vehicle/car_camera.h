#pragma once
// The driving camera rig: a camera on the rig's object that follows a
// vehicle smoothly, with several views cycled by ChangeCamera().
#include "engine/render/render.h"

namespace vehicle {

class CarCamera : public kv::Component {
 public:
  enum class View { Chase, FarChase, Hood };
  static constexpr int kViewCount = 3;

  kv::Ref<kv::GameObject> target;  // the vehicle followed
  View view = View::Chase;
  float chaseDistance = 6.5f, chaseHeight = 2.3f;
  float farDistance = 12, farHeight = 4.5f;
  kv::Vec3 hoodOffset{0, 1.45f, 0.6f};
  float positionSmoothing = 6;  // 1/s
  float rotationSmoothing = 8;  // 1/s
  float baseFieldOfView = 60, speedFieldOfView = 12;  // widens with speed

  // The camera component whose enabled flag switches the rig's view on and off.
  kv::Camera* camera() const { return camera_; }
  void SetTarget(kv::GameObject& vehicle);
  void ChangeCamera();  // the next view
  void Snap();          // jump to the view at once

  void Awake() override;
  void LateUpdate() override;

 private:
  void desired(kv::Vec3& pos, kv::Quat& rot) const;
  kv::Camera* camera_ = nullptr;
  bool snapNext_ = true;
};

// A rig object with its camera, following nothing yet.
CarCamera& buildCameraRig(kv::Engine& engine, const std::string& name = "DrivingCamera");

}  // namespace vehicle
