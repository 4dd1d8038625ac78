#pragma once
// UI effects: blinking labels and images, an object that switches itself off
// after a while, and a pop-in scale.
#include "engine/core/engine.h"
#include "engine/ui/ui.h"

// On for 0.3 s, off for 0.3 s, for as long as the object stays active.
class BlinkImage : public kv::Component {
 public:
  kv::Ref<kv::Image> flashingText;
  static constexpr float kHalfPeriod = 0.3f;

  void OnEnable() override;

 private:
  kv::Routine blink();
};

class BlinkText : public kv::Component {
 public:
  kv::Ref<kv::Text> flashingText;
  static constexpr float kHalfPeriod = 0.3f;

  void OnEnable() override;

 private:
  kv::Routine blink();
};

// Deactivates its object deactiveTime seconds after each enable; enabling
// again before then starts the wait afresh.
class SelfDecativator : public kv::Component {
 public:
  float deactiveTime = 10;

  SelfDecativator();
  void OnEnable() override;
  void Deactivate();
};

// Pops the object in: its scale grows from zero width and height to the
// scale it has, over a second, each time it is enabled.
class ScaleSample : public kv::Component {
 public:
  static constexpr float kSeconds = 1;
  void OnEnable() override;
};
