/*
 * Each fixed step is handled in two halves. FixedUpdate looks for the end of the attempt, notes or
 * replays what happened between steps and opens the step; prePhysicsStep then closes it, appending
 * the car's input to the tape or taking the recorded one. LateUpdate checks for the result screen
 * as well. Every ending goes through finish, which works once and saves the attempt, compares the
 * rerun with its recording, or just stops a poses-only playback. Recording and input playback
 * share noteSplits, fillEnd and the decision list, so both measure alike and a change there
 * affects both.
 */
#include "game/replay/replay_recorder.h"

#include <chrono>
#include <cstring>

#include "engine/services/data_dir.h"
#include "engine/services/random.h"
#include "engine/services/services.h"
#include "game/menus/bests_board.h"
#include "game/replay/board_upload.h"
#include "game/play/check_point.h"
#include "game/play/hud_menu_manager.h"
#include "game/play/levels_manager.h"
#include "game/play/pause_menu_manager.h"
#include "game/play/player_vehicle.h"
#include "game/play/timer.h"
#include "game/play/vehicle_spawner.h"
#include "game/state/player_data_controller.h"
#include "game/play/ready_to_go.h"
#include "vehicle/car_camera.h"
#include "vehicle/vehicle_dynamics.h"

using replay::Pose;
using replay::StepInput;

namespace {

// Compares bits, not values: 0.0 and -0.0 differ, and a NaN equals the same NaN. The components
// are copied to plain arrays first, so padding inside Pose cannot enter the comparison.
bool sameBits(const Pose& a, const Pose& b) {
  const float x[7] = {a.position.x, a.position.y, a.position.z, a.rotation.x, a.rotation.y, a.rotation.z, a.rotation.w};
  const float y[7] = {b.position.x, b.position.y, b.position.z, b.rotation.x, b.rotation.y, b.rotation.z, b.rotation.w};
  return std::memcmp(x, y, sizeof x) == 0;
}

// Prints the position only. Nine significant digits are enough to tell any two different floats
// apart.
std::string describe(const Pose& p) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "(%.9g, %.9g, %.9g)", p.position.x, p.position.y, p.position.z);
  return buf;
}

}  // namespace

// scheduleDecisions passes "PlayDecisions" to InvokeAfterFixedSteps as a string, so the name there
// and the one exposed here must stay equal.
ReplayRecorder::ReplayRecorder() {
  expose("WatchAttempt", &ReplayRecorder::WatchAttempt);
  expose("PlayDecisions", &ReplayRecorder::PlayDecisions);
}

// The path is set by finish once the library has taken the attempt; until then, or when nothing
// was saved, the call does nothing.
void ReplayRecorder::WatchAttempt() {
  if (!saved_.attemptPath.empty()) BestsBoard::watchRequest = saved_.attemptPath;
}

void ReplayRecorder::Awake() {
  instance = this;
  // Steps are counted from here, so that step numbers in a recording and in its playback start
  // from the same zero.
  firstStep_ = engine().fixedStepCount();
  kv::Random& random = *engine().services().random;
  ReplayRequest request = std::move(next);
  // Moving the request out leaves its posesOnly flag as it was, so the whole request is reset; the
  // next scene then records unless a new one is set.
  next = {};
  if (request.replay) {
    playing_ = std::move(request.replay);
    mode_ = request.posesOnly ? Mode::PlayPoses : Mode::PlayInputs;
    reader_.emplace(playing_->inputs);
    // A playback returns right after this: the header, the fresh seed and the starting balances
    // below belong to a recording.
    random.seed(playing_->header.seed);
    return;
  }

  replay::ReplayHeader& h = attempt_.header;
  h.gameVersion = KORVATH_VERSION;
  h.build = replay::simulationBuild();
  h.mode = MConstants::CurrentGameMode;
  h.level = std::max(1, MConstants::CurrentLevelNumber);
  h.fixedDeltaTime = engine().time().fixedDeltaTime;
  h.recordedAt = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // A fresh seed per attempt, drawn from the run's own source: the attempt's
  // draws (vehicle switchers, rewards) then follow from the seed alone.
  h.seed = static_cast<std::uint64_t>(random.range(0, 0x7FFFFFFF)) << 31 |
           static_cast<std::uint64_t>(random.range(0, 0x7FFFFFFF));
  // The draws fill bits 31 to 61 and bits 0 to 30 of the seed without overlapping. Reseeding has
  // to follow both of them, since a playback starts from the seed alone and never makes these two
  // draws.
  random.seed(h.seed);
  if (const PlayerDataController* store = PlayerDataController::Instance.getIfAlive()) {
    const PlayerDataSerializeable& p = store->playerData;
    h.vehicle = std::max(1, p.CurrentSelectedVehicle);
    const std::size_t i = static_cast<std::size_t>(h.vehicle - 1);
    // Vehicles are numbered from 1, so vehicle 3 reads entry 2. A number beyond the list leaves
    // upgradeLevel at its default, and a stored level of 7 is recorded as 5.
    if (i < p.CarsList.size()) h.upgradeLevel = std::clamp(p.CarsList[i].UpgradeLevel, 0, 5);
    goldBefore_ = p.PlayerGold, cashBefore_ = p.PlayerCash, xpBefore_ = p.xpoints;
  }
  tape_.reserve(50 * 120);
}

