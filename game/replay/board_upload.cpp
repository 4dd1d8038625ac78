/*
 * Names a level's best attempt after its mode and level and submits it, encoded as a replay, to
 * the board's upload service when there is one.
 */
#include "game/replay/board_upload.h"

#include "engine/services/board_uploads.h"

namespace replay {

static_assert(kMaxFileBytes == kv::kMaxUploadBytes, "the board takes every replay file the game writes");

std::string boardUploadName(GAME_MODES mode, int level) {
  // offerToWorldBoard takes the empty name as its sign to submit nothing.
  if (mode == GAME_MODES::FREE) return {};
  return std::string(mode == GAME_MODES::MEGA ? "mega-" : "career-") + std::to_string(level) + ".kvr";
}

bool offerToWorldBoard(kv::EngineServices& services, const Replay& best) {
  const std::string name = boardUploadName(best.header.mode, best.header.level);
  if (name.empty() || !services.boardUploads) return false;
  return services.boardUploads->submit(name, encode(best));
}

}  // namespace replay
