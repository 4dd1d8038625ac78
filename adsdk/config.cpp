/*
 * Turns text settings into a checked SdkConfig. splitOverrides cuts a list into key and value
 * pairs, set looks the key up in a table of setter functions and applies it to a copy, and
 * validate then checks the rules that span several fields. Failures come back as false with a
 * message in error; nothing here throws on bad input by design of the parsers, which report
 * through return values. Callers should run validate after the last set, since set does not call
 * it.
 */
#include "adsdk/config.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

namespace adsdk {

const char* toString(Format f) {
  switch (f) {
    case Format::Banner: return "Banner";
    case Format::Interstitial: return "Interstitial";
    case Format::Rewarded: return "Rewarded";
    case Format::AppOpen: return "App open";
    case Format::LandingPage: return "Advertiser page";
  }
  return "Ad";
}

const char* toString(Viewer v) {
  switch (v) {
    case Viewer::Watch: return "watch";
    case Viewer::Close: return "close";
    case Viewer::Never: return "never";
    case Viewer::Fail: return "fail";
    case Viewer::Random: return "random";
    case Viewer::Player: return "player";
  }
  return "watch";
}

std::optional<Viewer> parseViewer(const std::string& text) {
  // Matching against toString keeps the spellings in one place. The match is exact, so "Watch" is
  // rejected, and a new Viewer value must be added to this list as well as to toString.
  for (Viewer v : {Viewer::Watch, Viewer::Close, Viewer::Never, Viewer::Fail, Viewer::Random, Viewer::Player})
    if (text == toString(v)) return v;
  return std::nullopt;
}

namespace {

bool parseNumber(const std::string& text, double& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  // The whole text must be consumed, so "0.5x" fails, as does empty text. from_chars accepts "inf"
  // and "nan", hence the isfinite test; a NaN would also slip through the range comparisons in
  // number.
  return ec == std::errc() && p == end && std::isfinite(out);
}

using Setter = std::function<bool(SdkConfig&, const std::string&, std::string&)>;

// Builds a setter bound to one field through a member pointer, with both bounds allowed: for fill,
// "1" is accepted and "1.1" is refused.
Setter number(double SdkConfig::*field, double lo, double hi) {
  return [field, lo, hi](SdkConfig& c, const std::string& v, std::string& error) {
    double d = 0;
    if (!parseNumber(v, d) || d < lo || d > hi) {
      error = "expected a number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", got \"" + v + "\"";
      return false;
    }
    c.*field = d;
    return true;
  };
}

bool parseAdapters(const std::string& v, std::vector<std::pair<std::string, AdapterState>>& out, std::string& error) {
  out.clear();
  std::size_t start = 0;
  // The <= lets an empty last item be seen and refused: for "A:1|" start becomes 4, equal to the
  // size, and the empty item has no colon. Empty text fails the same way.
  while (start <= v.size()) {
    std::size_t bar = v.find('|', start);
    std::string item = v.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    // The last colon separates the state, so a name may contain colons: "Net:EU:1" gives the name
    // "Net:EU" and the state Ready.
    std::size_t colon = item.rfind(':');
    if (colon == std::string::npos || colon == 0 || (item.substr(colon + 1) != "0" && item.substr(colon + 1) != "1")) {
      error = "expected adapters as Name:1|Name:0, got \"" + v + "\"";
      return false;
    }
    out.emplace_back(item.substr(0, colon), item.substr(colon + 1) == "1" ? AdapterState::Ready : AdapterState::NotReady);
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return true;
}

const std::map<std::string, Setter>& setters() {
  static const std::map<std::string, Setter> table = {
      {"fill", number(&SdkConfig::fill, 0, 1)},
      {"latencyMin", number(&SdkConfig::latencyMin, 0, 600)},
      {"latencyMax", number(&SdkConfig::latencyMax, 0, 600)},
      {"expiry", number(&SdkConfig::expiry, 0, 1e7)},
      {"noFill", number(&SdkConfig::noFill, 0, 1e6)},
      {"networkError", number(&SdkConfig::networkError, 0, 1e6)},
      {"timeout", number(&SdkConfig::timeout, 0, 1e6)},
      {"timeoutAfter", number(&SdkConfig::timeoutAfter, 0, 600)},
      {"startupLatency", number(&SdkConfig::startupLatency, 0, 600)},
      {"rewardAmount", number(&SdkConfig::rewardAmount, 0, 1e9)},
      {"countdown", number(&SdkConfig::countdown, 0, 600)},
      {"closeAfter", number(&SdkConfig::closeAfter, 0, 600)},
      {"lateReward", number(&SdkConfig::lateReward, 0, 1)},
      {"lateRewardDelay", number(&SdkConfig::lateRewardDelay, 0, 60)},
      {"adapters", [](SdkConfig& c, const std::string& v, std::string& e) { return parseAdapters(v, c.adapters, e); }},
      {"rewardType", [](SdkConfig& c, const std::string& v, std::string&) { c.rewardType = v; return true; }},
      {"viewer",
       [](SdkConfig& c, const std::string& v, std::string& e) {
         auto parsed = parseViewer(v);
         if (!parsed) e = "expected watch, close, never, fail, random or player, got \"" + v + "\"";
         else c.viewer = *parsed;
         return parsed.has_value();
       }},
      {"seed",
       [](SdkConfig& c, const std::string& v, std::string& e) {
         unsigned long long s = 0;
         auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), s);
         // For an unsigned target from_chars takes no minus sign, and it reports a value too large
         // for the type through ec, so both are refused rather than wrapped.
         if (ec != std::errc() || p != v.data() + v.size()) {
           e = "expected a whole number, got \"" + v + "\"";
           return false;
         }
         c.seed = s;
         return true;
       }},
      {"clock",
       [](SdkConfig& c, const std::string& v, std::string& e) {
         if (v == "engine") c.clock = ClockSource::Engine;
         else if (v == "real") c.clock = ClockSource::Real;
         else {
           e = "expected engine or real, got \"" + v + "\"";
           return false;
         }
         return true;
       }},
  };
  return table;
}

}  // namespace

