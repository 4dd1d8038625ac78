#include "content/session.h"

#include "content/drivers/play_driver.h"

namespace content {

std::unique_ptr<SessionDriver> makeDriver(const SessionOptions& options, std::string& error) {
  if (!options.play.empty()) return makePlayDriver(options, error);
  if (options.autoplay) error = "This build has no level content to play yet";
  return nullptr;
}

}  // namespace content
