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

// Runs `program` with `args` (no shell), waits, and returns its exit status and output.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args);
std::string ReadFile(const std::string& path);
// A fresh empty folder under the system's temporary folder, removed by the caller.
std::string MakeTempDir(const std::string& prefix);
// True once this process has no child left, running or ended and not reaped (a zombie), looked
// at for up to `seconds`.
bool NoChildrenLeft(double seconds);

}  // namespace testing_support
