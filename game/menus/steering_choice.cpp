/*
 * Translates a stored control index into its event text and steering switches, then copies those
 * switches to the vehicle controller's statics.
 */
#include "game/menus/steering_choice.h"

#include "vehicle/vehicle_controller.h"

std::optional<SteeringChoice> steeringChoice(int index) {
  switch (index) {
    case 0: return SteeringChoice{0, "Buttons", false, false};
    case 1: return SteeringChoice{1, "Tilt", true, false};
    case 2: return SteeringChoice{2, "Steering", false, true};
    default: return std::nullopt;
  }
}

// Both switches are written each time, so choosing buttons clears whichever was set before.
void applySteering(const SteeringChoice& choice) {
  vehicle::VehicleController::useAccelerometerForSteering = choice.useAccelerometer;
  vehicle::VehicleController::useSteeringWheelForSteering = choice.useSteeringWheel;
}
