#pragma once
// Drives the menu scene's UI in tests: presses controls by the path of their
// object, reads labels and fill bars, and tells which screen and popup the
// hub has up. A control that cannot be used fails the test with the reason.
#include <optional>
#include <string>

#include "content/menus/ui_controls.h"
#include "engine/core/engine.h"
#include "game/menus/main_menu_manager.h"

namespace kv::test {

class UiDriver {
 public:
  explicit UiDriver(Engine& engine) : engine_(engine) {}

  GameObject* object(const std::string& path) const { return content::ui::findByPath(engine_, path); }
  // Exists and is active in the hierarchy.
  bool isActive(const std::string& path) const;
  // Presses the button or flips the toggle; false (and a test failure) when it cannot.
  bool press(const std::string& path);
  // The label's text ("" and a test failure when there is no label).
  std::string text(const std::string& path) const;
  // The fill fraction of the image at the path.
  float fill(const std::string& path) const;
  // The picture of the image at the path (nullptr when none).
  const Texture* picture(const std::string& path) const;

  // One press of the back key: down in one frame, up in the next.
  void backKey(int frames = 2) {
    engine_.input().tapKey(Key::Escape);
    engine_.runFrames(frames);
  }

  // The hub's state; nothing while no live hub exists.
  std::optional<MenuNames> screen() const {
    if (!MainMenuManager::Instance) return std::nullopt;
    return MainMenuManager::Instance->currentMenuName;
  }
  // The open popup; nothing when none is open.
  std::optional<SubMenuNames> popup() const {
    if (!MainMenuManager::Instance || !MainMenuManager::Instance->isSubMenuVisible) return std::nullopt;
    return MainMenuManager::Instance->currentSubMenu;
  }
  // The screen objects that are active, which the hub keeps to exactly one.
  int activeScreens() const {
    int n = 0;
    if (MainMenuManager::Instance)
      for (auto& s : MainMenuManager::Instance->menusList) n += s && s->activeInHierarchy();
    return n;
  }

 private:
  Engine& engine_;
};

}  // namespace kv::test
