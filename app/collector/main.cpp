// korvath-collector: takes the game's analytics batches, checks them, stores
// them in ClickHouse and serves the designers' report. See --help and the
// README ("The analytics collector").
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/command_line.h"
#include "collector/clickhouse.h"
#include "collector/rerun_pool.h"
#include "collector/service.h"
#include "engine/core/log.h"
#include "game/analytics/event_catalogue.h"

#ifndef KORVATH_COLLECTOR_SQL_DIR
// Fallback for a build that names no SQL folder. It is a relative path, so it resolves against the
// working directory; --sql-dir replaces either value.
#define KORVATH_COLLECTOR_SQL_DIR "collector"
#endif

namespace {

constexpr const char* kProgram = "korvath-collector";

// Waits up to `seconds` for SIGTERM or SIGINT (blocked in every thread);
// true when one came.
bool stopSignalWithin(const sigset_t& signals, int seconds) {
  // sigtimedwait takes a pending signal and returns its number, which is above zero; when the time
  // runs out it returns -1, read here as "no stop yet". The signal is consumed, so a caller must
  // act on a true result or remember it. The wait also serves as the callers' one-second pause.
  timespec wait{seconds, 0};
  return sigtimedwait(&signals, nullptr, &wait) > 0;
}

// Builds the one-line summary that main writes about once a minute and again at the end. The
// counters are loaded one after another while requests may be running, so the figures need not
// belong to one instant. main also compares two of these strings to see whether anything changed,
// so text that differs on every call, such as a clock time, would defeat that check.
std::string stats(const collector::Service& service) {
  const auto& c = service.counters();
  const auto b = service.batcherStats();
  const auto& board = service.boardCounters();
  return "stored " + std::to_string(c.eventsStored.load()) + " events in " + std::to_string(c.batchesStored.load()) +
         " batches (" + std::to_string(b.inserts) + " inserts, largest " + std::to_string(b.largestInsert) +
         " rows); refused " + std::to_string(c.batchesRefused.load()) + " batches and " +
         std::to_string(c.eventsRejected.load()) + " events; deferred " +
         std::to_string(c.batchesRateLimited.load()) + " batches for their rate and " +
         std::to_string(c.batchesStoreDown.load()) + " for the store; board: accepted " +
         std::to_string(board.accepted.load()) + " attempts (" + std::to_string(board.newBests.load()) +
         " new bests), refused " + std::to_string(board.refused.load()) + " and " +
         std::to_string(board.badRequests.load()) + " bad uploads, deferred " +
         std::to_string(board.rateLimited.load()) + " for their rate and " +
         std::to_string(board.busy.load() + board.storeDown.load()) + " for the pool or the store";
}

// The game that reruns uploaded attempts when none is named: the one installed beside this program.
std::string gameBesideThisProgram() {
  // The link /proc/self/exe names the running binary however it was started, which argv[0] does
  // not. A collector at /opt/k/bin/korvath-collector gives /opt/k/bin/korvath. The error_code
  // overload does not throw for an unreadable link, and the bare name is used then.
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("korvath") : (self.parent_path() / "korvath").string();
}

}  // namespace

