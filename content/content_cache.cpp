/*
 * Each getter loads its data the first time it is asked and keeps it. The field is assigned only
 * after the loader returns, so a load that throws leaves it empty and the next call tries again.
 */
#include "content/content_cache.h"

#include "content/content_dir.h"
#include "content/level/level_scene.h"
#include "content/profile_store_builder.h"

namespace content {

const level::LevelScene& ContentCache::levels() {
  if (!levels_) levels_ = loadLevelContent(contentDir(engine_));
  return *levels_;
}

const PlayerDataDefaults& ContentCache::defaults() {
  if (!defaults_) defaults_ = loadDefaultData(contentDir(engine_));
  return *defaults_;
}

const MenuSettings& ContentCache::menus() {
  if (!menus_) menus_ = loadMenuSettings(contentDir(engine_));
  return *menus_;
}

const std::vector<level::WeatherEntry>& ContentCache::weather() {
  // Weather is read from the levels subfolder.
  if (!weather_) weather_ = level::loadWeather(contentDir(engine_) + "/levels");
  return *weather_;
}

const menus::MenuArt& ContentCache::menuArt() {
  if (!menuArt_) menuArt_ = menus::MenuArt::make();
  return *menuArt_;
}

}  // namespace content
