/*
 * Lists the player's best drives and the world's top times, and plays back or races the ghosts
 * behind them. The own list is read from the replays folder at once; the world list comes by web
 * request and passes through topArrived, showTop and refreshWorldRows. A press on WATCH or RACE
 * goes through useGhost, which takes a kept ghost or downloads one, and both paths meet in
 * useKeptGhost. worldMode_ and worldLevel_ hold the level on show, and two request counters make
 * late answers void. The choice of a ghost to race lives in the preferences, from which the
 * captions and the note are rebuilt.
 */
#include "game/menus/bests_board.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/services/data_dir.h"
#include "engine/services/prefs.h"
#include "engine/services/services.h"
#include "engine/services/web.h"
#include "game/menus/level_selection_menu_manager.h"
#include "game/menus/main_menu_manager.h"
#include "game/menus/menu_events.h"
#include "game/menus/profile_access.h"
#include "game/play/hud_menu_manager.h"
#include "game/replay/replay_library.h"
#include "game/replay/world_ghosts.h"

namespace {

// Rounded down, so 87.6 % of MAX_HEALTH shows "87% health" and 100 % appears only at full health.
std::string healthText(float health) {
  return std::to_string(static_cast<long>(std::floor(health / HudMenuManager::MAX_HEALTH * 100.0f))) + "% health";
}

// "Ace's ghost", "the world ghost" for a player without a name.
std::string ghostOf(const std::string& name) {
  // The board's placeholder for a nameless player counts as no name too, or the text would read as
  // if the placeholder were somebody's name.
  return name.empty() || name == world_board::shownName("") ? "a world ghost" : name + "'s ghost";
}

}  // namespace

// Each mode other than MEGA reads as "Career".
std::string modeLevelName(GAME_MODES mode, int level) {
  return std::string(mode == GAME_MODES::MEGA ? "Mega " : "Career ") + std::to_string(level);
}

std::string bestLevelName(const replay::ReplayHeader& h) { return modeLevelName(h.mode, h.level); }

std::string bestResult(const replay::ReplayHeader& h) {
  if (h.survival) return healthText(h.health);
  return cardTime(h.driven);
}

// Three marks come out whatever the header holds: 2 gives two filled and one hollow star, and a
// count outside 0 to 3 is clamped first in both loops.
std::string bestStars(const replay::ReplayHeader& h) {
  std::string s;
  for (int i = 0; i < std::clamp(h.stars, 0, 3); ++i) s += "\u2605";
  for (int i = std::clamp(h.stars, 0, 3); i < 3; ++i) s += "\u2606";
  return s;
}

