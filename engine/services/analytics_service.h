#pragma once
// The analytics service: named events with text parameters. Each accepted
// event is appended as one JSON line to analytics.jsonl in the data
// directory (rotated past kMaxFileBytes, kKeptFiles older ones kept; a pipe
// or anything but a regular file in its place is set aside, never waited
// on), handed to every observer and kept in memory for tests.
// With a collector set (startDelivery), each event also goes to the
// delivery's on-disk queue and from there to the collector.
// Thread-safe; observers run on the thread that sent the event.
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kv {

class Log;
class AnalyticsDelivery;
class AppendFile;
struct AnalyticsDeliveryConfig;

struct AnalyticsEvent {
  double t = 0;  // the service's clock when the event was sent
  std::string name;
  std::map<std::string, std::string> params;
};

class AnalyticsService {
 public:
  using Observer = std::function<void(const AnalyticsEvent&)>;
  using Clock = std::function<double()>;
  static constexpr const char* kFileName = "analytics.jsonl";
  static constexpr std::size_t kMaxNameLength = 100;
  // events() keeps the latest this many; the files keep far more.
  static constexpr std::size_t kMaxKeptEvents = 10000;
  static constexpr std::size_t kMaxFileBytes = 10u * 1024u * 1024u;
  static constexpr int kKeptFiles = 3;

  // An empty directory writes no file.
  explicit AnalyticsService(Log& log, const std::string& directory = "");
  ~AnalyticsService();
  AnalyticsService(const AnalyticsService&) = delete;
  AnalyticsService& operator=(const AnalyticsService&) = delete;

  // The time stamp source, e.g. the engine's game time. Default: seconds of
  // wall-clock time since the Unix epoch.
  void setClock(Clock clock);

  // Records one event. A name that is empty, longer than kMaxNameLength or
  // holds anything but printable ASCII is logged and dropped (returns false).
  bool customEvent(const std::string& name, const std::map<std::string, std::string>& params = {});

  // While silenced (a recording plays back: it is no play), every event is
  // dropped unrecorded and unsent.
  void setSilenced(bool silenced);
  bool silenced() const;

  int addObserver(Observer observer);
  void removeObserver(int token);

  std::vector<AnalyticsEvent> events() const;
  void clearEvents();
  // Path of the journal, empty when there is none.
  const std::string& filePath() const { return path_; }

  // Sends the events recorded from now on to a collector as well.
  void startDelivery(const AnalyticsDeliveryConfig& config);
  // The running delivery, or nullptr.
  AnalyticsDelivery* delivery() const { return delivery_.get(); }

 private:
  void append(const AnalyticsEvent& event);

  Log& log_;
  std::string path_;
  mutable std::mutex mutex_;
  Clock clock_;
  std::unique_ptr<AppendFile> file_;
  bool fileFailed_ = false;
  bool silenced_ = false;
  int nextToken_ = 1;
  std::vector<std::pair<int, Observer>> observers_;
  std::deque<AnalyticsEvent> events_;
  std::unique_ptr<AnalyticsDelivery> delivery_;
};

}  // namespace kv
