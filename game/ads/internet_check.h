#pragma once
// Decides whether the device is online, starts the ads SDK once it is, and
// reports each web probe's verdict to analytics. A device found offline at
// start is probed then and again on each return to the foreground until a
// probe succeeds, so it gets its ads once the network is back.
#include <cstdint>
#include <string>

#include "engine/core/engine.h"

class InternetCheck : public kv::Component {
 public:
  std::int32_t maxInternetCheckTimer = 6;
  bool isInternetAvailable = false;
  static inline kv::Ref<InternetCheck> Instance;
  bool initializeMediation = false;
  bool initializeAdController = false;
  // The probe's address (a setting of the ads configuration).
  std::string probeUrl = "http://example.com/";

  InternetCheck();
  void Awake() override;
  void Start() override;
  void OnApplicationPause(bool paused) override;

  bool isInternetReachable();
  void CheckInternetAvailablity();
  bool probing() const { return probing_; }

 private:
  kv::Routine probe();
  void startMediationOnce();
  bool probing_ = false;
};
