/*
 * Places the ghost's model each frame at the pose for the recorder's current step and writes the
 * comparisons on the labels. ReplayRecorder supplies the player's side (steps, splits, final
 * header), the ghost replay the other. Start applies the stored preference through SetShown, which
 * the key press also uses. Every difference is signed so that negative means the player is ahead,
 * which lets one colour rule serve splits, times and health.
 */
#include "game/replay/ghost_car.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/services/prefs.h"
#include "engine/services/services.h"
#include "game/replay/replay_recorder.h"

std::string GhostCar::splitText(float difference) {
  char buf[32];
  // Tenths, rounded; a tie counts as ahead.
  const float tenths = std::round(std::fabs(difference) * 10.0f) / 10.0f;
  // The sign comes from the unrounded difference, so -0.04 reads "-0.0 s" and 0.04 reads "+0.0 s".
  std::snprintf(buf, sizeof buf, "%s%.1f s", difference <= 0 ? "-" : "+", tenths);
  return buf;
}

kv::Color GhostCar::splitColor(float difference) {
  return difference <= 0 ? kv::Color{0.20f, 0.72f, 0.35f, 1} : kv::Color{0.85f, 0.22f, 0.22f, 1};
}

void GhostCar::Awake() { instance = this; }

std::string GhostCar::ownerText() const { return worldDriver ? "Ghost: " + *worldDriver : std::string(); }

std::string GhostCar::againstText() const { return worldDriver ? *worldDriver : "your best"; }

void GhostCar::Start() {
  const auto& prefs = engine().services().prefs;
  if (kv::Text* label = ownerLabel.getIfAlive()) label->text = ownerText();
  SetShown(!prefs || prefs->GetInt(kPrefKey, 1) != 0);
}

void GhostCar::SetShown(bool on) {
  shown_ = on;
  if (kv::GameObject* car = model.getIfAlive()) car->SetActive(on);
  // Showing the ghost again does not bring this label back; showSplits does that at the next new
  // split.
  if (kv::Text* label = splitLabel.getIfAlive(); label && !on) label->gameObject().SetActive(false);
  if (kv::Text* label = ownerLabel.getIfAlive()) label->gameObject().SetActive(on && ghost && worldDriver);
  // Written only on a change, so the call from Start does not save the preferences again.
  if (const auto& prefs = engine().services().prefs; prefs && prefs->GetInt(kPrefKey, 1) != (on ? 1 : 0)) {
    prefs->SetInt(kPrefKey, on ? 1 : 0);
    prefs->Save();
  }
}

void GhostCar::Update() {
  if (engine().input().actionDown(kv::Action::Ghost)) SetShown(!shown_);
}

double GhostCar::ghostTime() const {
  const ReplayRecorder* recorder = ReplayRecorder::instance.getIfAlive();
  if (!recorder || !ghost) return 0;
  // The steps taken: the player's car is shown as the last step left it, and
  // the ghost's pose of the same step beside it.
  return recorder->step() * static_cast<double>(ghost->header.fixedDeltaTime);
}

void GhostCar::LateUpdate() {
  if (kv::GameObject* car = model.getIfAlive(); car && ghost) {
    const replay::Pose p = ghost->poseAt(ghostTime());
    car->transform().setPosition(p.position);
    car->transform().setRotation(p.rotation);
  }
  if (ghost && shown_) showSplits();
  showResult();
}

void GhostCar::showSplits() {
  const ReplayRecorder* recorder = ReplayRecorder::instance.getIfAlive();
  kv::Text* label = splitLabel.getIfAlive();
  if (!recorder || !label) return;
  const std::vector<float>& mine = recorder->attempt().header.splits;
  const std::vector<float>& best = ghost->header.splits;
  if (mine.size() > splitsSeen_) {
    // Jumps to the newest split: with 1 seen and 3 recorded, only the third is compared. Splits
    // passed while the ghost is hidden are caught up this way too. One the ghost never reached
    // shows nothing.
    splitsSeen_ = mine.size();
    const std::size_t i = splitsSeen_ - 1;
    if (i < best.size()) {
      const float d = mine[i] - best[i];
      label->text = splitText(d);
      label->color = splitColor(d);
      label->gameObject().SetActive(true);
      splitShownAt_ = engine().time().unscaledTime;
    }
  }
  // -1 means that no split is on display.
  if (splitShownAt_ >= 0 && engine().time().unscaledTime - splitShownAt_ > kSplitSeconds) {
    label->gameObject().SetActive(false);
    splitShownAt_ = -1;
  }
}

void GhostCar::showResult() {
  const ReplayRecorder* recorder = ReplayRecorder::instance.getIfAlive();
  kv::Text* label = resultLabel.getIfAlive();
  if (resultShown_ || !recorder || !recorder->finished() || !label) return;
  // Set before the outcome is looked at, so the result is settled once, for a lost attempt too.
  resultShown_ = true;
  const replay::ReplayHeader& h = recorder->attempt().header;
  if (h.outcome != replay::Outcome::Won) return;
  if (!ghost) {
    if (!recorder->saved().newBest) return;
    label->text = "New best!";
    label->color = splitColor(0);
    label->gameObject().SetActive(true);
    return;
  }
  std::string text;
  float d = 0;
  if (h.survival) {
    char buf[48];
    // Turned round, as more health is better: 80 against the ghost's 65 gives d = -15, shown as
    // "+15" in green.
    d = ghost->header.health - h.health;
    std::snprintf(buf, sizeof buf, "%+.0f health against ", -d);
    text = buf + againstText();
  } else {
    // Less time is better: 61.2 against 62.4 gives -1.2, ahead.
    d = h.driven - ghost->header.driven;
    text = splitText(d) + " against " + againstText();
  }
  if (recorder->saved().newBest) text += "   New best!";
  label->text = text;
  label->color = splitColor(d);
  label->gameObject().SetActive(true);
}
