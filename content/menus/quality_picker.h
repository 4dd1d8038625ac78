#pragma once
// The settings popup's graphics row: AUTO, LOW, MEDIUM and HIGH buttons that
// keep the player's choice in the preference store (the window draws with it
// from the next frame). The chosen one is lit; AUTO clears the choice, and the
// window picks from its renderer again.
#include <array>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace content::menus {

class QualityPicker : public kv::Component {
 public:
  QualityPicker();

  std::array<kv::Ref<kv::Image>, 4> buttons;  // Auto, Low, Medium, High
  kv::Color chosenColor{0.2f, 0.72f, 0.35f, 1}, otherColor{0.3f, 0.33f, 0.4f, 1};

  void OnEnable() override { refresh(); }
  // 0 low, 1 medium, 2 high; anything else (AUTO sends -1) clears the choice.
  void SetQuality(int level);

 private:
  void refresh();
};

}  // namespace content::menus
