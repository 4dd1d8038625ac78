#pragma once
// The long-lived ad objects of the boot scene: the ad policy, the ad kit's
// facade, the ad network layer with the SDK start-up and the connectivity
// check on one object, the app-open ad manager, and the banner backdrops on
// a canvas of their own. Each survives every scene change.
#include "content/ads_settings.h"
#include "engine/core/engine.h"

namespace content {

void buildAdObjects(kv::Engine& engine, const AdsSettings& settings);

// Hands the SDK stand-in its configuration: the file's, with the session's
// clock (engine headless, real in the window) and viewer (the player in a
// window without a runner) unless the command line chose them.
void configureAdsSdk(kv::Engine& engine, const AdsSettings& settings, bool headless, bool runner);

}  // namespace content