void ReplayRecorder::Start() {
  // Only a rerun of the inputs answers the revive question from the recording; the other two modes
  // leave the HUD's own offer in place.
  if (mode_ != Mode::PlayInputs) return;
  if (HudMenuManager* hud = HudMenuManager::instance.getIfAlive())
    hud->reviveOffer = [this] { return offerRecordedRevive(); };
}

std::uint32_t ReplayRecorder::stepsTaken() const {
  return static_cast<std::uint32_t>(engine().fixedStepCount() - firstStep_);
}

// drivenBefore_ holds the clock readings of the losses already revived from. After a loss at 40 s
// and a revive, a clock at 12 s gives 52 s.
float ReplayRecorder::driven() const {
  const Timer* timer = Timer::Instance.getIfAlive();
  return drivenBefore_ + (timer ? timer->time : 0.0f);
}

void ReplayRecorder::decided(replay::Decision::Kind kind, std::uint32_t stepsDone) {
  decisions_.push_back({kind, stepsDone});
}

// Recording: the dialog comes up at a loss with a loaded ad; answered no, the result
// screen shows; answered yes, its ad plays, and the attempt goes on (the
// clock starting again) once it was watched, or ends at the result screen.
void ReplayRecorder::noteDecisions(std::uint32_t stepsDone) {
  using Kind = replay::Decision::Kind;
  // Works by comparing the dialog's state with the one seen last time (reviveUp_), so each opening
  // and closing is noted once however often this is called.
  const HudMenuManager* hud = HudMenuManager::instance.getIfAlive();
  if (!hud) return;
  const bool up = hud->reviveMenu && hud->reviveMenu->activeInHierarchy();
  // The clock is read now because it starts again at a revive, when the time of the loss could no
  // longer be had.
  if (up && !reviveUp_) {
    decided(Kind::ReviveOffered, stepsDone);
    if (const Timer* timer = Timer::Instance.getIfAlive()) clockAtLoss_ = timer->time;
  }
  // The dialog has closed. A result screen already up means no; otherwise the ad is awaited and
  // its outcome is settled below, possibly in this same call, which then notes both decisions with
  // the same step.
  if (!up && reviveUp_) {
    if (resultShown()) {
      decided(Kind::ReviveDeclined, stepsDone);
    } else {
      decided(Kind::ReviveAccepted, stepsDone);
      awaitingAd_ = true;
    }
  }
  // The game-over flag being cleared is the sign of a revive. While it stays set without a result
  // screen, nothing is noted and the next call looks again.
  if (awaitingAd_ && !up) {
    if (!MConstants::isGameOver) {
      decided(Kind::Revived, stepsDone);
      drivenBefore_ += clockAtLoss_;
      awaitingAd_ = false;
    } else if (resultShown()) {
      decided(Kind::ReviveDeclined, stepsDone);
      awaitingAd_ = false;
    }
  }
  reviveUp_ = up;
}

