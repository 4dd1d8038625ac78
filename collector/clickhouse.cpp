#include "collector/clickhouse.h"

#include <httplib.h>

#include <chrono>

namespace collector {

bool isIdentifier(const std::string& name) {
  if (name.empty() || name.size() > 64 || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

bool isStoreUrl(const std::string& url) {
  if (url.rfind("http://", 0) != 0) return false;
  const std::string rest = url.substr(7);
  const auto colon = rest.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= rest.size()) return false;
  for (std::size_t i = colon + 1; i < rest.size(); ++i)
    if (rest[i] < '0' || rest[i] > '9') return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = rest[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'))
      return false;
  }
  return rest.size() - colon - 1 <= 5;
}

Store::Store(const std::string& url, std::string database, double timeoutSeconds)
    : url_(url), database_(std::move(database)), client_(std::make_unique<httplib::Client>(url)) {
  const auto timeout = std::chrono::milliseconds(static_cast<long>(timeoutSeconds * 1000));
  client_->set_connection_timeout(std::chrono::milliseconds(std::min<long>(2000, timeout.count())));
  client_->set_read_timeout(timeout);
  client_->set_write_timeout(timeout);
  client_->set_keep_alive(true);
}

Store::~Store() = default;

std::string Store::path(const std::map<std::string, std::string>& settings) const {
  std::string p = "/?database=" + httplib::detail::encode_query_param(database_);
  for (const auto& [k, v] : settings) p += "&" + k + "=" + httplib::detail::encode_query_param(v);
  return p;
}

StoreAnswer Store::post(const std::map<std::string, std::string>& settings, const std::string& body,
                        const char* contentType) {
  StoreAnswer answer;
  const std::string at = path(settings);
  const auto sent = std::chrono::steady_clock::now();
  auto res = client_->Post(at, body, contentType);
  // The store closes a connection left idle for its keep-alive time; a
  // request sent on it just then fails at once, unanswered and not taken
  // (the store closed without reading it), and goes once more on a new
  // connection. A store that is down refuses that one at once too; a slow
  // one fails only after the timeout and is not asked again.
  if (!res && kept_ && std::chrono::steady_clock::now() - sent < kStaleConnectionFailure)
    res = client_->Post(at, body, contentType);
  kept_ = static_cast<bool>(res);
  if (!res) {
    answer.body = httplib::to_string(res.error());
    return answer;
  }
  answer.reached = true;
  answer.status = res->status;
  answer.body = std::move(res->body);
  return answer;
}

StoreAnswer Store::query(const std::string& sql, const std::map<std::string, std::string>& settings) {
  return post(settings, sql, "text/plain");
}

StoreAnswer Store::insertRows(const std::string& table, const std::string& rows,
                              const std::map<std::string, std::string>& settings) {
  auto s = settings;
  s["query"] = "INSERT INTO " + table + " FORMAT JSONEachRow";
  return post(s, rows, "application/x-ndjson");
}

}  // namespace collector
