#pragma once
// Runs a program as a confined child process and collects what it prints:
// the child gets its own process group, resource limits (CPU seconds, address
// space, open files, file size, no core file), no file descriptor of ours
// but /dev/null as input and a pipe each for its output and errors, a signal
// state of its own, the environment and the working folder it is given. It
// is killed, with its whole process group, once it runs past its wall-clock
// limit. Nothing passes through a shell.
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace collector {

struct ProcessLimits {
  double cpuSeconds = 60;            // RLIMIT_CPU (rounded up to whole seconds); 0: none
  double wallSeconds = 120;          // then SIGKILL to the process group
  std::size_t memoryBytes = 0;       // RLIMIT_AS; 0: none
  std::size_t fileBytes = 64u << 20;  // RLIMIT_FSIZE
  int openFiles = 256;               // RLIMIT_NOFILE
  std::size_t outputBytes = 64u << 10;  // standard output kept at most (the rest is read and dropped)
};

struct ProcessRun {
  enum class End {
    NotStarted,  // it could not be started: startError says why
    Exited,      // exitCode
    Signalled,   // signal: killed by a signal it did not take from us (a crash, SIGXCPU at the CPU limit)
    TimedOut,    // killed after its wall-clock limit
  };
  End end = End::NotStarted;
  int exitCode = -1;
  int signal = 0;
  std::string output;     // standard output (up to outputBytes)
  std::string errorTail;  // the last few KiB of standard error
  std::string startError;
};

// `started` is called with the child's process id (= its process group) once
// it runs, `ending` just before it is reaped: between the two a
// kill(-pid, ...) reaches only this child's group.
struct ProcessWatch {
  std::function<void(pid_t)> started, ending;
};

// argv[0] is the program's path. Blocks until the child has ended.
ProcessRun runLimited(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                      const std::string& workingDir, const ProcessLimits& limits, const ProcessWatch& watch = {});

}  // namespace collector
