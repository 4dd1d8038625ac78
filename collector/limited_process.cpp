/*
 * Forks one child, makes it the given program and drains its output until it ends or the deadline
 * passes. The child reports a failed setup or exec as an errno over a third pipe, which a
 * successful exec closes. The parent then polls the two output pipes, waits for the exit without
 * reaping, kills what is left of the process group and reaps last. That order matters, since the
 * process id names the group only until the reap.
 */
#include "collector/limited_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace collector {

namespace {

constexpr std::size_t kErrorTailBytes = 4096;

// Has no destructor, so each return path must call close(); the -1 marks let close() run on a pipe
// that was never opened or is half closed.
struct Pipe {
  int read = -1, write = -1;
  bool open() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    read = fds[0], write = fds[1];
    return true;
  }
  void close() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
    read = write = -1;
  }
};

void setLimit(int resource, rlim_t value) {
  const rlimit r{value, value};
  ::setrlimit(resource, &r);
}

// In the child, between fork and exec: async-signal-safe calls only.
[[noreturn]] void becomeChild(const char* program, char* const* argv, char* const* envp, const char* dir, int devNull,
                              int out, int err, int failure, const ProcessLimits& limits) {
  ::setpgid(0, 0);
  // Exec keeps the signal mask and the ignored signals, so both are reset here or the program
  // would inherit the parent's.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction dflt {};
  dflt.sa_handler = SIG_DFL;
  for (int s = 1; s < NSIG; ++s)
    if (s != SIGKILL && s != SIGSTOP) ::sigaction(s, &dflt, nullptr);
  if (::dup2(devNull, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) {
    const int e = errno;
    [[maybe_unused]] ssize_t n = ::write(failure, &e, sizeof e);
    ::_exit(127);
  }
  // Everything but 0-2 and the pipe that reports a failed exec (closed by it).
  if (failure > 3) ::close_range(3, static_cast<unsigned>(failure) - 1, 0);
  ::close_range(static_cast<unsigned>(failure) + 1, ~0U, 0);
  if (::chdir(dir) != 0) {
    const int e = errno;
    [[maybe_unused]] ssize_t n = ::write(failure, &e, sizeof e);
    ::_exit(127);
  }
  if (limits.cpuSeconds > 0) {
    // SIGXCPU at the soft limit; the hard limit, a second on, is SIGKILL.
    const rlim_t cpu = static_cast<rlim_t>(std::ceil(limits.cpuSeconds));
    // A limit of 1.2 s is rounded up to 2: SIGXCPU after 2 s of CPU time, SIGKILL after 3.
    const rlimit r{cpu, cpu + 1};
    ::setrlimit(RLIMIT_CPU, &r);
  }
  if (limits.memoryBytes > 0) setLimit(RLIMIT_AS, limits.memoryBytes);
  setLimit(RLIMIT_FSIZE, limits.fileBytes);
  setLimit(RLIMIT_NOFILE, static_cast<rlim_t>(limits.openFiles));
  setLimit(RLIMIT_CORE, 0);
  ::execve(program, argv, envp);
  const int e = errno;
  [[maybe_unused]] ssize_t n = ::write(failure, &e, sizeof e);
  ::_exit(127);
}

// The pointers lead into the strings' own buffers, so the vector must outlive the result and stay
// unchanged; the closing null marks the end for execve.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

}  // namespace