// Called by the HUD at a loss. If the next recorded decision is not an offer, it returns false and
// uses up nothing.
bool ReplayRecorder::offerRecordedRevive() {
  const std::vector<replay::Decision>& recorded = playing_->header.decisions;
  if (nextDecision_ >= recorded.size() || recorded[nextDecision_].kind != replay::Decision::Kind::ReviveOffered)
    return false;
  ++nextDecision_;
  // Noted with this run's own step, not the recorded one, so that a loss on another step shows up
  // when the decisions are compared.
  decided(replay::Decision::Kind::ReviveOffered, stepsTaken());
  if (const Timer* timer = Timer::Instance.getIfAlive()) clockAtLoss_ = timer->time;
  scheduleDecisions();
  return true;
}

// The recorded answer is given at the end of the step it followed, the point
// between two steps where the player or the ad gave it.
void ReplayRecorder::scheduleDecisions() {
  const std::vector<replay::Decision>& recorded = playing_->header.decisions;
  // An offer is not scheduled: only a loss in this run brings it, through offerRecordedRevive.
  if (nextDecision_ >= recorded.size() || recorded[nextDecision_].kind == replay::Decision::Kind::ReviveOffered) return;
  const long done = static_cast<long>(stepsTaken());
  // Signed, because the recorded step may already be past: an answer recorded at step 300 gives 2
  // when 298 steps are done and -1 when 301 are.
  const long wait = static_cast<long>(recorded[nextDecision_].step) - done;
  // Between steps a due answer is given at once. Inside a step it is deferred even with a wait of
  // 0, so that it does not land in the middle of the step.
  if (wait <= 0 && !engine().time().inFixedStep) return PlayDecisions();
  InvokeAfterFixedSteps("PlayDecisions", std::max(0L, wait));
}

void ReplayRecorder::PlayDecisions() {
  using Kind = replay::Decision::Kind;
  HudMenuManager* hud = HudMenuManager::instance.getIfAlive();
  if (!playing_ || !hud || finished_) return;
  const std::vector<replay::Decision>& recorded = playing_->header.decisions;
  const std::uint32_t done = stepsTaken();
  // Takes all the answers that are due, since several can carry the same step: accepted and
  // revived both at 300 are played in one call, in their recorded order.
  while (nextDecision_ < recorded.size() && recorded[nextDecision_].kind != Kind::ReviveOffered &&
         recorded[nextDecision_].step <= done) {
    const Kind kind = recorded[nextDecision_++].kind;
    decided(kind, done);
    // Uses the clock kept at the loss, as the recording did, so both runs add the same amount to
    // the time driven.
    if (kind == Kind::Revived) drivenBefore_ += clockAtLoss_;
    const bool dialogUp = hud->reviveMenu && hud->reviveMenu->activeInHierarchy();
    // Accepting or declining closes the dialog; by the time of a revive it is already closed.
    // Accepting does nothing more, and the game stays over until a revive or a refusal follows.
    if (kind != Kind::Revived && dialogUp) {
      hud->reviveMenu->SetActive(false);
      resumeTheAction(engine());
    }
    if (kind == Kind::Revived) hud->Revive();
    if (kind == Kind::ReviveDeclined) hud->GameOverByNoRevive();
  }
  // What is left is either an offer or an answer for a later step, so this cannot call back here
  // endlessly.
  scheduleDecisions();
}

void ReplayRecorder::OnEnable() { kv::Physics::of(engine()).addStepListener(*this); }

// Looks the physics system up and accepts finding none, in which case there is no listener to
// remove.
void ReplayRecorder::OnDisable() {
  if (auto* physics = engine().findSystem<kv::Physics>()) physics->removeStepListener(*this);
}

// An attempt without a single step is not saved, and a playback left early is not compared, so
// reproduced() stays false for it.
void ReplayRecorder::OnDestroy() {
  // Leaving the level (restart, quit, menu) ends an attempt that had no result.
  if (!finished_ && mode_ == Mode::Record && tape_.steps() > 0) finish();
}

// Also refreshes carObject_, which carPose reads, so call this first whenever the pose is needed.
vehicle::VehicleDynamics* ReplayRecorder::car() {
  VehicleSpawner* spawner = VehicleSpawner::instance.getIfAlive();
  kv::GameObject* go = spawner ? spawner->player.getIfAlive() : nullptr;
  // The component is looked up again when the spawner's player object changes, because dynamics_
  // is a plain pointer into the old one, and also while the object has shown no dynamics yet.
  if (go != carObject_.getIfAlive() || (go && !dynamics_)) {
    carObject_ = go;
    dynamics_ = go ? go->GetComponent<vehicle::VehicleDynamics>() : nullptr;
  }
  return go ? dynamics_ : nullptr;
}

