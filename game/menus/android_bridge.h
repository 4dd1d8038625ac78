#pragma once
// The desktop's stand-in for the engine's bridge to the phone platform's Java
// side. Every call the game makes into it is recorded, in order, with the
// platform service; an activity that is asked to start a plain-text send
// intent hands its subject and text to the desktop's share (a copy for the
// player).
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv {
class Platform;
}

// A Java object on the platform side: its class, and for an intent the
// action, type and extras it has been given.
class AndroidJavaObject {
 public:
  // Creates a new object of the class with no constructor arguments.
  AndroidJavaObject(kv::Platform& platform, std::string className);

  // Calls a method with text arguments. "startActivity" on an activity takes
  // an intent; use the overload below for it.
  void Call(const std::string& method, const std::vector<std::string>& args);
  void Call(const std::string& method, const AndroidJavaObject& argument);

  const std::string& className() const { return className_; }
  // An intent's state, as the platform would read it.
  const std::string& action() const { return action_; }
  const std::string& type() const { return type_; }
  const std::map<std::string, std::string>& extras() const { return extras_; }

 private:
  friend class AndroidJavaClass;
  struct Existing {};
  AndroidJavaObject(kv::Platform& platform, std::string className, Existing);
  void deliver(const AndroidJavaObject& intent);

  kv::Platform* platform_;
  std::string className_;
  std::string action_, type_;
  std::map<std::string, std::string> extras_;
};

// A Java class, for its static fields.
class AndroidJavaClass {
 public:
  AndroidJavaClass(kv::Platform& platform, std::string className);

  // A static text constant ("ACTION_SEND", "EXTRA_SUBJECT", "EXTRA_TEXT" of
  // the intent class). Unknown names throw.
  std::string GetStatic(const std::string& field) const;
  // A static object field: "currentActivity" of the player class.
  AndroidJavaObject GetStaticObject(const std::string& field) const;

 private:
  kv::Platform* platform_;
  std::string className_;
};

namespace android {
inline constexpr const char* kIntentClass = "android.content.Intent";
inline constexpr const char* kActivityClass = "android.app.Activity";
// The engine's player class on the platform side, which holds the current activity.
inline constexpr const char* kPlayerClass = "kv.platform.GamePlayer";
}  // namespace android