ProcessRun runLimited(const std::vector<std::string>& argvIn, const std::vector<std::string>& environment,
                      const std::string& workingDir, const ProcessLimits& limits, const ProcessWatch& watch) {
  ProcessRun run;
  if (argvIn.empty()) {
    run.startError = "no program";
    return run;
  }
  // Everything the child needs is made before the fork.
  std::vector<std::string> args = argvIn, env = environment;
  const std::vector<char*> argv = pointers(args), envp = pointers(env);
  Pipe out, err, failure;
  const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (devNull < 0 || !out.open() || !err.open() || !failure.open()) {
    run.startError = std::string("cannot make its pipes: ") + std::strerror(errno);
    if (devNull >= 0) ::close(devNull);
    out.close(), err.close(), failure.close();
    return run;
  }
  const auto begun = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0)
    becomeChild(args[0].c_str(), argv.data(), envp.data(), workingDir.c_str(), devNull, out.write, err.write,
                failure.write, limits);
  ::close(devNull);
  ::close(out.write), ::close(err.write), ::close(failure.write);
  // The parent must give up its write ends, or the reads below would never see end of file; -1
  // keeps close() from closing a number that has been reused.
  out.write = err.write = failure.write = -1;
  if (pid < 0) {
    run.startError = std::string("cannot start it: ") + std::strerror(errno);
    out.close(), err.close(), failure.close();
    return run;
  }
  ::setpgid(pid, pid);  // as the child does: either one comes first
  // Runs before the exec result is known, so `started` and `ending` are both called even for a
  // program that fails to exec.
  if (watch.started) watch.started(pid);

  // The exec failed when the child wrote its errno; it succeeded when the
  // pipe closed on exec with nothing written.
  int childErrno = 0;
  ssize_t got;
  do got = ::read(failure.read, &childErrno, sizeof childErrno);
  while (got < 0 && errno == EINTR);
  failure.close();

  const auto deadline = begun + std::chrono::duration<double>(limits.wallSeconds);
  bool timedOut = false;
  pollfd fds[2] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
  int open = 2;
  char buf[16384];
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    // `left` is cut to whole milliseconds, hence the + 1: with 250 ms left poll waits at most 251.
    // The cap of 1000 makes the loop look at the deadline at least once a second.
    const int ready = ::poll(fds, 2, static_cast<int>(std::min<long long>(left.count() + 1, 1000)));
    if (ready < 0 && errno != EINTR) break;
    for (int i = 0; i < 2 && ready > 0; ++i) {
      // A hang-up can come with data still in the pipe, so reading goes on until read returns 0;
      // only then is the fd set to -1, which poll skips.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        fds[i].fd = -1;
        --open;
        continue;
      }
      if (i == 0) {
        // With a limit of 65536 and 60000 bytes kept, a read of 16384 adds 5536. The rest must
        // still be read, or the child would block on a full pipe.
        const std::size_t room = limits.outputBytes - std::min(limits.outputBytes, run.output.size());
        run.output.append(buf, std::min(room, static_cast<std::size_t>(n)));
      } else {
        run.errorTail.append(buf, static_cast<std::size_t>(n));
        if (run.errorTail.size() > 2 * kErrorTailBytes) run.errorTail.erase(0, run.errorTail.size() - kErrorTailBytes);
      }
    }
  }
  out.close(), err.close();
  if (run.errorTail.size() > kErrorTailBytes) run.errorTail.erase(0, run.errorTail.size() - kErrorTailBytes);

  // Both pipes closed: the child is ending. It gets until the deadline to be
  // gone, as a child that closed them and went on would. It is waited for
  // without being reaped, so that until `ending` its id still names its group.
  for (;;) {
    if (timedOut) ::kill(-pid, SIGKILL);
    siginfo_t info{};
    // Before the deadline the call does not block, and si_pid stays 0 while the child runs; after
    // the kill it may block, as the end is near.
    const int r = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | (timedOut ? 0 : WNOHANG));
    if (r == 0 && info.si_pid == pid) break;
    if (r < 0 && errno != EINTR) break;
    if (!timedOut && std::chrono::steady_clock::now() >= deadline) timedOut = true;
    if (!timedOut) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (watch.ending) watch.ending(pid);
  ::kill(-pid, SIGKILL);  // what is left of its group, if anything
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }

  // A failed exec is tested first, as the child then also exits with 127 and would pass for a
  // program that ran.
  if (childErrno != 0 && got == static_cast<ssize_t>(sizeof childErrno)) {
    run.end = ProcessRun::End::NotStarted;
    run.startError = std::strerror(childErrno);
  } else if (timedOut) {
    run.end = ProcessRun::End::TimedOut;
  } else if (WIFEXITED(status)) {
    run.end = ProcessRun::End::Exited;
    run.exitCode = WEXITSTATUS(status);
  } else {
    run.end = ProcessRun::End::Signalled;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  return run;
}

}  // namespace collector
