#pragma once
// A stand-alone "no video available" dialog. Its OK control destroys the root
// of the hierarchy that holds it, so the dialog must be a root object of its
// own. (The hub's NO_VIDEO_POPUP is closed like any other popup instead.)
#include "engine/core/engine.h"
#include "engine/ui/ui.h"

class NoVideoAlertDialogManager : public kv::Component {
 public:
  kv::Ref<kv::Text> description;

  NoVideoAlertDialogManager();
  void okButtonClicked();
};
