#pragma once
// The platform services one engine owns: data directory, preference store,
// random source, web client, platform bridge, system information, analytics
// and the main-thread dispatcher.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kv {

class Log;
class DataDirectory;
class PreferenceStore;
class Random;
class WebClient;
class Platform;
class SystemInfo;
class AnalyticsService;
class MainThreadDispatcher;
class SaveQueue;
class BoardUploads;

struct ServicesConfig {
  // Explicit data directory (--data-dir). Empty: KORVATH_DATA_DIR, then the XDG default.
  std::string dataDir;
  std::optional<std::uint64_t> seed;  // random seed; unset: from the system
  bool headless = true;               // links are recorded, not opened
  Log* log = nullptr;                 // the log to use; unset: the engine's own
  std::string contentDir;             // the designer data's folder; empty: the game's default
  // Address of the analytics collector (--analytics-collector). Empty:
  // KORVATH_ANALYTICS_COLLECTOR, else none (events stay in analytics.jsonl).
  std::string analyticsCollector;
  // Base address of the world board (--world-board). Empty: KORVATH_WORLD_BOARD,
  // else the analytics collector's scheme://host:port, else none (offline).
  std::string worldBoard;
  // With a world board: the player's new bests are sent to it (board_uploads.h)
  // from the data directory's board-uploads folder. Off for a replay's run.
  bool worldBoardUploads = false;
  // The player's files are written by a writer thread (the game) rather than
  // at once on the main thread (the default, which tests rely on).
  bool backgroundSaves = false;
};

struct EngineServices {
  std::unique_ptr<Log> ownLog;  // when the config named no log
  Log* log = nullptr;
  std::string contentDir;  // read-only designer data (ServicesConfig::contentDir)
  // The world board's base address, e.g. "http://127.0.0.1:8123" (no trailing
  // slash; "/board/top?..." is appended); empty: the world board is offline.
  std::string worldBoard;
  std::unique_ptr<DataDirectory> dataDirectory;
  std::unique_ptr<PreferenceStore> prefs;
  std::unique_ptr<Random> random;
  std::unique_ptr<WebClient> web;
  std::unique_ptr<Platform> platform;
  std::unique_ptr<SystemInfo> systemInfo;
  std::unique_ptr<AnalyticsService> analytics;
  std::unique_ptr<MainThreadDispatcher> dispatcher;
  // Sends the new bests to the world board; none without a board, in a
  // read-only data directory or unless the config asked for it.
  std::unique_ptr<BoardUploads> boardUploads;
  // Last, so that it goes first: its destruction waits for the saves in
  // flight while everything they report to still exists.
  std::unique_ptr<SaveQueue> saves;

  EngineServices();
  ~EngineServices();
  void drainDispatcher();
};

std::unique_ptr<EngineServices> makeServices(const ServicesConfig& config);

}  // namespace kv
