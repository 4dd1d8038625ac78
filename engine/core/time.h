#pragma once
// The engine's clocks. Game time advances by real delta × time scale; fixed
// physics steps of fixedDeltaTime are taken from the scaled time.

namespace kv {

struct Time {
  float timeScale = 1.0f;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;  // a longer real frame is clipped to this
  int maxFixedStepsPerFrame = 16;

  // Read by components.
  float deltaTime = 0;          // scaled; inside a fixed step it reads fixedDeltaTime
  float unscaledDeltaTime = 0;
  double time = 0;              // game seconds since start (scaled)
  double fixedTime = 0;         // game time of the last fixed step
  double unscaledTime = 0;      // real seconds since start
  long frameCount = 0;
  bool inFixedStep = false;

  double realtimeSinceStartup() const { return unscaledTime; }
};

}  // namespace kv
