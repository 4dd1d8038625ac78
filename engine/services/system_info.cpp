/*
 * Answers questions about the device from values measured once at construction and kept under one
 * mutex. The constructor reads the kernel and firmware, then feeds environment variables through
 * setOverride, the same path a later override by name takes. setOverride parses and checks the
 * text before it calls a setter, so a bad value leaves the previous answer standing. Getters
 * return copies, which stay valid when another thread changes the setting.
 */
#include "engine/services/system_info.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include "engine/core/log.h"

#ifndef KORVATH_VERSION
#error "KORVATH_VERSION must be defined by the build"
#endif

namespace kv {
namespace {

// Joins system name, release and machine with spaces; a failed call still yields a usable name.
std::string readUname() {
  struct utsname u {};
  if (::uname(&u) != 0) return "Linux";
  return std::string(u.sysname) + " " + u.release + " " + u.machine;
}

// Returns 0 when the kernel call fails, so 0 means unknown rather than no memory.
int readMemoryMB() {
  struct sysinfo si {};
  if (::sysinfo(&si) != 0) return 0;
  // totalram counts units of mem_unit bytes. Widening before the multiplication keeps the product
  // from overflowing where unsigned long has 32 bits: 4194304 units of 4096 bytes give 16384 MB.
  unsigned long long bytes = static_cast<unsigned long long>(si.totalram) * si.mem_unit;
  return static_cast<int>(bytes / (1024ull * 1024ull));
}

// A file that is missing or unreadable gives an empty string, because getline then leaves line
// empty. Trailing spaces and carriage returns are cut, so a line of blanks counts as empty too.
std::string firstLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line;
}

// The maker and product name the firmware reports, when it is readable.
std::string readDeviceModel() {
  std::string product = firstLine("/sys/devices/virtual/dmi/id/product_name");
  std::string vendor = firstLine("/sys/devices/virtual/dmi/id/sys_vendor");
  if (product.empty()) return "Desktop";
  // Product "X1" and vendor "Acme" give "X1 (Acme)".
  return vendor.empty() ? product : product + " (" + vendor + ")";
}

// The whole text must be one number that fits an int. "4096" parses, while "4096MB", " 4096",
// "+4096" and an empty text give nullopt.
std::optional<int> parseInt(const std::string& text) {
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

std::optional<float> parseFloat(const std::string& text) {
  float v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars accepts "inf" and "nan" as floats, so finiteness needs its own test. The decimal
  // separator is a point whatever the locale.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

EnvironmentLookup processEnvironment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* v = std::getenv(name.c_str());
    if (!v) return std::nullopt;
    return std::string(v);
  };
}

const char* toString(NetworkReachability r) {
  switch (r) {
    case NetworkReachability::NotReachable: return "none";
    case NetworkReachability::ReachableViaCarrierDataNetwork: return "carrier";
    case NetworkReachability::ReachableViaLocalAreaNetwork: return "lan";
  }
  // Reached only by a value cast from outside the enumerators.
  return "?";
}

// Inverse of toString; matching is exact, so "LAN" is refused.
std::optional<NetworkReachability> parseReachability(const std::string& text) {
  if (text == "none") return NetworkReachability::NotReachable;
  if (text == "carrier") return NetworkReachability::ReachableViaCarrierDataNetwork;
  if (text == "lan") return NetworkReachability::ReachableViaLocalAreaNetwork;
  return std::nullopt;
}

SystemInfo::SystemInfo(Log& log, const EnvironmentLookup& env)
    : log_(log), os_(readUname()), memoryMB_(readMemoryMB()), appVersion_(KORVATH_VERSION),
      deviceModel_(readDeviceModel()) {
  static constexpr std::pair<const char*, const char*> kVariables[] = {
      {"KORVATH_SYS_OS", "os"},
      {"KORVATH_SYS_MEMORY_MB", "memoryMB"},
      {"KORVATH_SYS_DPI", "dpi"},
      {"KORVATH_SYS_REACHABILITY", "reachability"},
      {"KORVATH_SYS_DEVICE_MODEL", "deviceModel"},
  };
  // Runs after the measured values are in place, so a variable that is unset or rejected leaves
  // the measured or default value.
  for (const auto& [variable, name] : kVariables)
    if (auto value = env(variable)) setOverride(name, *value);
}

std::string SystemInfo::operatingSystem() const {
  std::lock_guard lock(mutex_);
  return os_;
}
int SystemInfo::systemMemoryMB() const {
  std::lock_guard lock(mutex_);
  return memoryMB_;
}
float SystemInfo::screenDpi() const {
  std::lock_guard lock(mutex_);
  return dpi_;
}
NetworkReachability SystemInfo::reachability() const {
  std::lock_guard lock(mutex_);
  return reachability_;
}
std::string SystemInfo::appVersion() const {
  std::lock_guard lock(mutex_);
  return appVersion_;
}
std::string SystemInfo::deviceModel() const {
  std::lock_guard lock(mutex_);
  return deviceModel_;
}

void SystemInfo::setOperatingSystem(std::string text) {
  std::lock_guard lock(mutex_);
  os_ = std::move(text);
}
void SystemInfo::setSystemMemoryMB(int mb) {
  std::lock_guard lock(mutex_);
  memoryMB_ = mb;
}
void SystemInfo::setScreenDpi(float dpi) {
  std::lock_guard lock(mutex_);
  dpi_ = dpi;
}
void SystemInfo::setReachability(NetworkReachability r) {
  std::lock_guard lock(mutex_);
  reachability_ = r;
}
void SystemInfo::setAppVersion(std::string text) {
  std::lock_guard lock(mutex_);
  appVersion_ = std::move(text);
}
void SystemInfo::setDeviceModel(std::string text) {
  std::lock_guard lock(mutex_);
  deviceModel_ = std::move(text);
}

// Takes no lock itself: the setters lock mutex_, which is not recursive, so holding it here would
// deadlock.
bool SystemInfo::setOverride(const std::string& name, const std::string& value) {
  auto rejected = [&](const char* why) {
    log_.warning("System information override " + name + "=\"" + value + "\" ignored: " + why);
    return false;
  };
  if (name == "os") {
    setOperatingSystem(value);
  } else if (name == "memoryMB") {
    auto mb = parseInt(value);
    if (!mb || *mb < 0) return rejected("expected a whole number of MB, 0 or more");
    setSystemMemoryMB(*mb);
  } else if (name == "dpi") {
    auto dpi = parseFloat(value);
    // NaN and infinity were already turned into nullopt by parseFloat, so this comparison only has
    // to exclude zero and negatives.
    if (!dpi || *dpi <= 0) return rejected("expected a positive number");
    setScreenDpi(*dpi);
  } else if (name == "reachability") {
    auto r = parseReachability(value);
    if (!r) return rejected("expected none, carrier or lan");
    setReachability(*r);
  } else if (name == "appVersion") {
    setAppVersion(value);
  } else if (name == "deviceModel") {
    setDeviceModel(value);
  } else {
    return rejected("unknown setting");
  }
  log_.info("System information override: " + name + " = " + value);
  return true;
}

}  // namespace kv
