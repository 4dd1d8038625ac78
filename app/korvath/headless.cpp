#include "app/korvath/headless.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "content/session.h"
#include "engine/services/board_uploads.h"
#include "engine/services/services.h"

content::SessionOptions sessionOptionsFrom(const RunOptions& o, bool headless) {
  content::SessionOptions s;
  s.dataDir = o.dataDir;
  s.contentDir = o.contentDir;
  s.analyticsCollector = o.analyticsCollector;
  s.worldBoard = o.worldBoard;
  s.seed = o.seed;
  s.headless = headless;
  s.logLevel = o.logLevel;
  s.scene = o.scene;
  s.play = o.play;
  s.vehicle = o.vehicle;
  s.unlock = o.unlock;
  s.record = o.record;
  s.replay = o.replay;
  s.verify = o.verify;
  s.autoplay = o.autoplay;
  s.ads = o.ads;
  return s;
}

void printVerifyFailure(const std::string& why) {
  nlohmann::ordered_json j;
  j["verified"] = false;
  j["reason"] = why;
  std::printf("%s\n", j.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace).c_str());
}

int runHeadless(const RunOptions& options) {
  constexpr double kFrame = 1.0 / 60.0;
  constexpr double kUploadSettleSeconds = 90;  // the board reruns an upload before it answers
  content::GameSession session(sessionOptionsFrom(options, true));
  if (!session.start()) {
    if (options.verify) printVerifyFailure(session.startError());
    return options.verify ? kVerifyCannotRun : 1;
  }
  // With a driver the run lasts until it finishes (bounded by --seconds or a
  // generous default; a verified rerun may be an hour long); without one,
  // --seconds of virtual time (default 10).
  const double longest = options.verify ? 3600.0 + 120.0 : 3600.0;
  const double limit = options.seconds.value_or(session.hasDriver() ? longest : 10.0);
  double t = 0;
  while (t < limit && !session.finished()) {
    session.frame(kFrame);
    t += kFrame;
  }
  if (session.hasDriver() && !session.finished()) {
    const std::string why = "The run did not finish within " + std::to_string(limit) + " virtual seconds";
    session.log().error(why);
    // A rerun that does not end is the recording's doing: refused.
    if (options.verify) printVerifyFailure("the rerun did not end");
    return 1;
  }
  // A new best the run handed to the world board goes before the run ends
  // (or waits in the data directory for the next run).
  if (auto& uploads = session.engine().services().boardUploads) uploads->settle(kUploadSettleSeconds);
  std::string line = session.resultLine();
  if (!line.empty()) std::printf("%s\n", line.c_str());
  return session.exitCode();
}
