/*
 * Picks the level to play from the mode and number in MConstants and sets the scene up around it,
 * then serves its story camera and race times. LevelsManager::Awake activates the level object,
 * and Start dresses the mega scene. Level itself handles its cameras and releases its opponents
 * one at a time, with index remembering which car is next.
 */
#include "game/play/levels_manager.h"

#include <algorithm>
#include <stdexcept>

#include "engine/render/render_settings.h"
#include "engine/services/random.h"
#include "engine/services/services.h"
#include "game/ads/ads_manager.h"
#include "game/state/mconstants.h"
#include "game/state/player_data_controller.h"

// Numbers count from 1, so number 1 reads element 0. Null covers both a number out of range and a
// level object that is gone.
Level* findLevel(const kv::List<kv::Ref<Level>>& list, int number) {
  if (number < 1 || number > static_cast<int>(list.size())) return nullptr;
  return list[static_cast<std::size_t>(number - 1)].getIfAlive();
}

// For callers that cannot go on without the level: the exception names the list, the number and
// the size instead of letting a bad index through.
Level& levelAt(const kv::List<kv::Ref<Level>>& list, int number, const char* listName) {
  if (Level* level = findLevel(list, number)) return *level;
  throw std::out_of_range(std::string(listName) + " has no level " + std::to_string(number) + " (it holds " +
                          std::to_string(list.size()) + ")");
}

// ---- Level ----

Level::Level() {
  expose("ActiveCamera", &Level::ActiveCamera);
  expose("DeActiveCameras", &Level::DeActiveCameras);
  expose("activeCars", &Level::activeCars);
  expose("setTimesList", &Level::setTimesList);
}

void Level::OnEnable() {
  if (PlayerDataController::Instance && PlayerDataController::Instance->playerData.CurrentMode == 1)
    for (auto& car : smartCarList)
      if (car) car->gameObject().SetActive(false);
}

// Cameras count from 1, and all are switched off first so that at most one is left on. A number
// outside the list, such as 0, leaves them all off.
void Level::ActiveCamera(int k) {
  for (auto& cam : CamerasList)
    if (cam) cam->SetActive(false);
  if (k >= 1 && k <= static_cast<int>(CamerasList.size()) && CamerasList[static_cast<std::size_t>(k - 1)])
    CamerasList[static_cast<std::size_t>(k - 1)]->SetActive(true);
}

void Level::DeActiveCameras() {
  for (auto& cam : CamerasList)
    if (cam) cam->SetActive(false);
  // The opponents go one after another, on the steps the race runs on.
  if (!smartCarList.empty()) activeCars();
  // Three cars start at 0, 1.5 and 3 seconds. The first was released just above, so the loop
  // begins at 1.
  for (std::size_t j = 1; j < smartCarList.size(); ++j) InvokeOnFixedStep("activeCars", 1.5f * static_cast<float>(j));
}

void Level::activeCars() {
  if (index < 0 || index >= static_cast<int>(smartCarList.size())) return;
  if (auto& car = smartCarList[static_cast<std::size_t>(index)]) car->setEnabled(true);
  // Moves on past an empty entry too, so one missing car does not hold back those after it.
  index += 1;
}

// Rebuilt from scratch on each call, shortest time first. An opponent's time counts only once its
// endTime is set, so call this after they finish.
void Level::setTimesList() {
  timesList.clear();
  for (auto& car : smartCarList)
    if (car) timesList.push_back(car->endTime - car->startTime);
  std::sort(timesList.begin(), timesList.end());
}

// ---- LevelsManager ----

LevelsManager::LevelsManager() {
  expose("ShowStoryCamera", &LevelsManager::ShowStoryCamera);
  expose("HideStoryCamera", &LevelsManager::HideStoryCamera);
  expose("SetStartTime", &LevelsManager::SetStartTime);
  expose("SetEndTime", &LevelsManager::SetEndTime);
}

Level& LevelsManager::careerLevel() const { return levelAt(Levels, MConstants::CurrentLevelNumber, "Levels"); }

Level& LevelsManager::currentModeLevel() const {
  if (MConstants::CurrentGameMode == GAME_MODES::MEGA)
    return levelAt(MegaLevels, MConstants::CurrentLevelNumber, "MegaLevels");
  return careerLevel();
}

void LevelsManager::Awake() {
  // Published before the level is activated, so components waking with it can already find the
  // manager.
  instance = this;
  switch (MConstants::CurrentGameMode) {
    case GAME_MODES::FREE:
      if (freeModeLevel) freeModeLevel->SetActive(true);
      if (env) env->SetActive(false);
      break;
    case GAME_MODES::LEVEL:
      careerLevel().gameObject().SetActive(true);
      if (env) env->SetActive(false);
      break;
    case GAME_MODES::MEGA:
      levelAt(MegaLevels, MConstants::CurrentLevelNumber, "MegaLevels").gameObject().SetActive(true);
      engine().renderSettings().skybox = citySkyBox;
      if (env) env->SetActive(true);
      break;
  }
}

void LevelsManager::Start() {
  if (AdsManager::instance) AdsManager::instance->RemoveBanner();
  if (MConstants::CurrentGameMode == GAME_MODES::MEGA) {
    if (megaTextures.empty()) return;
    // The upper bound is the list size, and the result is used directly as an index. One draw
    // serves both materials, keeping the base matched to its texture; a shorter base list leaves
    // the base unchanged.
    const int i = engine().services().random->range(0, static_cast<int>(megaTextures.size()));
    if (megaMaterial) megaMaterial->mainTexture = megaTextures[static_cast<std::size_t>(i)];
    if (megaBaseMaterial && i < static_cast<int>(megaBaseTextures.size()))
      megaBaseMaterial->mainTexture = megaBaseTextures[static_cast<std::size_t>(i)];
  } else if (megaBaseMaterial) {
    megaBaseMaterial->mainTexture = levelBaseTextures;
  }
}

bool LevelsManager::ShowStoryCamera() {
  Level& level = currentModeLevel();
  // False tells the caller there is no story camera to wait for.
  if (!level.storyCamera) return false;
  level.storyCamera->SetActive(true);
  return true;
}

void LevelsManager::HideStoryCamera() {
  if (auto& cam = careerLevel().storyCamera) cam->SetActive(false);
  if (MConstants::CurrentGameMode == GAME_MODES::MEGA)
    if (auto& cam = levelAt(MegaLevels, MConstants::CurrentLevelNumber, "MegaLevels").storyCamera)
      cam->SetActive(false);
}

// Start and end are read from the same engine clock, so their difference is the time between the
// two calls.
void LevelsManager::SetStartTime() { startTime = static_cast<float>(engine().time().time); }

void LevelsManager::SetEndTime() { endTime = static_cast<float>(engine().time().time); }