std::string bestDate(const replay::ReplayHeader& h) {
  const std::time_t t = static_cast<std::time_t>(h.recordedAt);
  std::tm tm{};
  // A time that cannot be turned into a calendar date leaves the date blank.
  if (!gmtime_r(&t, &tm)) return "";
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

// Works in whole hundredths: 63.7 s is 6370, which gives 6370 / 6000 = 1 minute, 63 % 60 = 3
// seconds and 70 hundredths, "1:03.70". The small addition before the cut keeps a product that
// lands just under a whole hundredth from losing one. Hours are not split off, so 3600 s shows
// "60:00.00".
std::string worldTime(float seconds) {
  // Hundredths, cut rather than rounded, so that a time never shows faster than it was.
  const long hundredths = static_cast<long>(std::floor(std::clamp(seconds, 0.0f, 359999.0f) * 100.0f + 1e-3f));
  char buf[32];
  if (hundredths < 6000) std::snprintf(buf, sizeof buf, "%ld.%02lds", hundredths / 100, hundredths % 100);
  else std::snprintf(buf, sizeof buf, "%ld:%02ld.%02ld", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
  return buf;
}

std::string worldResult(const world_board::Entry& e, bool survival) {
  return survival ? healthText(e.health) : worldTime(e.time);
}

BestsBoard::BestsBoard() {
  expose("Open", &BestsBoard::Open);
  expose("Close", &BestsBoard::Close);
  expose("Watch", &BestsBoard::Watch);
  expose("ShowMine", &BestsBoard::ShowMine);
  expose("ShowWorld", &BestsBoard::ShowWorld);
  expose("PreviousLevel", &BestsBoard::PreviousLevel);
  expose("NextLevel", &BestsBoard::NextLevel);
  expose("WatchWorld", &BestsBoard::WatchWorld);
  expose("RaceWorld", &BestsBoard::RaceWorld);
  expose("RaceOwn", &BestsBoard::RaceOwn);
}

// The replays are read again at each opening, so a best driven since then appears. The view is the
// one last used, and the world list is fetched anew for it.
void BestsBoard::OnEnable() {
  showMineRows();
  applyView();
  if (view_ == View::World) fetchTop();
}

// Fills texts only. applyView must follow, because it shows or hides the rows by the new size of
// bests_; a row beyond the bests keeps its old texts until then.
void BestsBoard::showMineRows() {
  const auto& services = engine().services();
  bests_.clear();
  if (services.dataDirectory)
    bests_ = replay::ReplayLibrary(services.dataDirectory->file("replays"), engine().log(), services.saves.get()).bests();
  // Row i stands for bests_[i], which Watch relies on; bests for which there is no row are
  // dropped.
  if (bests_.size() > rows.size()) bests_.resize(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Row& row = rows[i];
    if (i >= bests_.size()) continue;
    const replay::ReplayHeader& h = bests_[i];
    row.level->text = bestLevelName(h);
    row.best->text = bestResult(h);
    row.stars->text = bestStars(h);
    row.date->text = bestDate(h);
  }
}

// Sets visibility, title and tab colours from view_ and bests_ and fetches nothing, so a switch to
// the world view needs fetchTop as well.
void BestsBoard::applyView() {
  const bool mine = view_ == View::Mine;
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].root->SetActive(mine && i < bests_.size());
  if (empty) empty->SetActive(mine && bests_.empty());
  if (kv::GameObject* world = worldView.getIfAlive()) world->SetActive(!mine);
  if (kv::Text* t = title.getIfAlive()) t->text = mine ? "YOUR BESTS" : "WORLD BESTS";
  if (kv::Image* tab = mineTab.getIfAlive()) tab->color = mine ? tabLit : tabDim;
  if (kv::Image* tab = worldTab.getIfAlive()) tab->color = mine ? tabDim : tabLit;
}

void BestsBoard::Open() { gameObject().SetActive(true); }

// Hiding the board also cancels the effect of a ghost download: its callback does nothing if the
// board is not active when the answer comes.
void BestsBoard::Close() { gameObject().SetActive(false); }

void BestsBoard::Update() {
  if (view_ != View::World) return;
  const kv::Input& input = engine().input();
  if (input.GetKeyDown(kv::Key::Left)) PreviousLevel();
  else if (input.GetKeyDown(kv::Key::Right)) NextLevel();
}

void BestsBoard::Watch(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= bests_.size()) return;
  const auto& services = engine().services();
  if (!services.dataDirectory) return;
  const replay::ReplayHeader& h = bests_[static_cast<std::size_t>(row)];
  // Only the path is left here; playback does not start in this method.
  watchRequest = replay::ReplayLibrary(services.dataDirectory->file("replays"), engine().log()).ghostPath(h.mode, h.level);
}

void BestsBoard::ShowMine() {
  view_ = View::Mine;
  applyView();
}

void BestsBoard::ShowWorld() {
  // Level 0 occurs only before the first choice, so later visits return to the level last looked
  // at.
  if (worldLevel_ == 0) {
    // The level selected in the grid to begin with.
    worldMode_ = MConstants::CurrentGameMode == GAME_MODES::MEGA ? GAME_MODES::MEGA : GAME_MODES::LEVEL;
    const ProfileHandle p = currentProfile();
    const int selected = !p ? 1 : worldMode_ == GAME_MODES::MEGA ? p->currentSelectRaceModeLevel : p->currentSelectLevel;
    // The saved selection may lie outside the board's range, so it is clamped; without a profile
    // the start is level 1.
    worldLevel_ = std::clamp(selected, 1, worldMode_ == GAME_MODES::MEGA ? megaLevels : careerLevels);
  }
  view_ = View::World;
  applyView();
  fetchTop();
}

// Career 1 … careerLevels, then Mega 1 … megaLevels, round.
void BestsBoard::PreviousLevel() {
  if (worldMode_ == GAME_MODES::MEGA)
    worldLevel_ > 1 ? showLevel(GAME_MODES::MEGA, worldLevel_ - 1) : showLevel(GAME_MODES::LEVEL, careerLevels);
  else
    worldLevel_ > 1 ? showLevel(GAME_MODES::LEVEL, worldLevel_ - 1) : showLevel(GAME_MODES::MEGA, megaLevels);
}

