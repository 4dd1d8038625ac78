#pragma once
// A line the run tells the player once, over whatever is on screen (the
// splash, the menus or a level entered directly): a strip at the top that
// stays through scene changes for a few seconds of real time, then goes.
#include <string>

#include "engine/core/engine.h"

namespace content::ui {

class RunNotice : public kv::Component {
 public:
  float seconds = 8;  // real seconds it stays up

  void Update() override;

 private:
  double shownAt_ = -1;
};

// Builds the notice; it lives until it has been shown for its time.
RunNotice& showRunNotice(kv::Engine& e, const std::string& text);

}  // namespace content::ui
