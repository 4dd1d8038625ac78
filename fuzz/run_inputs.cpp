// The plain driver of a fuzz target, for builds without libFuzzer:
//   fuzz_NAME                    runs the seeds and a fixed set of mutations of each
//   fuzz_NAME FILE...            runs the given inputs (e.g. a fuzzer's crash-* file)
//   fuzz_NAME --write-seeds DIR  writes the seed corpus for the libFuzzer build
// An input that stops the process is first written to ./fuzz-failure, to run
// again by name.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>

#include "fuzz/fuzz_target.h"

namespace {

const std::string* current = nullptr;  // the input being run, for the signal handler

extern "C" void keepFailingInput(int signal) {
  if (current) {
    const int fd = ::open("fuzz-failure", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      [[maybe_unused]] ssize_t n = ::write(fd, current->data(), current->size());
      ::close(fd);
    }
    static const char kSaid[] = "the failing input is in ./fuzz-failure\n";
    [[maybe_unused]] ssize_t n = ::write(2, kSaid, sizeof kSaid - 1);
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void run(const std::string& bytes) {
  current = &bytes;
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  current = nullptr;
}

// Cuts at spread-out lengths, single bytes set to edge values, short runs
// removed or repeated: the cheap mutations that reach most of a reader's
// length and count checks. Seeded, so every run tries the same inputs.
std::size_t runMutations(const std::string& seed, std::mt19937& random) {
  std::size_t count = 0;
  auto tryOne = [&](const std::string& bytes) { run(bytes), ++count; };
  const std::size_t n = seed.size();
  for (std::size_t cut = 0; cut < n; cut += 1 + n / 64) tryOne(seed.substr(0, cut));
  if (n == 0) return count;
  std::uniform_int_distribution<std::size_t> at(0, n - 1);
  static constexpr unsigned char kValues[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};
  for (int i = 0; i < 300; ++i) {
    std::string m = seed;
    const std::size_t p = at(random);
    switch (i % 4) {
      case 0: m[p] = static_cast<char>(kValues[random() % std::size(kValues)]); break;
      case 1: m[p] = static_cast<char>(m[p] ^ (1u << (random() % 8))); break;
      case 2: m.erase(p, 1 + random() % 8); break;
      default: m.insert(p, m.substr(p, 1 + random() % 8)); break;
    }
    tryOne(m);
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  for (int s : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(s, keepFailingInput);
  if (argc == 3 && std::string(argv[1]) == "--write-seeds") {
    for (const fuzz::Seed& s : fuzz::seeds()) {
      std::ofstream out(std::string(argv[2]) + "/" + s.name, std::ios::binary);
      out << s.bytes;
      if (!out) {
        std::cerr << argv[0] << ": cannot write " << argv[2] << "/" << s.name << "\n";
        return 1;
      }
    }
    return 0;
  }
  if (argc > 1) {
    for (int i = 1; i < argc; ++i) {
      std::ifstream in(argv[i], std::ios::binary);
      if (!in) {
        std::cerr << argv[0] << ": cannot read " << argv[i] << "\n";
        return 1;
      }
      run(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    return 0;
  }
  std::mt19937 random(29);
  std::size_t inputs = 0;
  for (const fuzz::Seed& s : fuzz::seeds()) {
    run(s.bytes);
    inputs += 1 + runMutations(s.bytes, random);
  }
  std::cout << inputs << " inputs\n";
  return 0;
}
