/*
 * Checks, stamps and fans out analytics events under one mutex. An accepted event goes to the
 * journal file, then to the delivery if one is running, then to the in-memory deque, and last,
 * with the mutex released, to a copy of the observer list. The journal is opened by the first
 * event that needs it, so building the service touches no file. append() takes no lock itself and
 * relies on customEvent() holding the mutex.
 */
#include "engine/services/analytics_service.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/services/analytics_delivery.h"
#include "engine/services/append_file.h"

namespace kv {
namespace {

double wallSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

bool validName(const std::string& name) {
  if (name.empty() || name.size() > AnalyticsService::kMaxNameLength) return false;
  // Bytes of a multi-byte UTF-8 character are 0x80 or more, so a name with an accented letter
  // fails; a space (0x20) passes.
  for (unsigned char c : name)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

}  // namespace

AnalyticsService::AnalyticsService(Log& log, const std::string& directory)
    : log_(log), path_(directory.empty() ? std::string() : directory + "/" + kFileName), clock_(wallSeconds) {}

AnalyticsService::~AnalyticsService() { delivery_.reset(); }

void AnalyticsService::startDelivery(const AnalyticsDeliveryConfig& config) {
  // Built before the mutex is taken, so threads sending events do not wait for the construction.
  auto delivery = std::make_unique<AnalyticsDelivery>(log_, config);
  log_.info("Analytics events go to " + config.collectorUrl + " too, queued in " + config.queueDir);
  std::lock_guard lock(mutex_);
  delivery_ = std::move(delivery);
}

void AnalyticsService::setClock(Clock clock) {
  std::lock_guard lock(mutex_);
  // An empty function restores the wall clock, as calling an empty std::function would throw in
  // customEvent().
  clock_ = clock ? std::move(clock) : Clock(wallSeconds);
}

bool AnalyticsService::customEvent(const std::string& name, const std::map<std::string, std::string>& params) {
  if (!validName(name)) {
    // Quoted and escaped: the name may hold control characters.
    std::string shown = nlohmann::json(name.substr(0, kMaxNameLength))
                            .dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    log_.warning("Analytics event dropped: invalid name " + shown +
                 (name.size() > kMaxNameLength ? " (longer than 100 characters)" : ""));
    return false;
  }
  AnalyticsEvent event;
  event.name = name;
  event.params = params;
  std::vector<Observer> observers;
  {
    std::lock_guard lock(mutex_);
    if (silenced_) return false;
    // The clock runs with the mutex held, so it must not call back into this service: the mutex is
    // not recursive.
    event.t = clock_();
    append(event);
    if (delivery_) delivery_->enqueue(event);
    events_.push_back(event);
    if (events_.size() > kMaxKeptEvents) events_.pop_front();
    for (const auto& [token, observer] : observers_) observers.push_back(observer);
  }
  // Outside the lock, so an observer may send events or remove itself.
  for (const auto& observer : observers) observer(event);
  return true;
}

void AnalyticsService::setSilenced(bool silenced) {
  std::lock_guard lock(mutex_);
  silenced_ = silenced;
}

bool AnalyticsService::silenced() const {
  std::lock_guard lock(mutex_);
  return silenced_;
}

void AnalyticsService::append(const AnalyticsEvent& event) {
  if (path_.empty() || fileFailed_) return;
  if (!file_) {
    auto file = std::make_unique<AppendFile>(path_, kMaxFileBytes, kKeptFiles);
    std::string setAside;
    const FileResult opened = file->open(setAside);
    if (!setAside.empty()) log_.warning(path_ + " was not a regular file; set aside as " + setAside);
    if (!opened) {
      // Stays set for the life of the service, so the error is logged once and not per event;
      // later events still reach the delivery, memory and observers.
      fileFailed_ = true;
      log_.error("Cannot open the analytics journal: " + opened.error);
      return;
    }
    file_ = std::move(file);
  }
  nlohmann::json line = {{"t", event.t}, {"event", event.name}, {"params", event.params}};
  // Parameter values are not checked as names are; without the replace handler, invalid UTF-8 in
  // one would make dump() throw.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  if (auto r = file_->append(text); !r) log_.error("Cannot write to the analytics journal: " + r.error);
}

int AnalyticsService::addObserver(Observer observer) {
  std::lock_guard lock(mutex_);
  int token = nextToken_++;
  observers_.emplace_back(token, std::move(observer));
  return token;
}

void AnalyticsService::removeObserver(int token) {
  std::lock_guard lock(mutex_);
  // An unknown token removes nothing. An event already being handed round holds its own copy of
  // the list, so a removed observer may still get that one.
  std::erase_if(observers_, [token](const auto& o) { return o.first == token; });
}

std::vector<AnalyticsEvent> AnalyticsService::events() const {
  std::lock_guard lock(mutex_);
  return {events_.begin(), events_.end()};
}

void AnalyticsService::clearEvents() {
  std::lock_guard lock(mutex_);
  events_.clear();
}

}  // namespace kv
