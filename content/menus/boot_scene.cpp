/*
 * Builds the first scene in a fixed order: the profile store, the analytics objects, the promotion
 * store and the ad objects, then the splash canvas, and last the object that runs the splash.
 * buildBootScene only loads the ad settings and passes them to buildBootSceneWithAds, so a caller
 * with its own settings skips that load. Everything is made in one pass, and the splash object
 * comes last because it needs the back button from the canvas.
 */
#include "content/menus/boot_scene.h"

#include "content/ads_objects.h"
#include "content/content_cache.h"
#include "content/content_dir.h"
#include "content/menus/menu_widgets.h"
#include "content/profile_store_builder.h"
#include "content/promo_content.h"
#include "game/analytics/analytics_manager.h"
#include "game/analytics/engine_analytics_script.h"
#include "game/analytics/zelk_analysis_manager.h"
#include "game/analytics/zelk_device_settings.h"
#include "game/menus/back_keys.h"
#include "game/menus/splash.h"

namespace content {

namespace p = ui::palette;

// The analytics objects live for the whole run. The device check comes
// before the ad components so that a low-end device never loads video ads.
void buildAnalytics(kv::Engine& engine) {
  engine.createObject("ZelkDeviceSettings").AddComponent<ZelkDeviceSettings>();
  engine.createObject("EngineAnalyticsScript").AddComponent<EngineAnalyticsScript>();
  engine.createObject("ZelkAnalysisManager").AddComponent<ZelkAnalysisManager>();
  engine.createObject("AnalyticsManager").AddComponent<AnalyticsManager>();
}

void buildBootScene(kv::Engine& engine) { buildBootSceneWithAds(engine, loadAdsSettings(engine)); }

void buildBootSceneWithAds(kv::Engine& engine, const AdsSettings& ads) {
  // Held until the function returns, so the objects made by the builders called below are created
  // inside the scope too.
  kv::Engine::ConstructionScope scope(engine);
  buildProfileStore(engine);
  buildAnalytics(engine);
  buildPromoStore(engine, contentCache(engine).menus().promo);
  buildAdObjects(engine, ads);

  auto& canvas = ui::canvas(engine, "SplashCanvas", 0);
  menus::backdrop(engine, canvas);
  ui::label(engine, canvas, "Maker", ui::centered(0, 150, 900, 40), "PANDREL GAMES STUDIO PRESENTS", menus::look::body,
            menus::look::muted);
  auto& title = ui::label(engine, canvas, "Title", ui::centered(0, 40, 1000, 140), "KORVATH", 120, p::accent);
  title.bold = true;
  ui::label(engine, canvas, "Subtitle", ui::centered(0, -50, 900, 44), "MEGA RAMP STUNTS", menus::look::heading);
  // Anchored to the bottom edge and 70 units up, while the title lines above are placed from the
  // centre.
  ui::label(engine, canvas, "Loading", ui::at(0.5f, 0, 0, 70, 600, 36), "Loading...", menus::look::small,
            menus::look::muted);
  // The boot screen answers the back key itself, so its on-screen back button goes.
  auto& back = ui::button(engine, canvas, "BackButton", ui::at(0, 1, 100, -60, 150, 64), "< BACK",
                          menus::look::neutral);

  auto& splash = engine.createObject("Splash");
  splash.AddComponent<Splash>();
  // Takes the button's object, so the canvas has to be built before this line.
  splash.AddComponent<OnBack>().back = &back.gameObject();
}

}  // namespace content
