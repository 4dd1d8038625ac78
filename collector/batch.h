#pragma once
// A batch of analytics events as the game posts it:
//   {"queue": "<installation>", "events": [{"seq": 17, "t": 12.5,
//     "wall": 1766630400.25, "event": "level_complete",
//     "params": {"level_index": "3"}}, ...]}
// parseBatch checks it while it reads it (one pass, nothing kept of what
// fails): faults of the batch as a whole (not JSON, no queue, too many
// events, nested too deep) refuse it; a fault of one event (a field of the
// wrong type, an unknown event name, a parameter that is not short text)
// rejects that event alone, and the rest of the batch is kept.
// No text of the sender ever appears in a fault's reason.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace collector {

struct BatchLimits {
  std::size_t maxEvents = 500;
  std::size_t maxParams = 16;
  std::size_t maxKeyBytes = 64;
  std::size_t maxValueBytes = 256;
  std::size_t maxQueueBytes = 64;
};

struct Event {
  std::uint64_t seq = 0;
  double t = 0;     // the game's clock
  double wall = 0;  // Unix time the event was made
  std::string name;
  std::vector<std::pair<std::string, std::string>> params;
};

struct RejectedEvent {
  std::size_t index = 0;             // position in the batch's events
  std::optional<std::uint64_t> seq;  // when it could be read
  std::string reason;
};

struct Batch {
  std::string queue;
  std::vector<Event> events;
  std::vector<RejectedEvent> rejected;
};

struct BatchResult {
  // 0 when the batch was read; otherwise the HTTP status that refuses it
  // (400, or 413 for too many events) and why.
  int status = 0;
  std::string reason;
  Batch batch;
  bool ok() const { return status == 0; }
};

using EventNames = std::set<std::string, std::less<>>;

// The largest Unix time an event may carry (the store keeps days as 32-bit
// seconds).
inline constexpr double kMaxWall = 4294967295.0;

BatchResult parseBatch(std::string_view body, const EventNames& names, const BatchLimits& limits = {});

// True for a queue id the store accepts: 1 to maxBytes of [A-Za-z0-9_-].
bool isQueueId(std::string_view text, std::size_t maxBytes);

}  // namespace collector
