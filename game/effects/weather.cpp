#include "game/effects/weather.h"

#include "engine/services/random.h"
#include "engine/services/services.h"

using namespace kv;

void WeatherEffcetManager::Start() {
  // Three days in four are clear; a level whose designer set isRainMode
  // always rains.
  const int r = engine().services().random->range(0, 20);
  if (isRainMode || r >= 15)
    RainyDay();
  else
    ClearDay();
}

void WeatherEffcetManager::ClearDay() {
  if (clearDaySkyBox) engine().renderSettings().skybox = clearDaySkyBox;
  if (clearDayEffect) clearDayEffect->SetActive(true);
  if (rainEffect) rainEffect->SetActive(false);
}

void WeatherEffcetManager::RainyDay() {
  if (rainyDaySkyBox) engine().renderSettings().skybox = rainyDaySkyBox;
  if (clearDayEffect) clearDayEffect->SetActive(false);
  if (rainEffect) rainEffect->SetActive(true);
  engine().renderSettings().ambientLight = kRainyAmbient;
}

void SnowController::Update() {
  if (!RainFallParticleSystem || !Camera) return;
  Transform& rain = RainFallParticleSystem->transform();
  const Transform& cam = Camera->transform();
  rain.setPosition(cam.position());
  // Along the rain's own axes as it is turned now (last frame's heading).
  rain.setPosition(rain.position() + rain.rotation() * Vec3{0, RainHeight, RainForwardOffset});
  rain.setRotation(Quat::euler(0, cam.rotation().yawDegrees(), 0));
}
