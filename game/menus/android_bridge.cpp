/*
 * Stands in on the desktop for the Java objects used to share text. Calls are recorded with the
 * platform, an intent also remembers its action, type and extras, and passing it to the activity's
 * startActivity turns it into a platform share. Callers get the constant names from GetStatic and
 * the activity from GetStaticObject. The platform is held by plain pointer, so it must outlive
 * these objects.
 */
#include "game/menus/android_bridge.h"

#include <stdexcept>

#include "engine/services/platform.h"

namespace {
// The intent class's constants, with the platform's values.
const std::map<std::string, std::string>& intentConstants() {
  // Built on first use and then reused. GetStatic and deliver both read it, so the key a caller
  // stores an extra under is the key deliver looks up.
  static const std::map<std::string, std::string> k = {
      {"ACTION_SEND", "android.intent.action.SEND"},
      {"EXTRA_SUBJECT", "android.intent.extra.SUBJECT"},
      {"EXTRA_TEXT", "android.intent.extra.TEXT"},
  };
  return k;
}
}  // namespace

AndroidJavaObject::AndroidJavaObject(kv::Platform& platform, std::string className)
    : platform_(&platform), className_(std::move(className)) {
  platform_->recordJavaCall(className_, "<init>", {});
}

// The Existing tag selects a constructor that records no "<init>", since the activity is obtained,
// not created.
AndroidJavaObject::AndroidJavaObject(kv::Platform& platform, std::string className, Existing)
    : platform_(&platform), className_(std::move(className)) {}

void AndroidJavaObject::Call(const std::string& method, const std::vector<std::string>& args) {
  platform_->recordJavaCall(className_, method, args);
  // Other classes are recorded and keep no state. For an intent, a call with an unexpected
  // argument count is also only recorded, and a repeated putExtra key replaces the earlier value.
  if (className_ != android::kIntentClass) return;
  if (method == "setAction" && args.size() == 1) action_ = args[0];
  else if (method == "setType" && args.size() == 1) type_ = args[0];
  else if (method == "putExtra" && args.size() == 2) extras_[args[0]] = args[1];
}

void AndroidJavaObject::Call(const std::string& method, const AndroidJavaObject& argument) {
  platform_->recordJavaCall(className_, method, {argument.className_});
  if (className_ == android::kActivityClass && method == "startActivity") deliver(argument);
}

// What the platform does with a started intent on the desktop: a plain-text
// send becomes a share of its subject and text.
void AndroidJavaObject::deliver(const AndroidJavaObject& intent) {
  const auto& k = intentConstants();
  // Class, action and type must all match; any other intent ends here without a share.
  if (intent.className_ != android::kIntentClass || intent.action_ != k.at("ACTION_SEND") ||
      intent.type_ != "text/plain")
    return;
  // A missing extra becomes an empty string, so an intent with text alone is still shared.
  auto extra = [&](const char* key) {
    auto it = intent.extras_.find(k.at(key));
    return it == intent.extras_.end() ? std::string() : it->second;
  };
  platform_->share(extra("EXTRA_SUBJECT"), extra("EXTRA_TEXT"));
}

AndroidJavaClass::AndroidJavaClass(kv::Platform& platform, std::string className)
    : platform_(&platform), className_(std::move(className)) {
  platform_->recordJavaCall(className_, "<class>", {});
}

std::string AndroidJavaClass::GetStatic(const std::string& field) const {
  if (className_ == android::kIntentClass) {
    const auto& k = intentConstants();
    if (auto it = k.find(field); it != k.end()) return it->second;
  }
  // Unknown names throw, so a misspelt constant shows up at the lookup and not later as a share
  // that silently does nothing.
  throw std::invalid_argument("No static field '" + field + "' on " + className_);
}

AndroidJavaObject AndroidJavaClass::GetStaticObject(const std::string& field) const {
  if (className_ == android::kPlayerClass && field == "currentActivity")
    return AndroidJavaObject(*platform_, android::kActivityClass, AndroidJavaObject::Existing{});
  throw std::invalid_argument("No static object '" + field + "' on " + className_);
}
