/*
 * Turns a checked batch into lines of text appended to the caller's string. appendRows drives the
 * rest: names and parameters go through appendText, times through appendNumber, and the day
 * through utcDay. The day comes from the event's own wall time, while the received column comes
 * from the time the caller passes in.
 */
#include "collector/rows.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace collector {
namespace {

// Checked text holds no control characters: only the quote and the
// backslash need escaping.
void appendText(std::string_view text, std::string& out) {
  out += '"';
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

void appendNumber(double v, std::string& out) {
  // Seventeen significant digits let a double be read back exactly. The longest such text, as in
  // -1.2345678901234567e-308, has 24 characters and fits.
  char text[32];
  const int n = std::snprintf(text, sizeof text, "%.17g", v);
  out.append(text, static_cast<std::size_t>(n));
}

std::tm utc(std::int64_t unixTime) {
  const std::time_t t = static_cast<std::time_t>(unixTime);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return tm;
}

}  // namespace

std::string utcDay(double unixTime) {
  // Rounds down, not toward zero: -0.5 becomes -1 and so 1969-12-31, where a bare cast would give
  // 0 and 1970-01-01.
  const std::tm tm = utc(static_cast<std::int64_t>(std::floor(unixTime)));
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return text;
}

std::string utcDateTime(std::int64_t unixTime) {
  const std::tm tm = utc(unixTime);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

void appendRows(const Batch& batch, std::int64_t received, std::string& out) {
  const std::string receivedText = utcDateTime(received);
  for (const Event& e : batch.events) {
    out += "{\"queue\":";
    appendText(batch.queue, out);
    out += ",\"seq\":";
    out += std::to_string(e.seq);
    out += ",\"t\":";
    appendNumber(e.t, out);
    out += ",\"wall\":";
    appendNumber(e.wall, out);
    out += ",\"event\":";
    appendText(e.name, out);
    // Keys and values are two arrays matched by index, so both loops must keep the order of
    // e.params.
    out += ",\"param_keys\":[";
    for (std::size_t i = 0; i < e.params.size(); ++i) {
      if (i) out += ',';
      appendText(e.params[i].first, out);
    }
    out += "],\"param_values\":[";
    for (std::size_t i = 0; i < e.params.size(); ++i) {
      if (i) out += ',';
      appendText(e.params[i].second, out);
    }
    out += "],\"day\":\"";
    out += utcDay(e.wall);
    out += "\",\"received\":\"";
    out += receivedText;
    out += "\"}\n";
  }
}

}  // namespace collector
