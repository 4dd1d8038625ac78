#include "game/play/create_check_point.h"

CreateCheckPoint::CreateCheckPoint() { expose("createObject", &CreateCheckPoint::createObject); }

void CreateCheckPoint::createObject() {
  if (!clone || !transformPos) return;
  kv::Engine::ConstructionScope scope(engine());
  kv::GameObject* copy = clone.build(engine());
  if (!copy) return;
  // The copy keeps the template's own rotation; only its position is the marker's.
  copy->transform().setPosition(transformPos->transform().position());
  copy->setParent(parent.getIfAlive(), true);
}
