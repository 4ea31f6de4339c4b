// libFuzzer's entry into one of the targets of tests/fuzz, chosen when the program is built.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_targets.h"
#include "game.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  game::RegisterTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::TargetFn run = fuzz::Find(TILTWAY_FUZZ_TARGET);
  run(data, size);
  return 0;
}
