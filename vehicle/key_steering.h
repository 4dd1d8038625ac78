#pragma once
// Steering from two keys. A key is all or nothing, so the wheel is turned in
// over a short ramp (longer the faster the car goes), held to less lock at
// speed, and let back to centre quickly on release; pressing the other key
// turns through centre at once instead of unwinding first.
namespace vehicle {

struct KeySteering {
  float rampSeconds = 0.15f;         // centre to full lock at a standstill
  float rampSecondsAtSpeed = 0.3f;   // … and at top speed
  float lockAtSpeed = 0.6f;          // share of the keys' lock left at top speed
  float returnSeconds = 0.07f;       // full lock back to centre on release

  float value = 0;  // −1 … 1, what the keys steer now

  // direction: −1 left, 0 none, 1 right; speedShare: |speed| / top speed.
  float step(int direction, float speedShare, float dt);
  void reset() { value = 0; }
};

}  // namespace vehicle
