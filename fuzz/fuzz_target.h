#pragma once
// What a fuzz target file (fuzz/fuzz_NAME.cpp) defines: the libFuzzer entry
// point, and the inputs its corpus starts from, written with our own writers.
// The same file builds two ways (fuzz/CMakeLists.txt): a libFuzzer program for
// long runs, and a plain program that runs the seeds and a bounded set of
// mutations of them, which the test suite runs so the targets keep building.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz {

struct Seed {
  std::string name;   // file name in the corpus folder
  std::string bytes;
};

std::vector<Seed> seeds();

// Stops the process when a property the target checks does not hold; the
// fuzzer keeps the input that did it.
inline void require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
