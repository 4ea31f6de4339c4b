#pragma once
// The readers of outside files, each as one function of raw bytes: the fuzzers call them with
// generated input, and the replay test with the inputs kept in tests/fuzz/regressions. A target
// returns normally for input it refuses with the reader's own error; anything else (a crash, a
// stray exception, a failed round trip) is a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace fuzz {

using TargetFn = void (*)(const uint8_t* data, size_t size);

struct Target {
  std::string_view name;  // also the folder of its seeds and regression inputs
  TargetFn run;
};

const std::vector<Target>& Targets();
TargetFn Find(std::string_view name);

}  // namespace fuzz
