#pragma once
// SETTING_MENU: the controls choice (buttons, tilt, steering wheel) and the
// sound switch; every change is saved.
#include <array>
#include <memory>

#include "engine/core/engine.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

class SettingMenuManger : public kv::Component {
 public:
  kv::Ref<kv::Image> Tilt;
  kv::Ref<kv::Image> Steering;
  kv::Ref<kv::Image> buttons;
  // Element 0: not chosen, element 1: chosen.
  std::array<std::shared_ptr<kv::Texture>, 2> TiltSprite;
  std::array<std::shared_ptr<kv::Texture>, 2> SteeringSprite;
  std::array<std::shared_ptr<kv::Texture>, 2> buttonsSprite;
  kv::Ref<kv::Toggle> toggleSound;

  SettingMenuManger();
  void OnEnable() override;
  void ChangeController(int index);
  void ToggleSound();
};
