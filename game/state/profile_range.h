#pragma once
// A loaded profile brought into the range the game can use. The file is
// outside the game's control (edited by hand, written by another version,
// damaged), so before anything reads it: selections outside their lists go
// to the first entry, levels unlocked are clamped to the levels there are, lists shorter than the designer's data get the missing entries from
// the defaults, counts and prices that cannot be negative are raised to zero,
// stars lie within 0 to 3, and figures that are not numbers take the
// designer's value. What was changed is returned, one text per change.
#include <string>
#include <vector>

#include "game/state/player_data.h"

std::vector<std::string> bringIntoRange(PlayerDataSerializeable& profile, const PlayerDataDefaults& defaults);
