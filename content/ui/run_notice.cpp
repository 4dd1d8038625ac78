/*
 * Puts a line of text on a canvas of its own that outlives scene changes and destroys that canvas
 * once its real time is up.
 */
#include "content/ui/run_notice.h"

#include "content/ui/ui_builder.h"

namespace content::ui {

void RunNotice::Update() {
  const double now = engine().time().realtimeSinceStartup();
  // Time counts from the first Update, so a slow load beforehand costs nothing.
  if (shownAt_ < 0) shownAt_ = now;
  if (now - shownAt_ >= seconds) engine().destroy(gameObject());
}

RunNotice& showRunNotice(kv::Engine& e, const std::string& text) {
  // Above every canvas of the game's scenes (their highest is 40).
  auto& root = canvas(e, "RunNotice", 100);
  e.dontDestroyOnLoad(root);
  panel(e, root, "Strip", at(0.5f, 1, 0, -40, 1180, 56), palette::bad, 10);
  label(e, root, "Text", at(0.5f, 1, 0, -40, 1160, 52), text, 24, palette::text);
  return root.AddComponent<RunNotice>();
}

}  // namespace content::ui
