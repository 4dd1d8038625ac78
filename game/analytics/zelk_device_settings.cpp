#include "game/analytics/zelk_device_settings.h"

#include "engine/services/services.h"
#include "engine/services/system_info.h"
#include "game/ads/ad_constants.h"

void ZelkDeviceSettings::LowDeviceCheck() {
  const kv::SystemInfo& system = *engine().services().systemInfo;
  const bool oldAndroid = system.operatingSystem().find("Android OS 8.1") != std::string::npos;
  // The reader answers 0 when it cannot tell the memory size: that says
  // nothing about the device, so it does not count as low memory.
  const int memoryMB = system.systemMemoryMB();
  const bool lowMemory = memoryMB > 0 && memoryMB < kLowEndMemoryMB;
  if (oldAndroid || lowMemory) AdConstants::limitAds = true;
}