int main(int argc, char** argv) {
  // The options below are bound to these fields, and one that is not given leaves its field as it
  // was. The defaults therefore come from the structs and from the assignments made before
  // parsing; the help texts only quote them, so a changed default must be changed in both places.
  collector::ServiceConfig config;
  config.sqlDir = KORVATH_COLLECTOR_SQL_DIR;
  std::string logFile, logLevel = "info";
  double maxBodyKiB = 1024;

  CLI::App app{"The Korvath analytics collector: stores the game's events in ClickHouse and serves the report.",
               kProgram};
  app.set_version_flag("--version", KORVATH_VERSION);
  app.add_option("--listen", config.host, "Address to listen on (default 127.0.0.1: this machine only)");
  app.add_option("--port", config.port, "Port to listen on; 0 picks a free one (default 0)")
      ->check(CLI::Range(0, 65535));
  app.add_option("--clickhouse", config.storeUrl,
                 "HTTP address of the ClickHouse server to write to and read from (default http://127.0.0.1:8123)");
  app.add_option("--database", config.layout.database, "Database of the events (default korvath)");
  app.add_option("--cluster", config.layout.cluster,
                 "Name of a cluster in the servers' remote_servers: the events go to a Distributed table over "
                 "its shards, sharded by queue");
  app.add_option("--shard", config.shardUrls,
                 "With --cluster: HTTP address of one server of each shard (repeat it); the schema is made on each");
  app.add_option("--sql-dir", config.sqlDir, "Folder with schema/ and report/ (default the project's collector/)");
  app.add_option("--max-events", config.limits.maxEvents, "Most events a batch may hold (default 500)")
      ->check(cli::aboveZero(true));
  app.add_option("--max-body-kib", maxBodyKiB, "Largest batch body in KiB (default 1024)")->check(cli::aboveZero(true));
  app.add_option("--rate", config.requestsPerSecondPerQueue,
                 "Batches a second one queue may send on average (default 10)")
      ->check(cli::aboveZero(false));
  app.add_option("--burst", config.requestBurstPerQueue, "Batches one queue may send at once (default 120)")
      ->check(cli::aboveZero(true));
  app.add_option("--threads", config.threads, "Requests handled at once (default 64)")->check(CLI::Range(1, 4096));
  app.add_option("--writers", config.writers, "Inserts in flight at once (default 2)")->check(CLI::Range(1, 64));
  // Zero is accepted here, unlike the rates and bursts, whose aboveZero check refuses it.
  app.add_option("--insert-interval", config.insertIntervalSeconds,
                 "Seconds between a writer's inserts, gathering the batches that arrive meanwhile (default 0.05)")
      ->check(CLI::Range(0.0, 10.0));
  app.add_flag("--report-from-anywhere", config.reportFromAnywhere,
               "Serve /report and /report.json to any address, not only to this machine's own");
  collector::RerunConfig reruns;
  reruns.game = gameBesideThisProgram();
  // hardware_concurrency may return 0 when the count is unknown, so at least one worker is kept.
  // The range check on --rerun-workers looks only at text given on the command line, not at this
  // default.
  reruns.workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::string> rerunVersions;
  // The limit is held in bytes but asked for in MiB: shifting right by 20 divides by 1048576, so
  // 2147483648 bytes show as 2048. The shift after parsing turns it back.
  double rerunMemoryMiB = static_cast<double>(reruns.limits.memoryBytes >> 20);
  app.add_option("--rerun-game", reruns.game,
                 "The korvath program that reruns uploaded attempts of its own version (default: the one beside "
                 "this program)");
  app.add_option("--rerun-version", rerunVersions,
                 "VERSION=PATH: the korvath program that reruns attempts recorded by that game version (repeat it)");
  app.add_option("--rerun-workers", reruns.workers, "Reruns at once (default: the number of cores)")
      ->check(CLI::Range(1, 256));
  app.add_option("--rerun-cpu-seconds", reruns.limits.cpuSeconds, "CPU seconds a rerun may take (default 60)")
      ->check(cli::aboveZero(false));
  app.add_option("--rerun-memory-mib", rerunMemoryMiB, "Address space a rerun may take, in MiB (default 2048)")
      ->check(cli::aboveZero(true));
  app.add_option("--rerun-wall-seconds", reruns.limits.wallSeconds,
                 "Seconds a rerun may last before it is killed (default 120)")
      ->check(cli::aboveZero(false));
  app.add_option("--board-rate", config.board.uploadsPerSecondPerInstallation,
                 "Attempts a second one installation may upload to the board on average (default 0.2)")
      ->check(cli::aboveZero(false));
  app.add_option("--board-burst", config.board.uploadBurstPerInstallation,
                 "Attempts one installation may upload at once (default 10)")
      ->check(cli::aboveZero(true));
  app.add_option("--board-address-rate", config.board.uploadsPerSecondPerAddress,
                 "Attempts a second one address may upload on average (default 2)")
      ->check(cli::aboveZero(false));
  app.add_option("--board-address-burst", config.board.uploadBurstPerAddress,
                 "Attempts one address may upload at once (default 60)")
      ->check(cli::aboveZero(true));
  app.add_option("--log-file", logFile, "Also append the log to this file");
  app.add_option("--log-level", logLevel, "debug, info, warning, error or off")
      ->check(CLI::IsMember({"debug", "info", "warning", "warn", "error", "off"}));
  try {
    // --help and --version also leave parse as exceptions; finishParse gives those exit status 0
    // and real mistakes status 2.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli::finishParse(app, e, kProgram);
  }
  // 1024 KiB become 1048576 bytes. aboveZero(true) has already refused fractions, so the cast
  // drops nothing from a given value.
  config.maxBodyBytes = static_cast<std::size_t>(maxBodyKiB * 1024);
  // Reports in the same one-line form and with the same exit status as finishParse, for the checks
  // that run once all options are known.
  auto usage = [](const std::string& what) {
    std::fprintf(stderr, "%s: %s (see %s --help)\n", kProgram, what.c_str(), kProgram);
    return cli::kUsageError;
  };
  // These checks come before the log file is opened, a thread is started or the store is
  // contacted, so a refused command line leaves nothing behind.
  if (!collector::isStoreUrl(config.storeUrl)) return usage("--clickhouse is not http://HOST:PORT");
  for (const auto& s : config.shardUrls)
    if (!collector::isStoreUrl(s)) return usage("--shard is not http://HOST:PORT");
  if (!collector::isIdentifier(config.layout.database)) return usage("--database is not a plain name");
  if (config.layout.clustered() && !collector::isIdentifier(config.layout.cluster))
    return usage("--cluster is not a plain name");
  if (!config.shardUrls.empty() && !config.layout.clustered()) return usage("--shard needs --cluster");
  for (const std::string& v : rerunVersions) {
    // The split is at the first '=', so the path may contain more of them: 1.2=/opt/a=b maps
    // version 1.2 to /opt/a=b. An empty version, an empty path or a missing '=' is refused. When a
    // version is repeated, the last path wins.
    const std::size_t eq = v.find('=');
    if (eq == 0 || eq == std::string::npos || eq + 1 == v.size()) return usage("--rerun-version is not VERSION=PATH");
    reruns.versions[v.substr(0, eq)] = v.substr(eq + 1);
  }
  reruns.limits.memoryBytes = static_cast<std::size_t>(rerunMemoryMiB) << 20;

  kv::Log log;
  kv::LogLevel level = kv::LogLevel::Info;
  kv::parseLogLevel(logLevel, level);
  log.setLevel(level);
  if (!logFile.empty() && !log.openFile(logFile)) {
    std::fprintf(stderr, "%s: cannot open the log file %s\n", kProgram, logFile.c_str());
    return 1;
  }

  // SIGTERM and SIGINT are taken by the main thread alone.
  sigset_t stopSignals;
  // The mask must be set before the pool and the service are made, because a new thread inherits
  // the mask of its creator. A thread with these signals unblocked could receive one and end the
  // process by the default action, skipping the orderly stop below.
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a connection the peer has closed then fails with an error instead of killing the
  // process.
  std::signal(SIGPIPE, SIG_IGN);

  collector::EventNames names(analytics::kEventNames.begin(), analytics::kEventNames.end());
  // Made before the service and gone after it: uploads are rerun by it.
  std::unique_ptr<collector::RerunPool> rerunPool;
  // Locals are destroyed in reverse order of declaration, so the service goes first. It is given
  // only a raw pointer to the pool, so swapping these two declarations would leave that pointer
  // dangling during the service's destruction.
  std::unique_ptr<collector::Service> service;
  try {
    rerunPool = std::make_unique<collector::RerunPool>(log, reruns);
    log.info("Reruns: " + std::to_string(reruns.workers) + " at once with " + reruns.game);
    // names is moved from and must not be used afterwards, while config is passed unmoved because
    // the messages below still read it.
    service = std::make_unique<collector::Service>(log, config, std::move(names), rerunPool.get());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
    return 1;
  }
  if (!service->start()) {
    std::fprintf(stderr, "%s: cannot listen on %s:%d\n", kProgram, config.host.c_str(), config.port);
    return 1;
  }
  // Batches are answered from here on (503 while the store lacks its
  // schema); the address is announced once the store has it.
  bool stopped = false;
  // A failed attempt is repeated after a one-second wait, without limit, so the store may come up
  // later than the collector. A stop signal ends the wait; since it has been consumed, stopped
  // carries the news past the serving loop.
  while (!service->ensureSchema())
    if ((stopped = stopSignalWithin(stopSignals, 1))) break;
  if (!stopped) {
    // The service is asked for its address because port 0 lets the system choose one. The flush
    // matters when standard output is a pipe or a file, where the line would otherwise stay in the
    // buffer.
    std::printf("collector: %s\n", service->url().c_str());
    std::fflush(stdout);
    log.info("Collecting at " + service->url() + " into " + config.storeUrl + " (database " +
             config.layout.database + (config.layout.clustered() ? ", cluster " + config.layout.cluster : "") + ")");
    std::string last;
    std::time_t lastLog = std::time(nullptr);
    // The loop wakes each second to notice a signal but looks at the counters only after 60
    // seconds. lastLog moves even when nothing is logged, so an idle collector stays quiet and is
    // looked at again a minute later. last starts empty, so the first summary is always written.
    while (!stopSignalWithin(stopSignals, 1)) {
      if (std::time(nullptr) - lastLog < 60) continue;
      lastLog = std::time(nullptr);
      const std::string now = stats(*service);
      if (now != last) log.info("Collector: " + now);
      last = now;
    }
  }
  // Both ways out of the waiting loops end here. The counters are read after the stop, so the
  // closing line includes what was counted while stopping.
  service->stop();
  log.info("Collector stopped: " + stats(*service));
  return 0;
}
