/*
 * Applies the player's control and sound choices at once and writes them to the profile. Opening
 * the screen replays the stored control through ChangeController, so that path also saves and
 * sends the analytics event.
 */
#include "game/menus/setting_menu_manger.h"

#include "game/menus/menu_events.h"
#include "game/menus/profile_access.h"
#include "game/menus/steering_choice.h"

SettingMenuManger::SettingMenuManger() {
  expose("ChangeController", &SettingMenuManger::ChangeController);
  expose("ToggleSound", &SettingMenuManger::ToggleSound);
}

// Shown: the pictures and the toggle follow the stored choices. Without a
// profile store nothing happens.
void SettingMenuManger::OnEnable() {
  if (!PlayerDataController::Instance) return;
  auto profile = currentProfile();
  ChangeController(profile->SelectedControl);
  toggleSound->setIsOn(profile->isSoundOn);
}

void SettingMenuManger::ChangeController(int index) {
  if (auto choice = steeringChoice(index)) {
    // Each picture compares the index with its own number, so exactly one shows its chosen sprite:
    // index 2 gives 0, 1, 0.
    Tilt->sprite = TiltSprite[choice->index == 1 ? 1 : 0];
    Steering->sprite = SteeringSprite[choice->index == 2 ? 1 : 0];
    buttons->sprite = buttonsSprite[choice->index == 0 ? 1 : 0];
    applySteering(*choice);
    currentProfile()->SelectedControl = choice->index;
    menus::sendEvent("ChangeController", {{"ControllerType", choice->eventText}});
  }
  // Reached for an unknown index too, with the stored choice unchanged.
  saveProfile();
}

void SettingMenuManger::ToggleSound() {
  const bool on = toggleSound->isOn();
  engine().audio().masterVolume = on ? 1.0f : 0.0f;
  currentProfile()->isSoundOn = on;
  saveProfile();
}
