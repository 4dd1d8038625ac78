/*
 * Builds the services in dependency order and ties their settings together: the log comes first,
 * the data directory decides whether anything may be written, and that answer steers preferences,
 * analytics and board uploads. The collector address is settled before the world board, which can
 * be derived from it. At shutdown the web client and the board uploads are stopped before
 * preferences are saved; the save queue follows with the members.
 */
#include "engine/services/services.h"

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/services/analytics_delivery.h"
#include "engine/services/board_uploads.h"
#include "engine/services/analytics_service.h"
#include "engine/services/data_dir.h"
#include "engine/services/dispatcher.h"
#include "engine/services/platform.h"
#include "engine/services/prefs.h"
#include "engine/services/random.h"
#include "engine/services/save_queue.h"
#include "engine/services/system_info.h"
#include "engine/services/web.h"
#include "engine/services/world_board.h"

namespace kv {

// Defined here, where the service types are complete; the header only declares them, and
// unique_ptr needs the full type to delete one.
EngineServices::EngineServices() = default;

// Left to member order, dispatcher would be destroyed before web, since it is declared later.
// prefs is null when makeServices() did not fill the struct.
EngineServices::~EngineServices() {
  // The web client's workers may still post to the dispatcher: stop them first.
  web.reset();
  boardUploads.reset();  // a request in flight is cancelled (its file waits)
  if (prefs) prefs->saveIfDirty();
}

void EngineServices::drainDispatcher() {
  if (dispatcher) dispatcher->drain();
}

std::unique_ptr<EngineServices> makeServices(const ServicesConfig& config) {
  auto s = std::make_unique<EngineServices>();
  if (config.log) {
    s->log = config.log;
  } else {
    s->ownLog = std::make_unique<Log>();
    s->log = s->ownLog.get();
  }
  Log& log = *s->log;
  s->contentDir = config.contentDir;
  s->dataDirectory = std::make_unique<DataDirectory>(config.dataDir, log);
  // In a directory that cannot be written nothing is tried: no preferences,
  // no analytics journal or queue (the game's own saves check it too).
  const bool readOnly = s->dataDirectory->readOnly();
  s->prefs = std::make_unique<PreferenceStore>(s->dataDirectory->file(PreferenceStore::kFileName), log, readOnly);
  s->random = std::make_unique<Random>(config.seed);
  s->dispatcher = std::make_unique<MainThreadDispatcher>(log);
  s->web = std::make_unique<WebClient>(log, s->dispatcher.get());
  s->platform = std::make_unique<Platform>(log, config.headless);
  s->systemInfo = std::make_unique<SystemInfo>(log);
  s->analytics = std::make_unique<AnalyticsService>(log, readOnly ? std::string() : s->dataDirectory->path());
  std::string collector = config.analyticsCollector;
  // The environment counts only when the config names no collector; a variable set to nothing
  // leaves it off.
  if (collector.empty())
    if (const char* v = std::getenv("KORVATH_ANALYTICS_COLLECTOR")) collector = v;
  if (!collector.empty() && readOnly) {
    log.warning("Analytics collector \"" + collector + "\" ignored: the events cannot be queued in a read-only data directory");
  } else if (!collector.empty()) {
    if (AnalyticsDelivery::isCollectorUrl(collector)) {
      AnalyticsDeliveryConfig delivery;
      delivery.collectorUrl = collector;
      delivery.queueDir = s->dataDirectory->file("analytics-queue");
      s->analytics->startDelivery(delivery);
    } else {
      log.warning("Analytics collector \"" + collector + "\" ignored: expected an http or https address");
    }
  }
  // Gets the collector even when it was refused above, for instance in a read-only directory.
  s->worldBoard = resolveWorldBoard(config.worldBoard, collector, log);
  if (!s->worldBoard.empty()) log.info("World board: " + s->worldBoard);
  if (config.worldBoardUploads && !s->worldBoard.empty() && !readOnly) {
    BoardUploadsConfig uploads;
    uploads.boardUrl = s->worldBoard;
    uploads.folder = s->dataDirectory->file(BoardUploads::kFolder);
    uploads.installationId = installationId(*s->prefs, log);
    uploads.playerName = s->prefs->GetString(kPlayerNamePref);
    // A missing key, or one holding another kind, gives 1, so uploads are on until an integer 0 is
    // stored.
    uploads.enabled = s->prefs->GetInt(kWorldBoardUploadsPref, 1) != 0;
    if (!uploads.installationId.empty()) s->boardUploads = std::make_unique<BoardUploads>(log, uploads);
  }
  // Copied once at start: web keeps a flag of its own.
  s->web->setReachable(s->systemInfo->reachability() != NetworkReachability::NotReachable);
  s->saves = std::make_unique<SaveQueue>(config.backgroundSaves);
  return s;
}

}  // namespace kv
