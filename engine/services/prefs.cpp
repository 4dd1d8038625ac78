/*
 * Holds typed values in a map that one mutex guards, and mirrors them to a JSON file. The
 * constructor loads the file once; getters then answer from memory, and setters raise dirty_ on a
 * real change. Saving a writable store writes the entire map anew and clears dirty_ on success. A
 * file with even one unusable entry gives an empty store, and the file is moved aside or, failing
 * that, its path is marked, before anything can be saved over it.
 */
#include "engine/services/prefs.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/services/files.h"

namespace kv {
namespace {

constexpr std::size_t kMaxFileBytes = 16u * 1024u * 1024u;

// On disk each key maps to a JSON number or string: integers are written
// without a fraction and floats always with one, so the kind survives.
bool toValue(const nlohmann::json& j, std::variant<std::int32_t, float, std::string>& out) {
  if (j.is_string()) {
    out = j.get<std::string>();
  } else if (j.is_number_unsigned()) {
    // Unsigned is tested first because the library also counts unsigned values as integers.
    // 2147483647 passes; 2147483648 would not fit and is refused.
    auto v = j.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
    out = static_cast<std::int32_t>(v);
  } else if (j.is_number_integer()) {
    auto v = j.get<std::int64_t>();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return false;
    out = static_cast<std::int32_t>(v);
  } else if (j.is_number_float()) {
    double v = j.get<double>();
    // 1e39 is finite as a double but beyond the float range, about 3.4e38, and converting it would
    // be undefined.
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(v);
  } else {
    return false;
  }
  return true;
}

}  // namespace

PreferenceStore::PreferenceStore(std::string filePath, Log& log, bool readOnly)
    : path_(std::move(filePath)), log_(log), readOnly_(readOnly) {
  load();
}

// Runs from the constructor, before another thread can use the store, so it fills values_ without
// taking mutex_ and leaves dirty_ false.
void PreferenceStore::load() {
  if (!readOnly_) removeStaleTemporaries(path_);
  // Anything at the path counts, not only a regular file: a directory, a pipe
  // or a link to a device is reported and kept aside like a damaged file.
  std::error_code ec;
  // The link itself is examined, not its target, so a dangling link does not pass for a missing
  // file.
  if (std::filesystem::symlink_status(path_, ec).type() == std::filesystem::file_type::not_found) return;
  std::string text;
  std::string problem;
  if (ec) {
    problem = ec.message();
  } else if (auto r = readWholeFile(path_, text, kMaxFileBytes); !r) {
    problem = r.error;
  } else {
    auto doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
      problem = "not valid JSON";
    } else if (!doc.is_object()) {
      problem = "not a JSON object";
    } else {
      for (auto it = doc.begin(); it != doc.end(); ++it) {
        Value v;
        if (!toValue(it.value(), v)) {
          problem = "key \"" + it.key() + "\" holds neither a 32-bit integer, a float nor text";
          break;
        }
        values_[it.key()] = std::move(v);
      }
    }
  }
  if (problem.empty()) return;
  // Entries read before the bad one go too: {"a":1,"b":true} leaves neither a nor b.
  values_.clear();
  std::string kept = moveAside(path_, ".unreadable-" + localTimeStamp());
  if (kept.empty()) markKeptOut(path_);
  log_.error("Preference file " + path_ + " cannot be read (" + problem + "); " +
             (kept.empty() ? std::string("it could not be moved aside and will not be replaced") : "kept as " + kept) +
             "; starting with empty preferences");
}

template <class T>
T PreferenceStore::get(const std::string& key, T defaultValue) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  return defaultValue;
}

std::int32_t PreferenceStore::GetInt(const std::string& key, std::int32_t defaultValue) const {
  return get<std::int32_t>(key, defaultValue);
}
float PreferenceStore::GetFloat(const std::string& key, float defaultValue) const {
  return get<float>(key, defaultValue);
}
std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const {
  return get<std::string>(key, defaultValue);
}

void PreferenceStore::set(const std::string& key, Value value) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  // Equality covers the kind as well, so replacing integer 1 with float 1.0 counts as a change.
  if (it != values_.end() && it->second == value) return;
  values_[key] = std::move(value);
  dirty_ = true;
}

void PreferenceStore::SetInt(const std::string& key, std::int32_t value) { set(key, value); }

void PreferenceStore::SetFloat(const std::string& key, float value) {
  // JSON has no NaN or infinity; the library would write null, which toValue refuses, and the next
  // load would give up the whole file.
  if (!std::isfinite(value)) {
    log_.warning("Preference " + key + " not set: " + std::to_string(value) + " is not a finite number");
    return;
  }
  set(key, value);
}

void PreferenceStore::SetString(const std::string& key, std::string value) { set(key, std::move(value)); }

bool PreferenceStore::HasKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return values_.count(key) != 0;
}

void PreferenceStore::DeleteKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  if (values_.erase(key)) dirty_ = true;
}

void PreferenceStore::DeleteAll() {
  std::lock_guard lock(mutex_);
  if (!values_.empty()) dirty_ = true;
  values_.clear();
}

bool PreferenceStore::Save() {
  std::lock_guard lock(mutex_);
  return saveLocked();
}

bool PreferenceStore::saveIfDirty() {
  std::lock_guard lock(mutex_);
  return dirty_ ? saveLocked() : true;
}

bool PreferenceStore::dirty() const {
  std::lock_guard lock(mutex_);
  return dirty_;
}

// The caller holds mutex_, which is not recursive, so this must not lock it again or call a public
// method that does.
bool PreferenceStore::saveLocked() {
  if (readOnly_) return true;  // the run said once that nothing is kept
  // Starting from an object makes an empty store write {}; a default json value would write null,
  // which load() refuses.
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& entry : values_)
    std::visit([&](const auto& v) { doc[entry.first] = v; }, entry.second);
  // Keys and texts that are not valid UTF-8 are written with replacement
  // characters rather than failing the whole save.
  std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  if (auto r = writeFileAtomically(path_, text); !r) {
    log_.error("Cannot save preferences: " + r.error);
    return false;
  }
  // Reached only after a successful write; a failed one leaves dirty_ set, so saveIfDirty() tries
  // again.
  dirty_ = false;
  return true;
}

}  // namespace kv