// With 15 career and 10 mega levels, Career 15 is followed by Mega 1 and Mega 10 by Career 1;
// PreviousLevel runs the same ring backwards.
void BestsBoard::NextLevel() {
  if (worldMode_ == GAME_MODES::MEGA)
    worldLevel_ < megaLevels ? showLevel(GAME_MODES::MEGA, worldLevel_ + 1) : showLevel(GAME_MODES::LEVEL, 1);
  else
    worldLevel_ < careerLevels ? showLevel(GAME_MODES::LEVEL, worldLevel_ + 1) : showLevel(GAME_MODES::MEGA, 1);
}

void BestsBoard::showLevel(GAME_MODES mode, int level) {
  worldMode_ = mode == GAME_MODES::MEGA ? GAME_MODES::MEGA : GAME_MODES::LEVEL;
  worldLevel_ = std::clamp(level, 1, worldMode_ == GAME_MODES::MEGA ? megaLevels : careerLevels);
  ++ghostAsked_;  // a download for the level left no longer acts
  // While the view is hidden only the choice is stored; ShowWorld or OnEnable fetches the list
  // later.
  if (view_ == View::World && gameObject().activeInHierarchy()) fetchTop();
}

void BestsBoard::fetchTop() {
  if (kv::Text* name = levelName.getIfAlive()) name->text = modeLevelName(worldMode_, worldLevel_);
  // The old entries go before the request starts, so the new level's name never stands over
  // another level's times and RACE cannot pick a ghost from the old list.
  top_.clear();
  refreshWorldRows();
  refreshRaceNote();
  const auto& services = engine().services();
  // Counted before the offline return, so an answer still on its way for an earlier level is
  // dropped in that case too.
  const std::uint64_t asked = ++topAsked_;
  if (services.worldBoard.empty() || !services.web) {
    showWorldState(WorldState::Offline);
    return;
  }
  showWorldState(WorldState::Loading);
  const std::string installation = services.prefs ? services.prefs->GetString("InstallationId") : std::string();
  // The answer may come after the board is destroyed, so the callback holds a reference it can
  // test instead of a bare this.
  kv::Ref<BestsBoard> self(this);
  services.web->get(world_board::topUrl(services.worldBoard, worldMode_, worldLevel_, installation),
                    world_board::kTopTimeoutSeconds, [self, asked](const kv::WebRequest& r) {
                      BestsBoard* board = self.getIfAlive();
                      if (board && board->topAsked_ == asked) board->topArrived(r);
                    });
}

void BestsBoard::topArrived(const kv::WebRequest& r) {
  if (!r.ok()) {
    // Status 0 means that no HTTP answer came, which shows as offline; a server that answers with
    // an error, such as 503, shows as unavailable with its code.
    if (r.status() == 0) {
      engine().log().info("The world board cannot be reached: " + r.error());
      showWorldState(WorldState::Offline);
    } else {
      engine().log().warning("The world board answered HTTP " + std::to_string(r.status()) + " for " + r.url());
      showWorldState(WorldState::Unavailable, "World board unavailable (HTTP " + std::to_string(r.status()) + ")");
    }
    return;
  }
  const auto entries = world_board::parseTop(r.body(), worldMode_, worldLevel_);
  if (!entries) {
    engine().log().warning("The world board's answer is no list of " + modeLevelName(worldMode_, worldLevel_));
    showWorldState(WorldState::Unavailable, "World board unavailable (its answer cannot be read)");
    return;
  }
  showTop(*entries);
}

// top_ is set and cut to the available rows before the refresh, which reads it; row i then stands
// for top_[i], as useGhost expects.
void BestsBoard::showTop(const std::vector<world_board::Entry>& entries) {
  top_ = entries;
  if (top_.size() > worldRows.size()) top_.resize(worldRows.size());
  showWorldState(top_.empty() ? WorldState::NoTimes : WorldState::Shown);
  refreshWorldRows();
  refreshRaceNote();
}

