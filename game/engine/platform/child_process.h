#pragma once
// Work that may crash or hang, done in a child process: a forked copy of this one runs it and
// writes its result into a pipe, and this process reads that result back with a limit on its
// size and on the time it takes. A child that dies, fails or overruns costs only itself.
//
// After the fork only the forking thread lives on in the child, and locks other threads held at
// that moment stay held there: the work must not log, lock, touch GL or SDL, or print. The
// child ends with _exit, so no atexit handler runs and no stdio buffer copied from this process
// is flushed a second time.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/child_work.h"

namespace engine {

// The child's end of the pipe, buffered.
class PipeWriter final : public ChildWriter {
 public:
  explicit PipeWriter(int fd) : fd_(fd) {}
  void Write(const void* bytes, size_t size) override;
  void Flush() override;
  // The pipe ends here, so the reader need not wait for what the child still does (freeing its
  // memory, exiting).
  void Close() override;
  bool ok() const override { return ok_; }

 private:
  void WriteAll(const uint8_t* bytes, size_t size);
  int fd_;
  bool ok_ = true;
  std::vector<uint8_t> buffer_;
};

class ChildProcess final : public ChildResult {
 public:
  // Forks; the child runs `work` and exits 0 when it returns, 1 when it throws. It is given
  // `seconds` to send its result of at most `maxBytes`, and may use `memoryBytes` more memory
  // than this process has when it is made (0: no limit): memory in use, not address space
  // reserved, looked at while this process waits for the result, and the child is killed past
  // it. Throws ChildFailure when no child can be made.
  ChildProcess(const ChildWork& work, double seconds, size_t maxBytes, size_t memoryBytes = 0);
  ~ChildProcess() override;  // a child still running is killed and reaped
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  void Read(void* out, size_t size) override;
  size_t left() const override { return maxBytes_ - taken_; }
  // The child must have nothing more to say and exit 0.
  void Finish() override;

 private:
  void Wait();                             // until the pipe has something, or the deadline
  void CheckMemory();                      // kills the child past its memory cap
  size_t Fill(uint8_t* out, size_t size);  // from the pipe; 0 at its end
  std::string Reap();                      // the child's end: empty when it exited 0
  int fd_ = -1;
  pid_t pid_ = -1;
  double deadline_;  // on the monotonic clock, in seconds
  double seconds_;
  size_t maxBytes_, taken_ = 0;
  size_t memoryCap_ = 0, memoryLimit_ = 0;  // the child's resident bytes at most; what it may add
  double lastMemoryLook_ = 0;
  std::vector<uint8_t> buffer_;
  size_t at_ = 0, end_ = 0;
};

}  // namespace engine
