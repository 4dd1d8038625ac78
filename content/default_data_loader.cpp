/*
 * Turns the three default files into one PlayerDataDefaults, refusing any entry that breaks a
 * rule. Entry adds typed, range-checked reads to StrictEntry, and the parse functions walk the
 * JSON with it, one Entry per object. The first fault throws DefaultDataError, so a caller gets
 * either complete defaults or none. The parse functions work on text alone; only
 * loadDefaultPlayerData touches the disk.
 */
#include "content/default_data_loader.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "content/designer_file.h"
#include "content/strict_entry.h"

using nlohmann::json;

namespace {

class Entry : public content::StrictEntry<DefaultDataError> {
 public:
  using StrictEntry::StrictEntry;

  // Both limits are inclusive and must fit in 32 bits, because the result is narrowed without a
  // further check. A number written as 3.0 is a float to the JSON library and is refused.
  std::int32_t integer(const char* key, std::int64_t min, std::int64_t max) {
    const json& v = take(key);
    if (!v.is_number_integer()) fail(std::string("'") + key + "' must be a whole number");
    // An unsigned value above max is replaced by max + 1 before it can be converted to signed.
    // Otherwise 18446744073709551615 would wrap to -1; this way it fails as too large whatever min
    // is, and the message still shows the original number.
    std::int64_t n = v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(max)
                         ? max + 1
                         : v.get<std::int64_t>();
    if (n < min || n > max)
      fail(std::string("'") + key + "' is " + v.dump() + ", expected " + std::to_string(min) + " to " +
           std::to_string(max));
    return static_cast<std::int32_t>(n);
  }

  // Whole numbers are accepted as well as fractions, and both 0 and 1000 are allowed.
  float figure(const char* key) {
    const json& v = take(key);
    if (!v.is_number()) fail(std::string("'") + key + "' must be a number");
    double d = v.get<double>();
    if (!std::isfinite(d) || d < 0 || d > 1000)
      fail(std::string("'") + key + "' is " + v.dump() + ", expected 0 to 1000");
    return static_cast<float>(d);
  }

  bool flag(const char* key) {
    const json& v = take(key);
    if (!v.is_boolean()) fail(std::string("'") + key + "' must be true or false");
    return v.get<bool>();
  }

  // Hands back a reference, not a copy, so the parsed document must outlive the list; the callers
  // hold it in a local for the whole loop.
  const json& array(const char* key) {
    const json& v = take(key);
    if (!v.is_array()) fail(std::string("'") + key + "' must be an array");
    return v;
  }
};

json parse(std::string_view text, const std::string& file) {
  return content::parseDesignerJson<DefaultDataError>(text, file);
}

// Prices are stored as 32-bit integers, so this is the largest one that can be kept.
constexpr std::int64_t kMaxPrice = std::numeric_limits<std::int32_t>::max();

// Messages count entries from 1, so index 2 is reported as "vehicle 3", matching the ID that entry
// must have.
std::string entryName(const std::string& file, const char* kind, std::size_t i) {
  return file + ": " + kind + " " + std::to_string(i + 1);
}

// The entry at index 2 must have ID 3, so gaps, duplicates and reordered entries all fail here.
void checkId(Entry& e, std::int32_t id, std::size_t i) {
  if (id != static_cast<std::int32_t>(i + 1))
    e.fail("'ID' is " + std::to_string(id) + ", expected " + std::to_string(i + 1) + " (entries are numbered in order)");
}

}  // namespace

// Writes into out field by field, so a throw halfway leaves the earlier fields changed;
// loadDefaultPlayerData passes a local that is dropped in that case.
void parseDefaultProfile(std::string_view text, const std::string& file, PlayerDataDefaults& out) {
  json j = parse(text, file);
  Entry e(j, file);
  out.PlayerGold = e.integer("PlayerGold", 0, kMaxPrice);
  out.PlayerCash = e.integer("PlayerCash", 0, kMaxPrice);
  out.CurrentPlayerLevel = e.integer("CurrentPlayerLevel", 1, 10000);
  out.CurrentMode = e.integer("CurrentMode", 0, 2);
  out.TotalLevels = e.integer("TotalLevels", 1, 10000);
  e.done();
}

std::vector<DataContainerCar> parseVehicles(std::string_view text, const std::string& file) {
  json j = parse(text, file);
  Entry top(j, file);
  const json& list = top.array("vehicles");
  top.done();
  if (list.empty()) top.fail("'vehicles' is empty; at least one vehicle is needed");
  std::vector<DataContainerCar> cars;
  for (std::size_t i = 0; i < list.size(); ++i) {
    Entry e(list[i], entryName(file, "vehicle", i));
    DataContainerCar c;
    c.ID = e.integer("ID", 1, 10000);
    checkId(e, c.ID, i);
    c.UnlockPrice = e.integer("UnlockPrice", 0, kMaxPrice);
    c.UpgradePrice = e.integer("UpgradePrice", 0, kMaxPrice);
    c.UpgradeLevel = e.integer("UpgradeLevel", 0, 5);
    c.Speed = e.figure("Speed");
    c.Acceleration = e.figure("Acceleration");
    c.Control = e.figure("Control");
    c.N2O = e.figure("N2O");
    c.isLocked = e.flag("isLocked");
    c.isFullyUpgraded = e.flag("isFullyUpgraded");
    e.done();
    cars.push_back(c);
  }
  return cars;
}

std::vector<PlayerEnvironmentDefaultData> parseEnvironments(std::string_view text, const std::string& file) {
  json j = parse(text, file);
  Entry top(j, file);
  const json& list = top.array("environments");
  top.done();
  if (list.empty()) top.fail("'environments' is empty; at least one environment is needed");
  std::vector<PlayerEnvironmentDefaultData> environments;
  for (std::size_t i = 0; i < list.size(); ++i) {
    Entry e(list[i], entryName(file, "environment", i));
    PlayerEnvironmentDefaultData d;
    d.ID = e.integer("ID", 1, 10000);
    checkId(e, d.ID, i);
    d.UnlockPrice = e.integer("UnlockPrice", 0, kMaxPrice);
    d.isLocked = e.flag("isLocked");
    e.done();
    environments.push_back(d);
  }
  return environments;
}

// Each file is read and parsed before the next is opened, so with several faulty files the first
// in the order profile, vehicles, environments is the one reported.
PlayerDataDefaults loadDefaultPlayerData(const std::string& dir) {
  auto read = [&](const char* name) {
    const std::string path = dir + "/" + name;
    return std::make_pair(path, content::readDesignerFile<DefaultDataError>(path));
  };
  PlayerDataDefaults data;
  auto [profilePath, profileText] = read("default_profile.json");
  parseDefaultProfile(profileText, profilePath, data);
  auto [vehiclesPath, vehiclesText] = read("vehicles.json");
  data.CarsList = parseVehicles(vehiclesText, vehiclesPath);
  auto [environmentsPath, environmentsText] = read("environments.json");
  data.envioronmentList = parseEnvironments(environmentsText, environmentsPath);
  return data;
}