// The state is recorded even when there is no label. The text argument counts only for
// Unavailable; the other states have fixed texts, and Shown hides the label.
void BestsBoard::showWorldState(WorldState state, const std::string& text) {
  worldState_ = state;
  kv::Text* label = status.getIfAlive();
  if (!label) return;
  label->gameObject().SetActive(state != WorldState::Shown);
  switch (state) {
    case WorldState::Offline: label->text = kOffline; break;
    case WorldState::Loading: label->text = kLoading; break;
    case WorldState::NoTimes: label->text = kNoTimes; break;
    case WorldState::Unavailable: label->text = text; break;
    case WorldState::Shown: break;
  }
}

// Only career levels can be survival missions here; without a grid or a rule the rows show times.
bool BestsBoard::survivalLevel() const {
  const LevelSelectionMenuManager* g = grid.getIfAlive();
  const LevelStarRule* rule = g && worldMode_ == GAME_MODES::LEVEL ? g->starRule(worldLevel_) : nullptr;
  return rule && rule->survival;
}

void BestsBoard::refreshWorldRows() {
  const auto& prefs = engine().services().prefs;
  const auto chosen = prefs ? replay::chosenRaceGhost(*prefs, worldMode_, worldLevel_) : std::nullopt;
  const bool survival = survivalLevel();
  for (std::size_t i = 0; i < worldRows.size(); ++i) {
    WorldRow& row = worldRows[i];
    row.root->SetActive(i < top_.size());
    if (i >= top_.size()) continue;
    const world_board::Entry& e = top_[i];
    row.rank->text = std::to_string(e.rank);
    // The player's own row reads "You" when it carries only the placeholder name, otherwise the
    // name with "(you)" after it.
    row.name->text = !e.mine ? e.name : e.name == world_board::shownName("") ? "You" : e.name + " (you)";
    row.time->text = worldResult(e, survival);
    row.date->text = e.date;
    for (kv::Text* t : {row.rank.getIfAlive(), row.name.getIfAlive(), row.time.getIfAlive()})
      if (t) t->color = e.mine ? mineText : rowText;
    // Matched by the ghost's id, not by name, since two players may share a name.
    if (kv::Text* race = row.race.getIfAlive()) race->text = chosen && chosen->id == e.id ? "RACING" : "RACE";
  }
}

// Replaces whatever the note said before, so a message meant to stay must be written after this
// call, as startRace does.
void BestsBoard::refreshRaceNote() {
  const auto& prefs = engine().services().prefs;
  const auto chosen = prefs ? replay::chosenRaceGhost(*prefs, worldMode_, worldLevel_) : std::nullopt;
  if (kv::GameObject* own = raceOwn.getIfAlive()) own->SetActive(chosen.has_value());
  if (kv::Text* n = note.getIfAlive())
    n->text = chosen ? "You race " + ghostOf(chosen->name) + " here." : "You race your own best here.";
}

std::string BestsBoard::worldGhostsDir() const {
  const auto& services = engine().services();
  return services.dataDirectory ? services.dataDirectory->file("world-ghosts") : std::string();
}

void BestsBoard::WatchWorld(int row) { useGhost(row, GhostUse::Watch); }

void BestsBoard::RaceWorld(int row) { useGhost(row, GhostUse::Race); }

void BestsBoard::useGhost(int row, GhostUse use) {
  if (row < 0 || static_cast<std::size_t>(row) >= top_.size() || worldGhostsDir().empty()) return;
  // A copy, since top_ may be replaced while the download runs and the callback needs the entry as
  // it was when pressed.
  const world_board::Entry entry = top_[static_cast<std::size_t>(row)];
  // Raised before the look at the kept ghosts, so a newer press voids an older download even when
  // the newer ghost needs none.
  const std::uint64_t asked = ++ghostAsked_;
  replay::WorldGhosts kept(worldGhostsDir(), engine().log());
  // A kept ghost is used without the network, so it also works while the world board is offline.
  if (const std::optional<replay::Replay> ghost = kept.cached(entry.id)) {
    useKeptGhost(entry, use, *ghost);
    return;
  }
  const auto& services = engine().services();
  kv::Text* n = note.getIfAlive();
  if (services.worldBoard.empty() || !services.web) {
    if (n) n->text = "The ghost cannot be downloaded: the world board is offline.";
    return;
  }
  if (n) n->text = "Downloading " + ghostOf(entry.name) + "\u2026";
  kv::Ref<BestsBoard> self(this);
  services.web->get(world_board::ghostUrl(services.worldBoard, entry.id), world_board::kGhostTimeoutSeconds,
                    [self, asked, entry, use](const kv::WebRequest& r) {
                      BestsBoard* board = self.getIfAlive();
                      // Closed or moved on meanwhile: the player no longer waits for it.
                      if (board && board->ghostAsked_ == asked && board->gameObject().activeInHierarchy())
                        board->ghostArrived(entry, use, r);
                    });
}

