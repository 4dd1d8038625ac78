/*
 * Combines two sources of truth about the network: the system's reachability, read at once in
 * Start, and a web probe that runs as a coroutine. Both write isInternetAvailable, and success
 * from either leads to startMediationOnce, whose flag keeps the ads SDK from being started twice.
 * The probing_ flag keeps probes from overlapping.
 */
#include "game/ads/internet_check.h"

#include "engine/services/analytics_service.h"
#include "engine/services/services.h"
#include "engine/services/system_info.h"
#include "engine/services/web.h"
#include "game/ads/ad_constants.h"
#include "game/ads/mediation_initialization.h"

InternetCheck::InternetCheck() {
  expose("CheckInternetAvailablity", &InternetCheck::CheckInternetAvailablity);
  expose("isInternetReachable", &InternetCheck::isInternetReachable);
}

void InternetCheck::Awake() {
  Instance = this;
  engine().time().timeScale = 1;
}

void InternetCheck::Start() {
  engine().time().timeScale = 1;
  if (isInternetReachable()) startMediationOnce();
  else CheckInternetAvailablity();
}

void InternetCheck::OnApplicationPause(bool paused) {
  // A probe still waiting when the application resumes is left to finish instead of being doubled.
  if (!paused && !isInternetAvailable && !probing_) CheckInternetAvailablity();
}

bool InternetCheck::isInternetReachable() {
  const kv::NetworkReachability r = engine().services().systemInfo->reachability();
  // Only carrier data and a local network count as online; any other answer stores false.
  isInternetAvailable = r == kv::NetworkReachability::ReachableViaCarrierDataNetwork ||
                        r == kv::NetworkReachability::ReachableViaLocalAreaNetwork;
  return isInternetAvailable;
}

void InternetCheck::startMediationOnce() {
  if (initializeMediation) return;
  if (auto* mediation = gameObject().GetComponent<MediationInitialization>()) {
    mediation->InitializeAdmobMediation();
    // Set only after the component was found and called, so a call that finds none leaves the next
    // one free to try again.
    initializeMediation = true;
  }
}

void InternetCheck::CheckInternetAvailablity() {
  if (probing_) return;  // one probe at a time
  StartCoroutine(probe());
}

kv::Routine InternetCheck::probe() {
  probing_ = true;
  auto request = engine().services().web->get(probeUrl, maxInternetCheckTimer);
  co_await kv::WaitForRequest(request);
  // Cleared before the verdict is handled, so that after a failure the next return to the
  // foreground can probe again.
  probing_ = false;
  if (!request->ok()) {
    engine().log().info("------No Internet------");
    isInternetAvailable = false;
    // This flag is separate from initializeMediation, so a failed probe does not stop a later
    // successful one from starting mediation.
    if (!initializeAdController) {
      if (auto* mediation = gameObject().GetComponent<MediationInitialization>()) mediation->initializeAdController();
      initializeAdController = true;
    }
  } else {
    isInternetAvailable = true;
    engine().log().info("------Internet Available------");
    StopAllCoroutines();
    startMediationOnce();
  }
  // Both outcomes reach this point. The reachability path in Start does not, so there the rate
  // menu flag keeps its value unless a probe runs.
  AdConstants::shouldShowRateMenu = isInternetAvailable;
  auto& services = engine().services();
  // The application version is the parameter name and the verdict its value, for example
  // "Net_True" after a successful probe.
  services.analytics->customEvent(
      "Ads_Analysis", {{services.systemInfo->appVersion(), std::string("Net_") + (isInternetAvailable ? "True" : "False")}});
}
