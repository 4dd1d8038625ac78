#include "content/session.h"

namespace content {

std::unique_ptr<SessionDriver> makeDriver(const SessionOptions& options, std::string& error) {
  if (!options.play.empty() || options.autoplay) error = "This build has no level content to play yet";
  return nullptr;
}

}  // namespace content
