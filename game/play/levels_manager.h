#pragma once
// The level scene controller: switches on the course of the chosen mode and
// level, dresses the scene for the mode and owns the lap-race counters. One
// `Level` sits on each course object.
#include <memory>
#include <vector>

#include "engine/core/designer_list.h"
#include "engine/core/engine.h"
#include "engine/render/render.h"

#include "game/play/player_vehicle.h"

class Level : public kv::Component {
 public:
  kv::List<kv::Ref<SAICSmartAICar>> smartCarList;
  std::int32_t noLaps = 0;
  kv::Ref<kv::GameObject> LastKnownPosition;
  kv::List<kv::Ref<kv::GameObject>> CamerasList;
  std::vector<float> timesList;
  bool isTimedMission = false;
  bool isSurvivalMission = false;
  float time = 0;
  // Survival missions: the least health left, in percent, for three and for two stars.
  float threeStarHealth = 70;
  float twoStarHealth = 40;
  kv::Ref<kv::GameObject> storyCamera;
  std::int32_t index = 0;

  Level();
  void OnEnable() override;

  void ActiveCamera(int k);  // 1-based
  void DeActiveCameras();
  void activeCars();
  void setTimesList();
};

class LevelsManager : public kv::Component {
 public:
  static inline kv::Ref<LevelsManager> instance;

  kv::List<kv::Ref<Level>> Levels;
  kv::List<kv::Ref<Level>> MegaLevels;
  std::int32_t currentLevelsNumbersOfLaps = 2;
  std::int32_t totalVehicleReachedBeforePlayer = 0;
  std::int32_t PlayerPosition = 0;
  std::int32_t PlayerLaps = 0;
  float startTime = 0, endTime = 0;
  std::int32_t currentLevel = 0;
  std::vector<std::int32_t> ranksList;
  kv::Ref<kv::GameObject> freeModeLevel;
  kv::Ref<kv::GameObject> freeModeSpawnPoint;
  std::shared_ptr<kv::Material> greenCheckPointMaterial;
  std::shared_ptr<kv::Material> citySkyBox;
  std::shared_ptr<kv::Material> megaMaterial;
  kv::List<std::shared_ptr<kv::Texture>> megaTextures;
  std::shared_ptr<kv::Material> megaBaseMaterial;
  kv::List<std::shared_ptr<kv::Texture>> megaBaseTextures;
  std::shared_ptr<kv::Texture> levelBaseTextures;
  kv::Ref<kv::GameObject> env;

  LevelsManager();
  void Awake() override;
  void Start() override;

  bool ShowStoryCamera();
  void HideStoryCamera();
  void SetStartTime();
  void SetEndTime();

  // The career level of the current level number: the clock's budget and the
  // first spawn marker in every mode.
  Level& careerLevel() const;
  // The level of the current mode (the mega-ramp list in mode MEGA).
  Level& currentModeLevel() const;
};

// Entry number − 1 of a designer list of levels, with a clear error when the
// list has no such live entry.
Level& levelAt(const kv::List<kv::Ref<Level>>& list, int number, const char* listName);
// The same, or nullptr when there is no such entry.
Level* findLevel(const kv::List<kv::Ref<Level>>& list, int number);
