#pragma once
// The key-value preference store: 32-bit integers, floats and text under
// string keys, kept in one JSON file. Changes live in memory until Save()
// (or saveIfDirty() at quit) replaces the file atomically. A file that cannot
// be read is kept aside under a new name and the store starts empty.
// Thread-safe.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <variant>

namespace kv {

class Log;

class PreferenceStore {
 public:
  static constexpr const char* kFileName = "prefs.json";

  // Loads filePath if it exists. A read-only store (its directory cannot be
  // written) keeps its changes in memory: saving writes nothing.
  PreferenceStore(std::string filePath, Log& log, bool readOnly = false);
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // A key holds one kind of value; reading it as another kind gives the default.
  std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;

  // Setting replaces whatever kind the key held before.
  void SetInt(const std::string& key, std::int32_t value);
  // A value that is not finite cannot be kept in the file: logged and ignored.
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, std::string value);

  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();

  // Writes the store to its file. Returns false (and logs) if it cannot.
  bool Save();
  // Save() only when something changed since the last load or save.
  bool saveIfDirty();
  bool dirty() const;

  const std::string& filePath() const { return path_; }

 private:
  using Value = std::variant<std::int32_t, float, std::string>;

  void load();
  template <class T>
  T get(const std::string& key, T defaultValue) const;
  void set(const std::string& key, Value value);
  bool saveLocked();

  std::string path_;
  Log& log_;
  const bool readOnly_;
  mutable std::mutex mutex_;
  std::map<std::string, Value> values_;
  bool dirty_ = false;
};

}  // namespace kv
