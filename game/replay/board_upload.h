#pragma once
// A new best kept as a level's ghost is offered to the world board: while
// the player's uploads are on, a copy of the attempt waits in the data
// directory's board-uploads folder as career-N.kvr or mega-N.kvr (a newer
// best of the level replaces the one waiting) until the board has answered.
// The board reruns it and keeps it only when the rerun ends as recorded.
#include <string>

#include "engine/services/services.h"
#include "game/replay/replay_file.h"

namespace replay {

// "career-3.kvr", "mega-2.kvr"; empty for a free drive.
std::string boardUploadName(GAME_MODES mode, int level);

// Hands the attempt to the world board's uploads; false when it goes
// nowhere (no board, uploads off, a free drive).
bool offerToWorldBoard(kv::EngineServices& services, const Replay& best);

}  // namespace replay
