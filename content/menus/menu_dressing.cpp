/*
 * Switches the level grids, names the selected vehicle, drives a showroom car in and fills the
 * loading bar, working from the game mode, the profile and the frame time.
 */
#include "content/menus/menu_dressing.h"

#include <algorithm>
#include <cmath>

#include "game/menus/loading.h"
#include "game/menus/profile_access.h"
#include "game/state/mconstants.h"

namespace content::menus {

void LevelGridSwitch::OnEnable() {
  const bool mega = MConstants::CurrentGameMode == GAME_MODES::MEGA;
  careerGrid->SetActive(!mega);
  megaGrid->SetActive(mega);
  if (title) title->text = mega ? "MEGA RAMP SERIES" : "CAREER";
}

void ShowroomNameLabel::Update() {
  auto profile = currentProfile();
  if (!profile || !label) return;
  // Vehicles count from 1. A stored 0 turns into a huge unsigned index, fails the size test and
  // leaves the label blank.
  const auto i = static_cast<std::size_t>(profile->CurrentSelectedVehicle - 1);
  label->text = i < names.size() ? names[i] : std::string();
}

void ShowroomCarEntrance::Update() {
  auto* animator = gameObject().GetComponent<kv::Animator>();
  if (!animator || !animator->enabled()) {
    t_ = -1;
    return;
  }
  if (t_ < 0) t_ = 0;
  t_ += engine().time().deltaTime;
  const float u = std::min(1.0f, t_ / duration);
  // Fast at first, slowing into the spot: half the time covers 0.875 of the way.
  const float eased = 1 - (1 - u) * (1 - u) * (1 - u);
  transform().setPosition(kv::lerp(entry, spot, eased));
  if (u >= 1) animator->setEnabled(false);
}

void LoadingBarFeed::OnEnable() {
  t_ = 0;
  if (loading) loading->OnValueUpdate(0);
}

void LoadingBarFeed::Update() {
  // Unscaled time, so the bar also fills while the game's time is stopped.
  t_ += engine().time().unscaledDeltaTime;
  if (loading) loading->OnValueUpdate(std::min(1.0f, t_ / seconds));
}

}  // namespace content::menus
