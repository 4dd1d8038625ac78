#pragma once
// The settings popup's WORLD BOARD panel: the switch that sends the
// player's new bests to the world board (on by default; off, nothing is
// queued or sent) and the name the board shows beside their times.
// The name is typed in place: a click on it (or Enter on the panel) starts
// the entry, the menus' keys held back meanwhile; a character a name cannot
// hold is refused with a message as it is typed, Backspace takes the last
// one back, Enter keeps the name when the board would take it (an empty one
// means no name) and Esc keeps the old one. Every change is saved in the
// preference store at once.
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

class WorldBoardMenu : public kv::Component {
 public:
  kv::Ref<kv::Toggle> uploads;
  kv::Ref<kv::Text> name;  // the name entry's caption
  kv::Ref<kv::Text> message;
  kv::Color messageColour{0.96f, 0.96f, 0.98f, 1}, refusedColour{0.95f, 0.35f, 0.3f, 1};

  WorldBoardMenu();
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void SetUploads(bool on);
  void EditName();
  void Show() { gameObject().SetActive(true); }
  void Hide() { gameObject().SetActive(false); }

  bool editing() const { return editing_; }

 private:
  void refresh();
  void type(const std::string& text);
  void confirm();
  void stopEditing();
  void say(const std::string& text, bool refused);
  bool editing_ = false;
  std::string draft_;
};
