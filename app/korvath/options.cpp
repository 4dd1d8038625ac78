/*
 * Turns the command line into a RunOptions, mostly by binding options straight to the caller's
 * fields, so an option that is not given leaves its default in place. The log level, --verify and
 * --window go through local strings instead and are converted after the parse has succeeded. Rules
 * between options are declared on the parser itself, so a forbidden combination fails like any
 * other usage error. When an exit code is returned, the struct may be partly filled and should not
 * be used.
 */
#include "app/korvath/options.h"

#include <CLI/CLI.hpp>

#include "app/command_line.h"

// The caller must test whether a code is present, not its value: --help yields 0, which still
// means stop.
std::optional<int> parseOptions(int argc, char** argv, RunOptions& out) {
  CLI::App app{"Korvath: a landscape stunt-driving game.\n"
               "Opens a window when a display is available; otherwise, or with --headless,\n"
               "runs on a virtual clock (the autoplay demo when nothing else is asked)."};
  app.set_version_flag("--version", std::string("korvath ") + KORVATH_VERSION, "Print the version and exit");
  app.add_flag("--headless", out.headless, "Run without a window, on the virtual clock");
  // The environment variables and fallback folders named in these help texts are not looked up
  // here; a field left empty tells later code to find the default.
  app.add_option("--data-dir", out.dataDir, "Directory of the player's files (default: KORVATH_DATA_DIR or $XDG_DATA_HOME/korvath)");
  app.add_option("--content-dir", out.contentDir,
                 "Folder of the designer data (default: KORVATH_CONTENT_DIR, ../share/korvath beside the "
                 "program, then the build's own)");
  app.add_option("--seed", out.seed, "Seed of the random source");
  app.add_option("--analytics-collector", out.analyticsCollector,
                 "Also post analytics events to this http(s) address (default: KORVATH_ANALYTICS_COLLECTOR, else none)");
  app.add_option("--world-board", out.worldBoard,
                 "Base http(s) address of the world board of verified ghosts (default: KORVATH_WORLD_BOARD, else "
                 "the analytics collector's scheme://host:port, else offline)");
  // The field stays empty unless given, which lets runHeadless choose its own limit: 10 virtual
  // seconds without a driver, about an hour with one.
  app.add_option("--seconds", out.seconds, "Virtual seconds to run headless, then exit")->check(cli::aboveZero(false));
  app.add_option("--scene", out.scene, "Scene to start in (default: the boot scene)");
  std::string level = "info";
  app.add_option("--log-level", level, "debug, info, warning, error or off")
      ->check(CLI::IsMember({"debug", "info", "warning", "warn", "error", "off"}));
  // The pointer is kept so that later options can require or exclude this one. The level's text is
  // not checked here.
  auto* play = app.add_option("--play", out.play, "Enter a level directly: career:N, mega:N or free; the autopilot drives");
  app.add_option("--vehicle", out.vehicle, "Vehicle (1-based) for --play")->check(cli::aboveZero(true));
  app.add_flag("--unlock", out.unlock,
               "Let --play open a level the profile has locked (and every level below it), for good")
      ->needs(play);
  app.add_option("--record", out.record, "With --play: also write the attempt's replay to this file")->needs(play);
  auto* replay = app.add_option("--replay", out.replay,
                                "Play back a replay file: headless, rerun it exactly and print the --play result "
                                "line; in the window, watch it (space pauses, 1-5 set the speed 0.25x-4x)");
  // Exclusion works in both directions, whichever option comes first. As --record and --unlock
  // need --play, they cannot be combined with --replay either.
  replay->excludes(play);
  std::string verify;
  app.add_option("--verify", verify,
                 "Rerun a replay file headless and print one JSON line: verified with what the rerun computed "
                 "(exit 0), or refused with the reason (exit 1); 2 when the game cannot run")
      ->excludes(play)
      ->excludes(replay);
  app.add_flag("--autoplay", out.autoplay, "Play the demo: boot, menus, a level, the result screen, the next level");
  app.add_option("--ads", out.ads,
                 "Ads settings over content/data/ads.json: key=value,... (e.g. fill=0.5,viewer=close)");
  std::string window;
  app.add_option("--window", window, "Window size WxH (default: the last window's, else 1280x720, scaled down to fit a smaller screen)");
  app.add_flag("--fullscreen", out.fullscreen, "Fullscreen window (default: as the last window was left; F11 toggles)");
  app.add_option("--screenshots", out.screenshotsDir, "Save a PNG of the window at every scene change and result screen");
  // Left empty when not given, so runWindow keeps the stored choice; auto is different, since it
  // deletes that choice.
  app.add_option("--quality", out.quality,
                 "Graphics quality: low, medium, high, or auto (the renderer's default); kept like the settings "
                 "popup's choice")
      ->check(CLI::IsMember({"low", "medium", "high", "auto"}));
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli::finishParse(app, e, "korvath");
  }
  kv::parseLogLevel(level, out.logLevel);
  // Verifying is a replay with a verdict, so the file goes in the same field; the exclusion above
  // ensures no --replay value is overwritten. Setting headless keeps main from opening a window
  // even where a display exists.
  if (!verify.empty()) {
    out.replay = verify;
    out.verify = true;
    out.headless = true;
  }
  if (!window.empty()) {
    int w = 0, h = 0;
    // Both numbers must be read: 1280 alone yields one and is refused, as is 1280x100, whose
    // height is below 200. The limits themselves are allowed.
    if (std::sscanf(window.c_str(), "%dx%d", &w, &h) != 2 || w < 320 || h < 200 || w > 8192 || h > 8192) {
      std::fprintf(stderr, "korvath: --window: expected WxH from 320x200 to 8192x8192, for example 1280x720\n");
      return cli::kUsageError;
    }
    out.windowWidth = w;
    out.windowHeight = h;
    // Tells runWindow to use this size instead of the remembered one and not to shrink it to the
    // screen.
    out.windowSizeGiven = true;
  }
  return std::nullopt;
}
