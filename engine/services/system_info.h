#pragma once
// What the game may ask about the device it runs on. Every answer can be
// overridden by a setting or an environment variable, so a test or a
// developer can pose as any device:
//   KORVATH_SYS_OS            operating-system text
//   KORVATH_SYS_MEMORY_MB     system memory in MB
//   KORVATH_SYS_DPI           screen dpi
//   KORVATH_SYS_REACHABILITY  none | carrier | lan
//   KORVATH_SYS_DEVICE_MODEL  device model text
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace kv {

class Log;

// Reads an environment variable; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string&)>;
// The process's own environment.
EnvironmentLookup processEnvironment();

enum class NetworkReachability {
  NotReachable = 0,
  ReachableViaCarrierDataNetwork = 1,
  ReachableViaLocalAreaNetwork = 2,
};

// "none", "carrier", "lan".
const char* toString(NetworkReachability r);
std::optional<NetworkReachability> parseReachability(const std::string& text);

class SystemInfo {
 public:
  static constexpr float kDefaultDpi = 96.0f;

  // Reads the real device, then applies the KORVATH_SYS_* variables of env.
  explicit SystemInfo(Log& log, const EnvironmentLookup& env = processEnvironment());

  std::string operatingSystem() const;  // e.g. "Linux 6.1.0-18-amd64 x86_64"
  int systemMemoryMB() const;
  float screenDpi() const;
  NetworkReachability reachability() const;
  std::string appVersion() const;
  std::string deviceModel() const;

  void setOperatingSystem(std::string text);
  void setSystemMemoryMB(int mb);
  void setScreenDpi(float dpi);  // the frontend sets the real one
  void setReachability(NetworkReachability r);
  void setAppVersion(std::string text);
  void setDeviceModel(std::string text);

  // Override by name: "os", "memoryMB", "dpi", "reachability", "appVersion",
  // "deviceModel". An unknown name or a value that does not parse is logged
  // and changes nothing; returns whether the override was applied.
  bool setOverride(const std::string& name, const std::string& value);

 private:
  Log& log_;
  mutable std::mutex mutex_;
  std::string os_;
  int memoryMB_ = 0;
  float dpi_ = kDefaultDpi;
  NetworkReachability reachability_ = NetworkReachability::ReachableViaLocalAreaNetwork;
  std::string appVersion_;
  std::string deviceModel_;
};

}  // namespace kv
