// Command-line faults: one line on standard error and exit status 2, for
// both programs; --version and --help exit 0.
#include <gtest/gtest.h>

#include "tests/app/korvath_run.h"

namespace app_test {
namespace {

TEST(CommandLine, FaultsAreOneLineAndExit2) {
  const std::pair<const char*, const char*> cases[] = {
      {"korvath", "--seconds -5"},      {"korvath", "--seconds 1e999"}, {"korvath", "--vehicle 0"},
      {"korvath", "--vehicle 2.5"},     {"korvath", "--no-such-option"}, {"korvath", "--log-level loud"},
      {"korvath", "--window 10x10"},    {"korvath", "--seed"},           {"korvath", "--unlock"},
      {"korvath", "--verify a.kvr --play career:1"},
      {"korvath-profile", ""},          {"korvath-profile", "show"},     {"korvath-profile", "frobnicate x"},
  };
  for (const auto& [program, args] : cases) {
    SCOPED_TRACE(std::string(program) + " " + args);
    const ProgramRun r = runProgram(binaryBeside(program).string(), args + std::string(" --headless"));
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.err.rfind(std::string(program) + ": ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_LT(r.err.size(), 200u) << r.err;  // no 300-digit range limits
  }
}

TEST(CommandLine, VersionAndHelp) {
  for (const char* program : {"korvath", "korvath-profile"}) {
    const ProgramRun version = runProgram(binaryBeside(program).string(), "--version");
    EXPECT_EQ(version.status, 0);
    // The whole output is compared, so an extra line would fail, while the help text is searched
    // for one option.
    EXPECT_EQ(version.out, std::string(program) + " " + KORVATH_VERSION + "\n");
    const ProgramRun help = runProgram(binaryBeside(program).string(), "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--version"), std::string::npos);
  }
}

}  // namespace
}  // namespace app_test
