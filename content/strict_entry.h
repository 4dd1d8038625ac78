#pragma once
// One JSON object of a designer file being read: every field is taken at
// most once and fields nobody asked for are errors, so a misspelt key never
// goes unnoticed. Errors name the file and the entry (`where`) and are thrown
// as the loader's own error type. Each loader adds the typed getters it needs.
#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace content {

template <class Error>
class StrictEntry {
 public:
  StrictEntry(const nlohmann::json& j, std::string where, const char* notAnObject = "expected an object")
      : j_(j), where_(std::move(where)) {
    if (!j_.is_object()) fail(notAnObject);
  }
  StrictEntry(const StrictEntry&) = delete;
  StrictEntry& operator=(const StrictEntry&) = delete;

  [[noreturn]] void fail(const std::string& what) const { throw Error(where_ + ": " + what); }
  const std::string& where() const { return where_; }
  bool has(const char* key) const { return j_.contains(key); }

  // Fails on the first field that no getter took.
  void done() const {
    for (auto it = j_.begin(); it != j_.end(); ++it)
      if (!taken_.count(it.key())) fail("unknown field '" + it.key() + "'");
  }

 protected:
  const nlohmann::json& take(const char* key) {
    auto it = j_.find(key);
    if (it == j_.end()) fail(std::string("missing field '") + key + "'");
    taken_.insert(key);
    return *it;
  }
  static std::string quote(const char* key) { return std::string("'") + key + "'"; }

 private:
  const nlohmann::json& j_;
  std::string where_;
  std::set<std::string> taken_;
};

}  // namespace content
