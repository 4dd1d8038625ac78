#pragma once
// The level's best attempt driving beside the player: a see-through car with
// no collider, on the recorded poses interpolated at the time since the
// scene's first physics step, so it starts with the player's countdown.
// At each checkpoint the HUD shows the split against it for a moment
// ("-1.2 s" in green when ahead, "+0.8 s" in red when behind); when the
// result screen shows, its label gets the final difference and "New best!"
// when the attempt became the level's best. A world ghost chosen on the board
// drives instead of the player's own best: the HUD names its driver, and the
// result is told against them. G shows or hides the ghost, and the choice is
// kept in the preferences.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "game/replay/replay_file.h"

class GhostCar : public kv::Component {
 public:
  static inline kv::Ref<GhostCar> instance;
  // Preference key: 0 turns ghosts off (1, the default: on).
  static constexpr const char* kPrefKey = "GhostsOn";
  static constexpr float kSplitSeconds = 2.5f;

  std::shared_ptr<const replay::Replay> ghost;  // none: the level has no best yet (or ghosts are off)
  // Whose ghost it is: empty for the player's own best, else the world
  // board's name of its driver ("(no name)" for one without).
  std::optional<std::string> worldDriver;
  kv::Ref<kv::GameObject> model;  // the see-through car
  kv::Ref<kv::Text> splitLabel;   // on the HUD
  kv::Ref<kv::Text> resultLabel;  // on the result screen
  kv::Ref<kv::Text> ownerLabel;   // on the HUD, while a world ghost drives: "Ghost: Ace"

  // "Ghost: Ace"; what the result is told against ("your best", "Ace").
  std::string ownerText() const;
  std::string againstText() const;

  // "−1.2 s" ahead of the ghost (a negative difference), "+0.8 s" behind.
  static std::string splitText(float difference);
  static kv::Color splitColor(float difference);
  // The ghost's time now, seconds since the first step.
  double ghostTime() const;

  bool shown() const { return shown_; }
  void SetShown(bool on);

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;

 private:
  void showSplits();
  void showResult();
  std::size_t splitsSeen_ = 0;
  double splitShownAt_ = -1;
  bool resultShown_ = false;
  bool shown_ = true;
};