void BestsBoard::ghostArrived(const world_board::Entry& entry, GhostUse use, const kv::WebRequest& r) {
  kv::Text* n = note.getIfAlive();
  if (!r.ok()) {
    engine().log().warning("The ghost " + entry.id + " could not be downloaded: " + r.error());
    if (n) n->text = r.status() == 0 ? "The ghost cannot be downloaded: the world board is offline."
                                     : "The ghost could not be downloaded (HTTP " + std::to_string(r.status()) + ").";
    return;
  }
  replay::Replay ghost;
  std::string error;
  // keep fills either ghost or error. A refused download goes no further: it is neither played nor
  // chosen.
  if (!replay::WorldGhosts(worldGhostsDir(), engine().log()).keep(entry.id, r.body(), ghost, error)) {
    engine().log().warning("The downloaded ghost " + entry.id + " is refused: " + error);
    if (n) n->text = "The downloaded ghost is refused: it is not the board's verified drive.";
    return;
  }
  useKeptGhost(entry, use, ghost);
}

void BestsBoard::useKeptGhost(const world_board::Entry& entry, GhostUse use, const replay::Replay& ghost) {
  kv::Text* n = note.getIfAlive();
  if (use == GhostUse::Watch) {
    // Watching needs no check against the level; only racing does.
    watchRequest = replay::WorldGhosts(worldGhostsDir(), engine().log()).path(entry.id);
    if (n) n->text = "Watching " + ghostOf(entry.name) + "\u2026";
    return;
  }
  // worldMode_ and worldLevel_ are still those of the press, because showLevel voids downloads
  // under way when the level changes.
  if (!replay::racesOn(ghost.header, worldMode_, worldLevel_)) {
    engine().log().warning("The ghost " + entry.id + " is no win on " + modeLevelName(worldMode_, worldLevel_));
    if (n) n->text = "This ghost cannot be raced on " + modeLevelName(worldMode_, worldLevel_) + ".";
    return;
  }
  const auto& prefs = engine().services().prefs;
  if (!prefs) return;
  // Stored before the two refreshes, which read the choice back from the preferences. startRace
  // comes last, as it may add to the note that refreshRaceNote writes.
  replay::chooseRaceGhost(*prefs, worldMode_, worldLevel_, {entry.id, entry.name});
  refreshWorldRows();
  refreshRaceNote();
  startRace();
}

// The level of the chosen ghost starts as the showroom's PLAY starts it, with
// the vehicle selected there; a level not yet open keeps the choice for later.
void BestsBoard::startRace() {
  ProfileHandle p = currentProfile();
  MainMenuManager* hub = MainMenuManager::Instance.getIfAlive();
  if (!p || !hub) return;
  const bool mega = worldMode_ == GAME_MODES::MEGA;
  // With level 4 as the last one unlocked, 4 starts, while 5 only adds "Open Career 5 to race it."
  // to the note.
  if (worldLevel_ > (mega ? p->LastUnlockedRaceModeLevel : p->LastUnlockedLevel)) {
    if (kv::Text* n = note.getIfAlive())
      n->text = n->text + " Open " + modeLevelName(worldMode_, worldLevel_) + " to race it.";
    return;
  }
  MConstants::CurrentGameMode = worldMode_;
  MConstants::CurrentLevelNumber = worldLevel_;
  (mega ? p->currentSelectRaceModeLevel : p->currentSelectLevel) = worldLevel_;
  p->CurrentEnvironment = 1;
  menus::sendEvent(mega ? "level_start_r" : "level_start", {{"level_index", std::to_string(worldLevel_)}});
  Close();
  hub->openGameModesMenu();
}

// Unlike RACE, this starts no level; it only drops the choice, after which the captions return to
// "RACE" and the RACE MY OWN control hides.
void BestsBoard::RaceOwn() {
  const auto& prefs = engine().services().prefs;
  if (!prefs) return;
  replay::raceOwnGhost(*prefs, worldMode_, worldLevel_);
  refreshWorldRows();
  refreshRaceNote();
}
