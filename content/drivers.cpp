/*
 * Chooses the session's driver when several options are given: replay beats play, and play beats
 * autoplay. With none set it returns null and leaves error untouched.
 */
#include "content/session.h"

#include "content/drivers/autoplay_driver.h"
#include "content/drivers/play_driver.h"
#include "content/drivers/replay_driver.h"

namespace content {

std::unique_ptr<SessionDriver> makeDriver(const SessionOptions& options, std::string& error) {
  if (!options.replay.empty()) return makeReplayDriver(options, error);
  if (!options.play.empty()) return makePlayDriver(options, error);
  if (options.autoplay) return makeAutoplayDriver(options, error);
  return nullptr;
}

}  // namespace content
