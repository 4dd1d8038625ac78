#pragma once
// The plain types of the ads SDK: screen positions, ad sizes, requests,
// errors, rewards, adapter status and the application state.
#include <string>
#include <utility>
#include <vector>

namespace adsdk {

// Banner positions by the SDK's codes.
enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

// A banner size in density-independent units; a full-width size spans the screen.
struct AdSize {
  int width = 320;
  int height = 50;
  bool fullWidth = false;
  std::string name = "BANNER";

  static AdSize Banner() { return {320, 50, false, "BANNER"}; }
  static AdSize SmartBanner() { return {0, 50, true, "SMART_BANNER"}; }
  static AdSize MediumRectangle() { return {300, 250, false, "MEDIUM_RECTANGLE"}; }
};

// An ad request. The game sends empty ones; the builder is the SDK's shape.
class AdRequest {
 public:
  class Builder {
   public:
    AdRequest Build() const { return AdRequest(); }
  };
};

// Error codes of a failed load or show.
enum class ErrorCode { Internal = 0, NetworkError = 2, NoFill = 3, Timeout = 4, NotReady = 10, Expired = 11,
                       AlreadyShown = 12, AnotherAdShowing = 13, ViewerFailed = 14 };

struct AdError {
  ErrorCode code = ErrorCode::Internal;
  std::string message;
  int GetCode() const { return static_cast<int>(code); }
  const std::string& GetMessage() const { return message; }
};

struct Reward {
  std::string Type;
  double Amount = 0;
  // Which showing of the ad earned it (1 = its first): a reward notice that
  // trails its close may arrive after the next showing has begun.
  int showing = 0;
};

enum class AdapterState { NotReady = 0, Ready = 1 };

struct AdapterStatus {
  AdapterState InitializationState = AdapterState::NotReady;
  std::string Description;
};

// The start-up report: adapters in the order the SDK lists them.
struct InitializationStatus {
  std::vector<std::pair<std::string, AdapterStatus>> adapters;
  const std::vector<std::pair<std::string, AdapterStatus>>& getAdapterStatusMap() const { return adapters; }
};

// The application-state notifier's values.
enum class AppState { Background = 0, Foreground = 1 };
inline const char* toString(AppState s) { return s == AppState::Background ? "Background" : "Foreground"; }

// Screen orientations by the engine's values.
enum class ScreenOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4 };

// The full-screen formats, as the test-ad picture names them.
enum class Format { Banner, Interstitial, Rewarded, AppOpen, LandingPage };
const char* toString(Format f);

}  // namespace adsdk