// Without a car the default pose is returned, so a sample is still taken and the sample count
// stays in line with the steps.
Pose ReplayRecorder::carPose() {
  kv::GameObject* go = carObject_.getIfAlive();
  if (!go) return {};
  return {go->transform().position(), go->transform().rotation()};
}

// What the player did between two steps that changes the drive: a reset (the
// spawner counts them) and a camera change.
void ReplayRecorder::noteEvents() {
  if (VehicleSpawner* spawner = VehicleSpawner::instance.getIfAlive()) {
    // Any change of the count sets one flag, so several resets between two steps become one on the
    // tape.
    if (spawner->countAd != lastCountAd_) pendingEvents_.reset = true;
    lastCountAd_ = spawner->countAd;
  }
  if (!rig_) rig_ = drivingCameraRig(engine());
  if (vehicle::CarCamera* rig = rig_.getIfAlive()) {
    const int view = static_cast<int>(rig->view);
    // Before the first step the view is only learned: a scene that opens in view 2 has not changed
    // from the initial 0.
    if (view != lastView_ && step_ > 0) pendingEvents_.camera = true;
    lastView_ = view;
  }
  if (ReadyToGO* ready = ReadyToGO::instance.getIfAlive(); ready && ready->storySkipPending()) pendingEvents_.skip = true;
}

void ReplayRecorder::noteSplits(std::vector<float>& splits) {
  if (CheckPointController* cp = CheckPointController::instance.getIfAlive()) {
    kv::GameObject* point = cp->resetPoint.getIfAlive();
    // A split is the total time driven, not the time since the last checkpoint: with 40 s driven
    // before a revive and the clock at 5 s, it is 45.
    if (point != lastResetPoint_.getIfAlive()) {
      // The start sets the first reset point: no split.
      if (lastResetPoint_ && MConstants::isGameStarted) splits.push_back(driven());
      lastResetPoint_ = point;
    }
  }
}

void ReplayRecorder::FixedUpdate() {
  if (finished_) return;
  // The running step is already counted but not yet driven, hence one less: seen at the start of
  // step 301, a decision belongs after 300.
  if (mode_ == Mode::Record) noteDecisions(stepsTaken() - 1);
  // The attempt ends on the step the result screen came up in (a later step
  // of the same frame is not part of it), a playback of an attempt that was
  // left ends on its last recorded step, and a recording at its limit.
  if (resultShown() || (playing_ && playing_->header.outcome == replay::Outcome::Unfinished &&
                        step_ >= playing_->header.steps)) {
    // finish comes before the step is opened, so prePhysicsStep adds nothing for the step in which
    // the end was noticed.
    finish();
    return;
  }
  if (mode_ == Mode::Record && step_ >= std::min(stepLimit, replay::kMaxSteps)) {
    engine().log().info("The attempt is recorded up to its first " + std::to_string(step_) +
                        " steps; the drive goes on unrecorded");
    finish();
    return;
  }
  // prePhysicsStep acts only on an open step and closes it, which keeps the later physics
  // sub-steps from appending or reading a second input.
  stepOpen_ = true;
  if (mode_ == Mode::Record) {
    noteSplits(attempt_.header.splits);
    return noteEvents();
  }
  if (mode_ == Mode::PlayInputs) noteSplits(rerunSplits_);
  if (mode_ == Mode::PlayPoses) {
    if (car()) {
      kv::GameObject& go = *carObject_.getIfAlive();
      // Set on every step, so a car that was spawned anew is made kinematic too before it is
      // placed.
      if (auto* body = go.GetComponent<kv::Rigidbody>()) body->setIsKinematic(true);
      // The time is multiplied out from the step number rather than summed up, so rounding does
      // not build up: step 100 at 0.02 s is 2 s.
      const Pose p = playing_->poseAt(step_ * static_cast<double>(playing_->header.fixedDeltaTime));
      go.transform().setPosition(p.position);
      go.transform().setRotation(p.rotation);
    }
    // Counted here because prePhysicsStep leaves at once in this mode.
    ++step_;
    return;
  }
  // Playing inputs: the resets and views recorded for this step come first.
  if (reader_->done()) return;
  // Only peeked at: prePhysicsStep takes the same entry with next(), and taking it here would put
  // the inputs one step ahead.
  const StepInput s = reader_->peek();
  if (s.reset)
    if (VehicleSpawner* spawner = VehicleSpawner::instance.getIfAlive()) spawner->ResetCar();
  if (s.camera) {
    if (!rig_) rig_ = drivingCameraRig(engine());
    if (vehicle::CarCamera* rig = rig_.getIfAlive()) rig->ChangeCamera();
  }
  if (s.skip)
    if (ReadyToGO* ready = ReadyToGO::instance.getIfAlive()) ready->SkipStory();
}

