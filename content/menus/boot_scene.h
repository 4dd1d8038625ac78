#pragma once
// The boot scene, first in the build order: the splash, which loads the menus
// after its boot routine, and the long-lived objects that survive every scene
// change (the profile store with its default data, the analytics objects, the
// promotion store and the cross-promotion catalogue, the ad objects).
#include "content/ads_settings.h"
#include "engine/core/engine.h"

namespace content {

// With the shipped ads configuration.
void buildBootScene(kv::Engine& engine);
// The low-end device check, the analytics sender, the ad-event dispatcher
// and the analytics catalogue; part of the boot scene.
void buildAnalytics(kv::Engine& engine);
void buildBootSceneWithAds(kv::Engine& engine, const AdsSettings& ads);

}  // namespace content
