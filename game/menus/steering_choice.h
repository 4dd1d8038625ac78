#pragma once
// The player's controls choice (the profile's SelectedControl) and the
// car-physics package's two steering switches it sets.
#include <optional>
#include <string>

struct SteeringChoice {
  int index;               // 0 buttons, 1 tilt, 2 steering wheel
  const char* eventText;   // "Buttons", "Tilt", "Steering"
  bool useAccelerometer;   // steer by tilting the device
  bool useSteeringWheel;   // steer with the on-screen wheel
};

// The choice of an index 0..2; nothing for any other value.
std::optional<SteeringChoice> steeringChoice(int index);

// Sets the car-physics package's switches; the level scene's driving
// controls follow them.
void applySteering(const SteeringChoice& choice);