void ReplayRecorder::prePhysicsStep(float /*dt*/) {
  // Once per fixed step, on its first physics sub-step.
  if (!stepOpen_ || finished_ || mode_ == Mode::PlayPoses) return;
  stepOpen_ = false;
  vehicle::VehicleDynamics* dynamics = car();
  // A step without a car still puts a default input on the tape, so that entry n remains step n.
  // The car drives on the quantized input, the very values a playback will feed it; driving on the
  // unrounded ones would let the two runs drift apart.
  if (mode_ == Mode::Record) {
    StepInput s = dynamics ? replay::quantize(dynamics->input) : StepInput{};
    s.reset = pendingEvents_.reset;
    s.camera = pendingEvents_.camera;
    s.skip = pendingEvents_.skip;
    pendingEvents_ = {};
    if (dynamics) dynamics->input = replay::toDriveInput(s);
    // The pose is the one before this step's physics, and car() above has refreshed the object it
    // is read from.
    tape_.step(s, carPose());
    ++step_;
    return;
  }
  const StepInput s = reader_->next();
  if (dynamics) dynamics->input = replay::toDriveInput(s);
  // Sampled where the recording sampled (the tape's step).
  if (step_ % replay::kPoseEverySteps == 0) rerunPoses_.push_back(carPose());
  ++step_;
}

bool ReplayRecorder::resultShown() const {
  const HudMenuManager* hud = HudMenuManager::instance.getIfAlive();
  return hud && hud->gameOverMenu && hud->gameOverMenu->activeInHierarchy();
}

void ReplayRecorder::LateUpdate() {
  if (finished_) return;
  // Comes before finish, so that a refusal seen together with the result screen is still in the
  // list that fillEnd copies.
  if (mode_ == Mode::Record) noteDecisions(stepsTaken());
  if (resultShown()) finish();
}

void ReplayRecorder::fillEnd(replay::ReplayHeader& h) {
  // Only the result screen ends an attempt with a result (and pays for it): one
  // left before it (a restart, the pause menu) is unfinished, a win flag set
  // by a finish ramp or the finish gate or not.
  h.outcome = !resultShown()            ? replay::Outcome::Unfinished
              : MConstants::isPlayerWin ? replay::Outcome::Won
                                        : replay::Outcome::Lost;
  Timer* timer = Timer::Instance.getIfAlive();
  h.clock = timer ? timer->time : 0.0f;
  h.driven = driven();
  h.decisions = decisions_;
  // Stars need a win, a timer and a level outside free mode; otherwise 0 is recorded.
  h.stars = h.outcome == replay::Outcome::Won && timer && h.mode != GAME_MODES::FREE ? timer->getStars() : 0;
  const HudMenuManager* hud = HudMenuManager::instance.getIfAlive();
  h.health = hud ? hud->currentHealth : 0.0f;
  // Called only to refresh carObject_ for the pose below.
  car();
  h.finalPose = carPose();
  h.steps = step_;
  if (LevelsManager* lm = LevelsManager::instance.getIfAlive(); lm && h.mode != GAME_MODES::FREE) {
    // A level that cannot be looked up leaves the survival flag as it was instead of stopping the
    // save.
    try {
      h.survival = lm->currentModeLevel().isSurvivalMission;
    } catch (const std::exception&) {
    }
  }
  if (const PlayerDataController* store = PlayerDataController::Instance.getIfAlive()) {
    const PlayerDataSerializeable& p = store->playerData;
    // While recording these are gains since the scene woke: 1200 gold then and 1500 now give 300.
    h.gold = p.PlayerGold - goldBefore_, h.cash = p.PlayerCash - cashBefore_, h.xp = p.xpoints - xpBefore_;
  }
}

