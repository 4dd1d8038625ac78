#include "engine/services/platform.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

#include "engine/core/log.h"

extern char** environ;

namespace kv {
namespace {

bool startsWithNoCase(const std::string& s, const char* prefix) {
  std::size_t n = std::strlen(prefix);
  if (s.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// Control characters are escaped so a hostile link cannot forge log lines.
std::string printable(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7f) {
      static const char* hex = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

bool isOpenableLink(const std::string& url) {
  bool scheme = (startsWithNoCase(url, "http://") && url.size() > 7) ||
                (startsWithNoCase(url, "https://") && url.size() > 8) ||
                (startsWithNoCase(url, "mailto:") && url.size() > 7);
  if (!scheme) return false;
  return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

Platform::Platform(Log& log, bool headless) : log_(log), headless_(headless) {}

Platform::~Platform() { reapChildren(); }

bool Platform::openURL(const std::string& url) {
  if (!isOpenableLink(url)) {
    log_.warning("Link refused (only http, https and mailto links are opened): " + printable(url));
    return false;
  }
  openedLinks_.push_back(url);
  log_.info("Open link: " + url);
  if (headless_) return true;
  return spawnOpener(url);
}

bool Platform::spawnOpener(const std::string& url) {
  reapChildren();
  std::string program = opener_;
  std::string link = url;
  char* argv[] = {program.data(), link.data(), nullptr};
  pid_t pid = 0;
  // The opener gets standard input, output and error and nothing else of
  // ours: our own files are opened close-on-exec, and this also covers any a
  // library opened without it.
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  int rc = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    log_.error("Cannot start " + program + " to open a link: " + std::strerror(rc));
    return false;
  }
  children_.push_back(pid);
  return true;
}

// Collects openers that have finished, so none lingers as a zombie. One still
// running when the platform goes away is left to the system.
void Platform::reapChildren() {
  std::erase_if(children_, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

void Platform::quit() {
  if (!quitRequested_.exchange(true)) log_.info("Quit requested");
}

void Platform::share(const std::string& subject, const std::string& text) {
  shares_.push_back({subject, text});
  log_.info("Share \"" + printable(subject) + "\": " + printable(text));
  if (clipboardHook) clipboardHook(text);
}

void Platform::recordJavaCall(std::string cls, std::string method, std::vector<std::string> args) {
  javaCalls_.push_back({std::move(cls), std::move(method), std::move(args)});
}

}  // namespace kv
