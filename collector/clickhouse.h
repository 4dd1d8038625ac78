#pragma once
// The store's HTTP interface: a query is the body of a POST, settings go in
// the address, an insert's rows are the body after its INSERT statement.
// One Store is one connection: use it from one thread at a time.
#include <chrono>
#include <map>
#include <memory>
#include <string>

namespace httplib {
class Client;
}

namespace collector {

struct StoreAnswer {
  bool reached = false;  // an HTTP answer came back
  int status = 0;
  std::string body;      // the answer, or what went wrong on the way
  bool ok() const { return reached && status == 200; }
};

class Store {
 public:
  // url: "http://127.0.0.1:8123"; database: the default database of queries.
  Store(const std::string& url, std::string database, double timeoutSeconds);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  StoreAnswer query(const std::string& sql, const std::map<std::string, std::string>& settings = {});
  // `INSERT INTO table FORMAT JSONEachRow` with rows as its data.
  StoreAnswer insertRows(const std::string& table, const std::string& rows,
                         const std::map<std::string, std::string>& settings = {});
  const std::string& url() const { return url_; }

 private:
  std::string path(const std::map<std::string, std::string>& settings) const;
  StoreAnswer post(const std::map<std::string, std::string>& settings, const std::string& body,
                   const char* contentType);

  // A failure quicker than this on a kept connection is the store closing it as idle.
  static constexpr std::chrono::milliseconds kStaleConnectionFailure{500};

  std::string url_;
  std::string database_;
  std::unique_ptr<httplib::Client> client_;
  bool kept_ = false;  // the last request was answered: its connection may still be open
};

// A store address the collector accepts: http://HOST:PORT (no path).
bool isStoreUrl(const std::string& url);
// A database or cluster name: letters, digits and '_', not starting with a digit.
bool isIdentifier(const std::string& name);

}  // namespace collector