void ReplayRecorder::finish() {
  if (finished_) return;
  // Set before the work, so that later calls, from OnDestroy for instance, return at once.
  finished_ = true;
  if (mode_ == Mode::Record) {
    fillEnd(attempt_.header);
    // The tape is emptied into the attempt; nothing may be appended to it afterwards.
    attempt_.inputs = std::move(tape_.runs());
    attempt_.poses = std::move(tape_.poses());
    const auto& services = engine().services();
    // Nothing is recorded in a read-only data directory, and there is nothing to watch.
    if (services.dataDirectory && !services.dataDirectory->readOnly()) {
      replay::ReplayLibrary library(services.dataDirectory->file("replays"), engine().log(), services.saves.get());
      saved_ = library.save(attempt_);
      if (saved_.newBest) replay::offerToWorldBoard(engine().services(), attempt_);
      for (auto& button : watchButtons)
        if (button) button->SetActive(true);
    }
    return;
  }
  // Poses that were merely shown were not simulated, so there is nothing to compare.
  if (mode_ == Mode::PlayPoses) return;
  compareWithRecording();
}

void ReplayRecorder::compareWithRecording() {
  // Starts from the recorded header, so that fields fillEnd does not set, such as the level, carry
  // over, and the mode it reads to decide on stars is the recorded one.
  rerun_ = playing_->header;
  fillEnd(rerun_);
  rerun_.splits = rerunSplits_;
  const replay::ReplayHeader& now = rerun_;
  const replay::ReplayHeader& then = playing_->header;
  auto sameFloat = [](float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; };
  auto number = [](float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return std::string(buf);
  };
  // The empty case is tested apart because the data pointer of an empty vector may be null, which
  // memcmp must not be given.
  const bool sameSplits = now.splits.size() == then.splits.size() &&
                          (now.splits.empty() || std::memcmp(now.splits.data(), then.splits.data(),
                                                             now.splits.size() * sizeof(float)) == 0);
  difference_.clear();
  // Only the first difference found is reported, so the order of the tests decides which one is
  // named.
  if (now.steps != then.steps)
    difference_ = "it ended at step " + std::to_string(now.steps) + ", the recording at " + std::to_string(then.steps);
  else if (!sameBits(now.finalPose, then.finalPose))
    difference_ = "the vehicle ended at " + describe(now.finalPose) + ", the recording at " + describe(then.finalPose);
  else if (!sameFloat(now.clock, then.clock))
    difference_ = "the clock ended at " + number(now.clock) + ", the recording at " + number(then.clock);
  else if (now.outcome != then.outcome)
    difference_ = std::string("it ended ") + replay::toString(now.outcome) + ", the recording " +
                  replay::toString(then.outcome);
  else if (!sameFloat(now.driven, then.driven))
    difference_ = "the time driven was " + number(now.driven) + ", the recording's " + number(then.driven);
  else if (!sameSplits)
    difference_ = "the splits differ (" + std::to_string(now.splits.size()) + " splits, the recording " +
                  std::to_string(then.splits.size()) + ")";
  else if (now.stars != then.stars)
    difference_ = "it earned " + std::to_string(now.stars) + " stars, the recording " + std::to_string(then.stars);
  else if (!sameFloat(now.health, then.health))
    difference_ = "the health left was " + number(now.health) + ", the recording's " + number(then.health);
  else if (now.decisions != then.decisions)
    difference_ = "the revive went otherwise (" + std::to_string(now.decisions.size()) + " decisions, the recording " +
                  std::to_string(then.decisions.size()) + ")";
  else if (rerunPoses_.size() != playing_->poses.size())
    difference_ = "it took " + std::to_string(rerunPoses_.size()) + " pose samples, the recording " +
                  std::to_string(playing_->poses.size());
  // Runs only when all the tests above passed, so both lists have the same length. Both poses go
  // through asStored, so they are compared in the same stored form.
  for (std::size_t i = 0; difference_.empty() && i < rerunPoses_.size(); ++i)
    if (!sameBits(replay::asStored(rerunPoses_[i]), replay::asStored(playing_->poses[i])))
      difference_ = "the pose sample at step " + std::to_string(i * replay::kPoseEverySteps) + " was " +
                    describe(rerunPoses_[i]) + ", the recording's " + describe(playing_->poses[i]);
  reproduced_ = difference_.empty();
}
