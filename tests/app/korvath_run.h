#pragma once
// Runs the built korvath program (beside this test binary) as a player would,
// with its output and exit status captured.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

#include "tests/support/test_world.h"

namespace app_test {

namespace fs = std::filesystem;

inline std::string contents(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline fs::path binaryBeside(const std::string& name) {
  return fs::read_symlink("/proc/self/exe").parent_path() / name;
}

struct ProgramRun {
  int status = -1;  // exit status; 124 when the time limit ended it, -1 for a signal
  std::string out, err;
};

// `env` is put before the program (e.g. "env -i HOME=/x"); the run is ended
// after `limitSeconds` so a hang fails the test instead of the suite.
inline ProgramRun runProgram(const std::string& program, const std::string& args, const std::string& env = "",
                             int limitSeconds = 60, const std::string& input = "/dev/null") {
  kv::test::TempDir io;
  const std::string cmd = env + " timeout " + std::to_string(limitSeconds) + " '" + program + "' " + args +
                          " < '" + input + "' > '" + io.file("out") + "' 2> '" + io.file("err") + "'";
  const int raw = std::system(cmd.c_str());
  ProgramRun r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = contents(io.file("out"));
  r.err = contents(io.file("err"));
  return r;
}

// korvath-profile with `input` (a file) on its standard input.
inline ProgramRun runProfileTool(const std::string& args, const std::string& input = "/dev/null") {
  return runProgram(binaryBeside("korvath-profile").string(), args, "", 60, input);
}

inline ProgramRun runKorvath(const std::string& args, const std::string& env = "", int limitSeconds = 60) {
  return runProgram(binaryBeside("korvath").string(), args, env, limitSeconds);
}

// A copy of the shipped designer data to spoil.
inline void copyContent(const std::string& to) {
  fs::copy(KORVATH_CONTENT_DIR, to, fs::copy_options::recursive);
}

}  // namespace app_test
