#pragma once
// The back key outside the menu hub.
//   BackController: in a level scene, hides the banner and returns to the menus.
//   OnBack: quits the application; hides one object when shown.
//   MenuManager: a scene picker with two fixed scenes; the back key quits.
#include "engine/core/engine.h"

class BackController : public kv::Component {
 public:
  void Update() override;
};

class OnBack : public kv::Component {
 public:
  kv::Ref<kv::GameObject> back;

  void OnEnable() override;
  void Update() override;
};

class MenuManager : public kv::Component {
 public:
  MenuManager();
  void Update() override;
  void playCarScene();
  void playBikeScene();
};
