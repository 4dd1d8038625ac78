#pragma once
// What the level's HUD tells a player beyond the clock and health:
//  - CourseProgress: checkpoints passed, the distance to the next one, and
//    "Missed checkpoint" when the car drives past the open checkpoint without
//    going through it;
//  - NitroGauge: the tank, lit while the nitro fires;
//  - StartCountdown: 3, 2, 1, GO when the player is given the car; the car
//    waits and the clock stands still until GO;
//  - AttemptSummary: the result screen's time, cash and experience earned.
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/ui/ui.h"

class CheckPoint;

namespace content::level {

// The course being played (the free-drive course or the level of the mode)
// and the player's car, when there are.
kv::GameObject* activeCourse();
kv::GameObject* playerCar();

class CourseProgress : public kv::Component {
 public:
  kv::Ref<kv::Text> counter;               // "CHECKPOINT 1/4"
  kv::Ref<kv::Text> distance;              // "NEXT 85 m"
  kv::Ref<kv::GameObject> missedNotice;    // shown for a while after a miss
  float noticeSeconds = 2.5f;
  float missReach = 40;                    // metres beside a gate that still count as driving past it

  int passed() const { return passed_; }
  int total() const { return static_cast<int>(gates_.size()); }
  int misses() const { return misses_; }
  // The checkpoint to drive through next: still there, its trigger open.
  CheckPoint* nextGate() const { return openGate(); }
  // "CHECKPOINT 1/4", and "CHECKPOINTS 4/4" once all are passed.
  static std::string counterText(int passed, int total);
  // Metres to the next gate as the HUD shows them: whole metres, tens of
  // metres past 1000.
  static std::string distanceText(float metres);

  void Update() override;

 private:
  void collect();
  CheckPoint* openGate() const;
  std::vector<kv::Ref<CheckPoint>> gates_;
  bool collected_ = false;
  int passed_ = 0, misses_ = 0;
  kv::Ref<CheckPoint> watched_;
  float side_ = 0;          // the car's side of the watched gate: < 0 before, > 0 past
  double noticeUntil_ = -1;
};

class NitroGauge : public kv::Component {
 public:
  kv::Ref<kv::Image> fill;        // the tank
  kv::Ref<kv::Image> caption;     // the gauge's plate, lit while firing
  kv::Ref<kv::Image> nitroButton; // the on-screen nitro button, lit while firing
  kv::Color idle{0.3f, 0.7f, 1, 0.5f}, lit{0.45f, 0.95f, 1, 1};
  kv::Color plateIdle{0.09f, 0.11f, 0.16f, 0.92f}, plateFiring{0.16f, 0.55f, 0.9f, 1};

  bool firing() const { return firing_; }
  void Update() override;

 private:
  bool firing_ = false;
};

class StartCountdown : public kv::Component {
 public:
  kv::Ref<kv::Text> caption;         // the big number
  kv::Ref<kv::AudioSource> tick;     // each number
  kv::Ref<kv::AudioSource> go;       // GO
  static constexpr float kSeconds = 3;
  static constexpr float kGoShownSeconds = 0.8f;

  bool counting() const { return counting_; }
  void FixedUpdate() override;
  void LateUpdate() override;

 private:
  void hold(bool on);
  void claim();
  bool started_ = false, counting_ = false;
  long steps_ = 0;  // fixed steps since the car was handed over
  int shown_ = -1;
};

class AttemptSummary : public kv::Component {
 public:
  // One row of the result screen's win or loss panel.
  struct Row {
    kv::Ref<kv::GameObject> panel;
    kv::Ref<kv::Text> time, cash, xp;
  };
  std::vector<Row> rows;

  void Start() override;
  void Update() override;

 private:
  bool seen_ = false;
  int cashBefore_ = 0, xpBefore_ = 0;
};

}  // namespace content::level
