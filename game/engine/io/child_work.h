#pragma once
// Work that may crash or hang, done apart from the game: the platform runs it where its failure
// costs only itself (on the desktop a forked child process) and hands back what it wrote, with a
// limit on the size and on the time it takes.
//
// The work must not log, lock, touch GL or SDL, or print: on the desktop only the forking
// thread lives on in the child, and locks other threads held at that moment stay held there.
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>

namespace engine {

// The result did not come whole: the work crashed, failed, ran out of time or said too much.
struct ChildFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Where the work writes its result.
class ChildWriter {
 public:
  virtual ~ChildWriter() = default;
  virtual void Write(const void* bytes, size_t size) = 0;
  template <class T>
  void Put(const T& value) {
    Write(&value, sizeof value);
  }
  virtual void Flush() = 0;
  // The whole result is written: the reader need not wait for what the work still does.
  virtual void Close() = 0;
  virtual bool ok() const = 0;  // false once the reader has gone
};

// What the work wrote, read back.
class ChildResult {
 public:
  virtual ~ChildResult() = default;  // work still running is stopped
  // Exactly `size` bytes of what the work wrote; ChildFailure when they do not come.
  virtual void Read(void* out, size_t size) = 0;
  template <class T>
  T Get() {
    T value;
    Read(&value, sizeof value);
    return value;
  }
  // Bytes the work may still send.
  virtual size_t left() const = 0;
  // After the last read: the work must have nothing more to say and have ended well.
  virtual void Finish() = 0;
};

using ChildWork = std::function<void(ChildWriter&)>;

// Starts `work` apart, given `seconds` to send a result of at most `maxBytes` and `memoryBytes`
// more memory than it starts with (0: no limit). Throws ChildFailure when it cannot be started.
std::unique_ptr<ChildResult> StartChildWork(const ChildWork& work, double seconds, size_t maxBytes,
                                            size_t memoryBytes = 0);

// The platform's way of running work apart, given when the program starts.
using ChildWorkStarter = std::unique_ptr<ChildResult> (*)(const ChildWork& work, double seconds, size_t maxBytes,
                                                          size_t memoryBytes);
void SetChildWorkStarter(ChildWorkStarter starter);

}  // namespace engine
