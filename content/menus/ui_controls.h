#pragma once
// Using UI controls by the path of their object, as a player's tap would:
// the autoplay demo and the tests' UI driver both go through here.
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace content::ui {

// The object at a path of names from a root, "MenuCanvas/MainMenu/Play",
// active or not, among the loaded objects. nullptr when there is none.
inline kv::GameObject* findByPath(kv::Engine& engine, const std::string& path) {
  const auto slash = path.find('/');
  const std::string rootName = path.substr(0, slash);
  for (kv::GameObject* root : engine.rootObjects()) {
    if (root->name != rootName) continue;
    if (slash == std::string::npos) return root;
    if (kv::GameObject* found = root->find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

enum class PressOutcome { Pressed, NotFound, NotAControl, NotUsable };

inline const char* toString(PressOutcome o) {
  switch (o) {
    case PressOutcome::Pressed: return "pressed";
    case PressOutcome::NotFound: return "no such object";
    case PressOutcome::NotAControl: return "not a button or toggle";
    case PressOutcome::NotUsable: return "not usable (inactive, disabled or not interactable)";
  }
  return "?";
}

// Presses the button (or flips the toggle) at the path.
inline PressOutcome pressControl(kv::Engine& engine, const std::string& path) {
  kv::GameObject* go = findByPath(engine, path);
  if (!go) return PressOutcome::NotFound;
  if (auto* b = go->GetComponent<kv::Button>()) return b->press() ? PressOutcome::Pressed : PressOutcome::NotUsable;
  if (auto* t = go->GetComponent<kv::Toggle>()) return t->press() ? PressOutcome::Pressed : PressOutcome::NotUsable;
  return PressOutcome::NotAControl;
}

// Presses the first usable button bound to an operation of that name, for
// screens whose layout another scene decides ("NextLevel" on a result screen).
inline PressOutcome pressControlBoundTo(kv::Engine& engine, const std::string& op) {
  bool seen = false;
  for (kv::Button* b : engine.findObjectsOfType<kv::Button>()) {
    for (const kv::UiBinding& binding : b->onClick) {
      if (binding.op != op || !binding.target) continue;
      seen = true;
      if (b->press()) return PressOutcome::Pressed;
    }
  }
  return seen ? PressOutcome::NotUsable : PressOutcome::NotFound;
}

// The text of the label at the path, or of the first label below it.
inline const kv::Text* labelAt(kv::Engine& engine, const std::string& path) {
  kv::GameObject* go = findByPath(engine, path);
  return go ? go->GetComponentInChildren<kv::Text>(true) : nullptr;
}

}  // namespace content::ui
