#pragma once
// The back key outside the menu hub.
//   BackController: in a level scene, hides the banner and returns to the menus;
//     with a confirmation popup set, it asks first while the attempt runs
//     (the back key again or NO stays, YES leaves); from the result screen it
//     leaves at once.
//   OnBack: quits the application; hides one object when shown.
//   MenuManager: a scene picker with two fixed scenes; the back key quits.
#include "engine/core/engine.h"

class BackController : public kv::Component {
 public:
  // Shown over the stopped action while the player is asked; none: leave at once.
  kv::Ref<kv::GameObject> confirm;

  BackController();
  void Update() override;

  bool asking() const { return confirm && confirm->activeSelf(); }
  void Ask();
  void Leave();  // YES
  void Stay();   // NO
 private:
  float timeScaleBefore_ = 1, volumeBefore_ = 1;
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
