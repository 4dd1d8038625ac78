#pragma once
// Starts the ads SDK with its mediation adapters once the connectivity check
// has found a network; when an adapter is ready it has the ad network layer
// load its ads and requests the first app-open ad. The SDK's start-up
// completion comes on the SDK's thread and is handed to the main thread.
#include "adsdk/types.h"
#include "engine/core/engine.h"

class MediationInitialization : public kv::Component {
 public:
  static inline kv::Ref<MediationInitialization> Instance;
  bool shouldInitializeMediation = true;
  bool isMediationInitialized = false;

  MediationInitialization();
  void Awake() override;

  void InitializeAdmobMediation();
  void initializeAdController() {}
  // The start-up report (main thread).
  void OnInitialized(const adsdk::InitializationStatus& status);
};
