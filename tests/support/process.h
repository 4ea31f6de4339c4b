#pragma once
// Running the runner program from tests, with its output captured.
#include <string>
#include <vector>

namespace testing_support {

struct ProcessResult {
  int status = -1;  // exit status, or -1 when it did not exit normally
  long peakMemoryKb = 0;  // the child's maximum resident set
  std::string out, err;
};

// How long one run may take before it counts as hung; the sanitizers slow a run several times.
#ifdef TILTWAY_SANITIZED
constexpr int kRunLimitSeconds = 400;
#else
constexpr int kRunLimitSeconds = 90;
#endif

// Runs `program` with `args` (no shell), waits, and returns its exit status and output. A run
// still going after `limitSeconds` is killed and fails the test, saying so, with status -1.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         int limitSeconds = kRunLimitSeconds);
std::string ReadFile(const std::string& path);
// A fresh empty folder under the system's temporary folder, removed by the caller.
std::string MakeTempDir(const std::string& prefix);
// True once this process has no child left, running or ended and not reaped (a zombie), looked
// at for up to `seconds`.
bool NoChildrenLeft(double seconds);

}  // namespace testing_support
