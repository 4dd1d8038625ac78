#include "content/level/hud_guides.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/play/check_point.h"
#include "game/play/game_over_menu_manager.h"
#include "game/play/timer.h"
#include "game/state/player_data_controller.h"
#include "game/play/levels_manager.h"
#include "game/play/vehicle_spawner.h"
#include "game/state/mconstants.h"
#include "vehicle/vehicle_controller.h"

namespace content::level {

kv::GameObject* playerCar() {
  VehicleSpawner* s = VehicleSpawner::instance.getIfAlive();
  return s ? s->player.getIfAlive() : nullptr;
}

kv::GameObject* activeCourse() {
  LevelsManager* lm = LevelsManager::instance.getIfAlive();
  if (!lm) return nullptr;
  if (MConstants::CurrentGameMode == GAME_MODES::FREE) return lm->freeModeLevel.getIfAlive();
  const auto& list = MConstants::CurrentGameMode == GAME_MODES::MEGA ? lm->MegaLevels : lm->Levels;
  const int n = MConstants::CurrentLevelNumber - 1;
  if (n < 0 || n >= static_cast<int>(list.size()) || !list[static_cast<std::size_t>(n)]) return nullptr;
  return &list[static_cast<std::size_t>(n)]->gameObject();
}

// ---- CourseProgress ----

void CourseProgress::collect() {
  collected_ = true;
  gates_.clear();
  if (kv::GameObject* course = activeCourse())
    for (CheckPoint* c : course->GetComponentsInChildren<CheckPoint>(true)) gates_.emplace_back(c);
}

// The checkpoint to drive through next: still there, its trigger open.
CheckPoint* CourseProgress::openGate() const {
  for (const auto& g : gates_) {
    CheckPoint* c = g.getIfAlive();
    if (!c || !c->gameObject().activeSelf()) continue;
    kv::Collider* trigger = checkPointTrigger(c->gameObject());
    if (trigger && trigger->enabled()) return c;
  }
  return nullptr;
}

std::string CourseProgress::counterText(int passed, int total) {
  return std::string(passed >= total ? "CHECKPOINTS " : "CHECKPOINT ") + std::to_string(passed) + "/" +
         std::to_string(total);
}

std::string CourseProgress::distanceText(float metres) {
  const long m = std::lround(std::max(metres, 0.0f));
  return "NEXT " + std::to_string(m < 1000 ? m : (m + 5) / 10 * 10) + " m";
}

void CourseProgress::Update() {
  if (!collected_) collect();
  passed_ = 0;
  for (const auto& g : gates_)
    if (CheckPoint* c = g.getIfAlive(); c && !c->gameObject().activeSelf()) ++passed_;
  if (counter) {
    counter->gameObject().SetActive(!gates_.empty());
    counter->text = counterText(passed_, total());
  }

  CheckPoint* gate = openGate();
  kv::GameObject* car = playerCar();
  if (distance) {
    distance->gameObject().SetActive(gate && car);
    if (gate && car) distance->text = distanceText((gate->transform().position() - car->transform().position()).length());
  }

  // A miss: the car crosses the open gate's line beside it, not through it
  // (through it, the gate is gone before this runs).
  if (gate != watched_.getIfAlive()) {
    watched_ = gate ? kv::Ref<CheckPoint>(*gate) : kv::Ref<CheckPoint>();
    side_ = 0;
  }
  if (gate && car && MConstants::isGameStarted && !MConstants::isGameOver) {
    const kv::Transform& g = gate->transform();
    const kv::Vec3 d = car->transform().position() - g.position();
    const float side = kv::dot(d, g.forward());
    const bool near = std::fabs(kv::dot(d, g.right())) < missReach;
    if (side_ < 0 && side >= 0 && near) {
      ++misses_;
      noticeUntil_ = engine().time().time + noticeSeconds;
    }
    side_ = side;
  }
  if (missedNotice) missedNotice->SetActive(engine().time().time < noticeUntil_);
}

// ---- NitroGauge ----

void NitroGauge::Update() {
  kv::GameObject* car = playerCar();
  auto* dynamics = car ? car->GetComponent<vehicle::VehicleDynamics>() : nullptr;
  firing_ = dynamics && dynamics->nitroActive();
  if (fill) {
    fill->setFillAmount(dynamics ? dynamics->nitroAmount() : 0);
    fill->color = firing_ ? lit : idle;
  }
  if (caption) caption->color = firing_ ? plateFiring : plateIdle;
  if (nitroButton) nitroButton->color = firing_ ? lit : idle;
}

// ---- StartCountdown ----

// The car waits parked (handbrake on) while the numbers run.
void StartCountdown::hold(bool on) {
  if (kv::GameObject* car = playerCar())
    if (auto* controller = car->GetComponent<vehicle::VehicleController>()) controller->canControl = !on;
}

// The start sequence has just handed over the car: count it in. The clock
// waits, as during a story, from nought: whatever it took since the hand-over
// (a step that ran before this one saw it) is not driving.
void StartCountdown::claim() {
  started_ = counting_ = true;
  MConstants::isGameStarted = false;
  if (Timer* timer = Timer::Instance.getIfAlive()) timer->resetTime();
  hold(true);
}

// The count runs on the fixed steps, as the clock and the car do, so the
// drive starts on the same step however the frames fall: the first step after
// the hand-over counts one, whether the hand-over was claimed in it or at the
// end of a frame that had no step after it.
void StartCountdown::FixedUpdate() {
  if (!started_) {
    if (!MConstants::isGameStarted) return;
    claim();
  }
  ++steps_;
  if (!counting_) return;
  hold(true);
  if (steps_ * static_cast<double>(engine().time().fixedDeltaTime) >= kSeconds - 1e-6) {
    counting_ = false;
    MConstants::isGameStarted = true;
    hold(false);
  }
}

void StartCountdown::LateUpdate() {
  if (!started_ && MConstants::isGameStarted) claim();
  if (!started_) return;
  const double t = steps_ * static_cast<double>(engine().time().fixedDeltaTime) + 1e-6;
  if (counting_ || shown_ != 0) {  // the last number, GO!, shows once the count is over
    const int number = counting_ ? std::max(1, static_cast<int>(kSeconds - std::floor(t))) : 0;  // 3, 2, 1, then 0
    if (number != shown_) {
      shown_ = number;
      if (caption) {
        caption->gameObject().SetActive(true);
        caption->text = number > 0 ? std::to_string(number) : "GO!";
      }
      kv::AudioSource* sound = number > 0 ? tick.getIfAlive() : go.getIfAlive();
      if (sound) sound->Play();
    }
  }
  if (!counting_ && caption && t >= kSeconds + kGoShownSeconds) caption->gameObject().SetActive(false);
}

// ---- AttemptSummary ----

// What the attempt earns is paid into the profile when the result screen
// shows: the summary is the growth of the balances since the level began.
void AttemptSummary::Start() {
  if (PlayerDataController* store = PlayerDataController::Instance.getIfAlive()) {
    cashBefore_ = store->playerData.PlayerCash;
    xpBefore_ = store->playerData.xpoints;
  }
}

void AttemptSummary::Update() {
  for (const Row& row : rows) {
    if (!row.panel || !row.panel->activeInHierarchy()) continue;
    const Timer* timer = Timer::Instance.getIfAlive();
    if (row.time) row.time->text = GameOverMenuManager::FloatToTime(timer ? timer->time : 0, "0:00.0");
    if (const PlayerDataController* store = PlayerDataController::Instance.getIfAlive()) {
      if (row.cash) row.cash->text = std::to_string(store->playerData.PlayerCash - cashBefore_);
      if (row.xp) row.xp->text = std::to_string(store->playerData.xpoints - xpBefore_);
    }
  }
}

}  // namespace content::level
