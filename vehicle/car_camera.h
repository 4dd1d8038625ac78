#pragma once
// The driving camera rig: a camera on the rig's object that follows a
// vehicle, with several views cycled by ChangeCamera().
//
// The chase views swing round behind the car on a critically damped spring
// (a short lag, no overshoot) towards a heading that blends the car's nose
// with the direction it is moving, lead a little into a turn, and pull in
// in front of anything that would come between the camera and the car.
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
  float headingFrequency = 7;     // rad/s of the heading spring (settles in about 0.6 s)
  float focusFrequency = 14;      // rad/s of the spring that keeps the car's roof in view
  float velocityHeading = 0.5f;   // share of the movement direction in the heading at speed
  float turnLead = 0.12f;         // seconds of yaw rate the view leads into a turn
  float maxTurnLeadDegrees = 14;
  float lookAhead = 3;            // metres ahead of the roof the camera looks
  float obstacleMargin = 0.4f;    // metres kept in front of an obstacle
  float baseFieldOfView = 60, speedFieldOfView = 12;  // widens with speed
  // A wider view another component holds the camera at for a while (the
  // level's start swoop); the rig never draws narrower than it. 0: none.
  float minimumFieldOfView = 0;

  // The camera component whose enabled flag switches the rig's view on and off.
  kv::Camera* camera() const { return camera_; }
  void SetTarget(kv::GameObject& vehicle);
  void ChangeCamera();  // the next view
  void Snap();          // jump to the view at once
  // Heading of the chase views now, degrees about +y (0 looks along +z).
  float headingDegrees() const;

  void Awake() override;
  void LateUpdate() override;

 private:
  void follow(float dt);
  void applyFieldOfView();
  float targetHeading() const;
  kv::Camera* camera_ = nullptr;
  bool snapNext_ = true;
  float heading_ = 0, headingRate_ = 0;  // radians, rad/s
  kv::Vec3 focus_{}, focusRate_{};
};

// A rig object with its camera, following nothing yet.
CarCamera& buildCameraRig(kv::Engine& engine, const std::string& name = "DrivingCamera");

}  // namespace vehicle
