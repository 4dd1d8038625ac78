#pragma once
// The korvath command line.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/log.h"

struct RunOptions {
  bool headless = false;
  std::string dataDir;
  std::string contentDir;         // --content-dir; resolved at start-up (see content_dir.h)
  std::string analyticsCollector;  // where analytics events are posted; empty: none
  std::string worldBoard;          // the world board's base address; empty: see --world-board
  std::optional<std::uint64_t> seed;
  std::optional<double> seconds;  // virtual seconds to run headless
  std::string scene;              // scene to start in (default: the first)
  kv::LogLevel logLevel = kv::LogLevel::Info;
  std::string play;               // "career:N", "mega:N" or "free"
  std::optional<int> vehicle;     // 1-based vehicle for --play
  bool unlock = false;            // --play may open a level the profile has locked
  std::string record;             // --play: write the attempt's replay to this file
  std::string replay;             // play back this replay file
  bool verify = false;            // --verify FILE (kept in `replay`): rerun it headless and print the verdict
  bool autoplay = false;
  int windowWidth = 1280, windowHeight = 720;
  bool windowSizeGiven = false;  // --window was given (else the last window's size)
  bool fullscreen = false;
  std::string screenshotsDir;
  std::string quality;            // --quality: low, medium, high or auto; kept as the settings popup's choice
  std::string ads;                // overrides of content/data/ads.json: "key=value,..."
};

// Parses argv; returns an exit code to stop with (0 for --help) or nothing to go on.
std::optional<int> parseOptions(int argc, char** argv, RunOptions& out);
