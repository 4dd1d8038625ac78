#pragma once
// The guide arrow: points at the course's next checkpoint, hides its mesh
// while that checkpoint is within DistanceToHide ahead of the view the arrow
// hangs in (its parent) and shows it again beyond, or once the gate is behind.
// It goes away for good when the attempt is over, and in free drive.
#include "engine/core/engine.h"
#include "engine/render/render.h"

class Helper : public kv::Component {
 public:
  kv::Ref<kv::GameObject> Target;
  float DistanceToHide = 10;
  bool Started = false;  // not read

  void Update() override;
};

// Poses the arrow's drawn mesh (a child of the Helper's object) so that its
// way reads from the camera: it points where the Helper points, tipped
// towards the viewer by `tilt` degrees about the view's horizontal axis (so
// "straight ahead" shows as up the screen rather than as an edge, and a gate
// up a ramp steeper still), and rolled about its own length to turn its
// broad face to the viewer.
class ArrowFacing : public kv::Component {
 public:
  kv::Ref<kv::GameObject> viewer;  // the camera the arrow is seen from
  float tilt = 35;
  float faceViewer = 0.75f;  // 0: broad face up as in the world, 1: square to the view

  void LateUpdate() override;
  // The rotation for an arrow pointing along `way` (world) seen from a camera
  // turned by `view`.
  static kv::Quat pose(kv::Vec3 way, kv::Quat view, float tiltDegrees, float faceViewer);
};
