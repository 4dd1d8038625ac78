#pragma once
// The bridge to the platform: opening links, quitting, sharing a text, the
// installed-package list and a recorder for calls into the phone platform's
// Java side (the desktop has none; game code records what it would call).
// Main thread only, except quitRequested().
#include <atomic>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kv {

class Log;

struct ShareRecord {
  std::string subject;
  std::string text;
};

struct JavaCallRecord {
  std::string cls;
  std::string method;
  std::vector<std::string> args;
};

// True for http, https and mailto links without control characters or spaces.
bool isOpenableLink(const std::string& url);

class Platform {
 public:
  static constexpr const char* kDefaultOpener = "xdg-open";

  // Headless: links are recorded but no program is started.
  Platform(Log& log, bool headless);
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // Hands an http, https or mailto link to the desktop opener, started
  // directly with the link as its only argument (never through a shell).
  // Anything else is logged and refused. Returns whether it was accepted.
  bool openURL(const std::string& url);
  const std::vector<std::string>& openedLinks() const { return openedLinks_; }
  // The program that opens links, looked up in PATH.
  void setOpener(std::string program) { opener_ = std::move(program); }

  void quit();
  bool quitRequested() const { return quitRequested_.load(); }

  // Records the share and copies the text through clipboardHook when set.
  void share(const std::string& subject, const std::string& text);
  const std::vector<ShareRecord>& shares() const { return shares_; }
  // Set by the window frontend to put the shared text on the clipboard.
  std::function<void(const std::string&)> clipboardHook;

  void recordJavaCall(std::string cls, std::string method, std::vector<std::string> args);
  const std::vector<JavaCallRecord>& javaCalls() const { return javaCalls_; }

  const std::vector<std::string>& installedPackages() const { return installedPackages_; }
  void setInstalledPackages(std::vector<std::string> packages) { installedPackages_ = std::move(packages); }

 private:
  bool spawnOpener(const std::string& url);
  void reapChildren();

  Log& log_;
  bool headless_;
  std::string opener_ = kDefaultOpener;
  std::atomic<bool> quitRequested_{false};
  std::vector<std::string> openedLinks_;
  std::vector<ShareRecord> shares_;
  std::vector<JavaCallRecord> javaCalls_;
  std::vector<std::string> installedPackages_;
  std::vector<pid_t> children_;  // openers not yet reaped
};

}  // namespace kv