bool SdkConfig::knows(const std::string& key) { return setters().count(key) > 0; }

bool SdkConfig::set(const std::string& key, const std::string& value, std::string& error) {
  auto it = setters().find(key);
  if (it == setters().end()) {
    error = "unknown key \"" + key + "\"";
    return false;
  }
  // Work on a copy, because a setter may change its field before it fails: parseAdapters on
  // "A:1|B" has already cleared the list and added A when it rejects B.
  SdkConfig next = *this;
  if (!it->second(next, value, error)) {
    error = key + ": " + error;
    return false;
  }
  *this = next;
  return true;
}

bool SdkConfig::validate(std::string& error) const {
  // Checked here rather than in set so that keys can come in any order: going from 0.5 and 2 to 3
  // and 5 may pass through a minimum of 3 above a maximum of 2.
  if (latencyMin > latencyMax) {
    error = "latencyMin is above latencyMax";
    return false;
  }
  if (adapters.empty()) {
    error = "adapters: at least one adapter is needed";
    return false;
  }
  return true;
}

bool splitOverrides(const std::string& text, std::vector<std::pair<std::string, std::string>>& out,
                    std::string& error) {
  std::size_t start = 0;
  // Empty items are skipped, so "fill=1,,seed=2," yields two pairs. Pairs are appended to out
  // without clearing it, and those found before a bad item remain there on failure.
  while (start < text.size()) {
    std::size_t comma = text.find(',', start);
    std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!item.empty()) {
      // The first '=' splits the item, so a value may contain more of them or be empty; it cannot
      // contain a comma, which ends the item.
      std::size_t eq = item.find('=');
      if (eq == std::string::npos || eq == 0) {
        error = "expected key=value, got \"" + item + "\"";
        return false;
      }
      out.emplace_back(item.substr(0, eq), item.substr(eq + 1));
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

}  // namespace adsdk
