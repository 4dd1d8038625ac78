#include "game/menus/bests_board.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "engine/services/data_dir.h"
#include "engine/services/services.h"
#include "game/menus/level_selection_menu_manager.h"
#include "game/play/hud_menu_manager.h"
#include "game/replay/replay_library.h"

std::string bestLevelName(const replay::ReplayHeader& h) {
  return std::string(h.mode == GAME_MODES::MEGA ? "Mega " : "Career ") + std::to_string(h.level);
}

std::string bestResult(const replay::ReplayHeader& h) {
  if (h.survival)
    return std::to_string(static_cast<long>(std::floor(h.health / HudMenuManager::MAX_HEALTH * 100.0f))) + "% health";
  return cardTime(h.driven);
}

std::string bestStars(const replay::ReplayHeader& h) {
  std::string s;
  for (int i = 0; i < std::clamp(h.stars, 0, 3); ++i) s += "\u2605";
  for (int i = std::clamp(h.stars, 0, 3); i < 3; ++i) s += "\u2606";
  return s;
}

std::string bestDate(const replay::ReplayHeader& h) {
  const std::time_t t = static_cast<std::time_t>(h.recordedAt);
  std::tm tm{};
  if (!gmtime_r(&t, &tm)) return "";
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

BestsBoard::BestsBoard() {
  expose("Open", &BestsBoard::Open);
  expose("Close", &BestsBoard::Close);
  expose("Watch", &BestsBoard::Watch);
}

void BestsBoard::OnEnable() {
  const auto& services = engine().services();
  bests_.clear();
  if (services.dataDirectory)
    bests_ = replay::ReplayLibrary(services.dataDirectory->file("replays"), engine().log(), services.saves.get()).bests();
  if (bests_.size() > rows.size()) bests_.resize(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Row& row = rows[i];
    row.root->SetActive(i < bests_.size());
    if (i >= bests_.size()) continue;
    const replay::ReplayHeader& h = bests_[i];
    row.level->text = bestLevelName(h);
    row.best->text = bestResult(h);
    row.stars->text = bestStars(h);
    row.date->text = bestDate(h);
  }
  if (empty) empty->SetActive(bests_.empty());
}

void BestsBoard::Open() { gameObject().SetActive(true); }

void BestsBoard::Close() { gameObject().SetActive(false); }

void BestsBoard::Watch(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= bests_.size()) return;
  const auto& services = engine().services();
  if (!services.dataDirectory) return;
  const replay::ReplayHeader& h = bests_[static_cast<std::size_t>(row)];
  watchRequest = replay::ReplayLibrary(services.dataDirectory->file("replays"), engine().log()).ghostPath(h.mode, h.level);
}
