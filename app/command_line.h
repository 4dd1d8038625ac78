#pragma once
// What both programs' command lines share: errors the usual way (one line on
// standard error, exit status 2; --help and --version print and exit 0) and
// range checks whose messages say what is expected.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

namespace cli {

inline constexpr int kUsageError = 2;

// The exit status for a failed parse, after printing what is needed.
inline int finishParse(const CLI::App& app, const CLI::ParseError& e, const char* program) {
  if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(e);  // --help, --version
  std::string what = e.what();
  if (const auto nl = what.find('\n'); nl != std::string::npos) what.resize(nl);
  std::fprintf(stderr, "%s: %s (see %s --help)\n", program, what.c_str(), program);
  return kUsageError;
}

// A number above zero (and finite); `whole` for counts.
inline CLI::Validator aboveZero(bool whole) {
  return CLI::Validator(
      [whole](std::string& text) -> std::string {
        double v = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        const bool number = ec == std::errc() && end == text.data() + text.size() && std::isfinite(v);
        if (!number || v <= 0 || (whole && v != std::floor(v)))
          return "'" + text + "' is not " + (whole ? "a whole number" : "a number") + " above 0";
        return {};
      },
      whole ? "N>0" : "S>0");
}

}  // namespace cli
