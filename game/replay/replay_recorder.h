#pragma once
// Records every attempt in the level scene from its first physics step, or
// plays a recording back through the same simulation.
//
// Recording: each fixed step, after every component's FixedUpdate and before
// the physics uses it, the player vehicle's input is quantized, given back to
// the vehicle in that form and appended to the tape; a reset or a camera
// change since the last step is noted on it. The source of random numbers is
// seeded afresh when the scene wakes and the seed kept. When the result
// screen shows (or the scene is left) the attempt is written to the replays
// folder.
//
// What the inputs cannot decide is noted with the number of steps driven
// before it: the revive offered at a loss, the dialog answered, the ad
// watched (the attempt goes on) or not (the result screen).
//
// Playing: the recorded seed is put back, and each step the vehicle gets the
// recorded input and the recorded resets; a loss offers the revive when the
// recording's did, and the answers come on the steps they came on. The run
// takes its own pose samples and splits as it goes; at the result screen its
// end (step, final pose, clock, outcome, time driven, splits, stars, health,
// decisions) and every pose sample are compared with the recorded ones, bit
// for bit. A recording of another version or build plays its poses only (the
// vehicle kinematic on the interpolated poses).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "game/replay/replay_file.h"
#include "game/replay/replay_library.h"

namespace vehicle {
class VehicleDynamics;
class CarCamera;
}  // namespace vehicle

struct ReplayRequest {
  std::shared_ptr<const replay::Replay> replay;
  bool posesOnly = false;
};

class ReplayRecorder : public kv::Component, public kv::PhysicsStepListener {
 public:
  enum class Mode { Record, PlayInputs, PlayPoses };

  static inline kv::Ref<ReplayRecorder> instance;
  // What the next level scene plays instead of recording; taken (and
  // cleared) when that scene wakes. Set by whoever starts a playback.
  static inline ReplayRequest next;

  Mode mode() const { return mode_; }
  bool finished() const { return finished_; }
  // The attempt as recorded so far (complete once finished).
  const replay::Replay& attempt() const { return attempt_; }
  // Recording: what saving the finished attempt did.
  const replay::ReplayLibrary::Saved& saved() const { return saved_; }
  // Playing inputs, once finished: whether the run ended as recorded and
  // took the recorded pose samples (and, when not, the first thing that
  // differed), and the end as this run computed it.
  bool reproduced() const { return reproduced_; }
  const std::string& difference() const { return difference_; }
  const replay::ReplayHeader& rerun() const { return rerun_; }
  // The recording played back (nullptr while recording).
  const replay::Replay* playing() const { return playing_.get(); }
  std::uint32_t step() const { return step_; }
  // Seconds driven since the start, revives included (what splits and bests
  // are taken on); the level clock starts again at a revive.
  float driven() const;

  // Ends the attempt now: recording saves it, playing compares it. Called
  // when the result screen shows; again, it does nothing.
  void finish();

  // Steps recorded at most (a free drive has no end): the attempt is saved
  // as it stands when it reaches them, and the drive goes on unrecorded.
  std::uint32_t stepLimit = replay::kMaxSteps;

  // The result screen's WATCH controls: shown once the attempt is saved.
  std::vector<kv::Ref<kv::GameObject>> watchButtons;
  // Plays back the attempt just recorded, as a replay file is played in the window.
  void WatchAttempt();

  ReplayRecorder();
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void prePhysicsStep(float dt) override;

 private:
  bool resultShown() const;
  vehicle::VehicleDynamics* car();
  replay::Pose carPose();
  void noteEvents();
  // Each checkpoint passed moves the reset point: the time driven is a split.
  void noteSplits(std::vector<float>& splits);
  void compareWithRecording();
  void fillEnd(replay::ReplayHeader& h);
  // Steps taken since the scene woke (the one running included).
  std::uint32_t stepsTaken() const;
  // Watches the revive dialog and its ad; `stepsDone` is the steps driven
  // before what is seen now happened.
  void noteDecisions(std::uint32_t stepsDone);
  void decided(replay::Decision::Kind kind, std::uint32_t stepsDone);
  // Playing: the HUD's question at a loss, and the recorded answers.
  bool offerRecordedRevive();
  void PlayDecisions();
  void scheduleDecisions();

  Mode mode_ = Mode::Record;
  replay::Replay attempt_;
  replay::Tape tape_;
  std::shared_ptr<const replay::Replay> playing_;
  std::optional<replay::TapeReader> reader_;
  replay::StepInput pendingEvents_;  // reset, camera and story-skip flags for the coming step
  replay::ReplayLibrary::Saved saved_;
  bool stepOpen_ = false, finished_ = false, reproduced_ = false;
  std::string difference_;
  replay::ReplayHeader rerun_;       // playing inputs: the end as this run computed it
  std::vector<float> rerunSplits_;   // playing inputs: the splits of this run
  std::vector<replay::Pose> rerunPoses_;  // playing inputs: this run's pose samples
  std::uint32_t step_ = 0;
  kv::Ref<kv::GameObject> carObject_;
  vehicle::VehicleDynamics* dynamics_ = nullptr;
  kv::Ref<vehicle::CarCamera> rig_;
  int lastCountAd_ = 0;
  int lastView_ = 0;
  kv::Ref<kv::GameObject> lastResetPoint_;
  int goldBefore_ = 0, cashBefore_ = 0, xpBefore_ = 0;
  long firstStep_ = 0;                      // the engine's step count when the scene woke
  std::vector<replay::Decision> decisions_;  // as seen in this run
  std::size_t nextDecision_ = 0;             // playing: the next recorded one
  bool reviveUp_ = false, awaitingAd_ = false;
  float clockAtLoss_ = 0, drivenBefore_ = 0;
};
