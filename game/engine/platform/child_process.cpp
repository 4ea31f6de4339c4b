#include "engine/platform/child_process.h"

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <system_error>
#include <thread>

#include "engine/core/registration.h"

// In a sanitized build the runtime calls back into whatever registered with it (the fuzzer
// writes the input it is running as a crash) when the child dies of a report; the child's
// death is no fault of this process, so the child drops that callback. Absent otherwise.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace engine {

namespace {

constexpr size_t kChunk = 64 * 1024;

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", s);
  return text;
}

// The memory a process has in use (its resident set), in bytes, from /proc: "self" or a pid.
// 0 when it cannot be read.
size_t ResidentBytes(const char* process) {
  char path[64], text[128];
  std::snprintf(path, sizeof path, "/proc/%s/statm", process);
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return 0;
  text[n] = 0;
  unsigned long long size = 0, resident = 0;
  if (std::sscanf(text, "%llu %llu", &size, &resident) != 2) return 0;
  return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// How often the memory of a child with a cap is looked at while it works.
constexpr double kMemoryLookSeconds = 0.01;

[[noreturn]] void ChildMain(int fd, const std::function<void(ChildWriter&)>& work) {
  // Quiet: the pipe is the child's only say. A crash report would be more lines on the game's
  // own stream for a file already refused in one.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, nullptr);
  int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
  }
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(nullptr);
  // A crash ends the child at once, by its signal, and leaves no core file: no handler this
  // process installed (a sanitizer's report, its symbols looked up) runs for it.
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &plain, nullptr);
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  // Its memory is watched from the other end (ChildProcess::Wait): an allocation never fails
  // here for address space reserved and not used. Should memory run out all the same, the child
  // is the first to go.
  if (const int adj = open("/proc/self/oom_score_adj", O_WRONLY | O_CLOEXEC); adj >= 0) {
    [[maybe_unused]] ssize_t n = ::write(adj, "1000", 4);
    close(adj);
  }
  // A new process's allocator hands large blocks out as mappings of their own, each faulted in
  // page by page and given back when freed; work that allocates and frees big buffers over and
  // over pays for that each time. Here they come from the heap and stay for reuse: the child
  // does not live long enough for its heap to matter.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  mallopt(M_TOP_PAD, 16 << 20);
  int status = 0;
  try {
    PipeWriter out(fd);
    work(out);
    out.Close();
    status = out.ok() ? 0 : 2;
  } catch (...) {
    status = 1;
  }
  _exit(status);
}

// A child that sent its whole result is not waited for here while it exits (frees its memory):
// a thread of its own reaps it, so that it does not stay a zombie.
void ReapLater(pid_t pid) {
  try {
    std::thread([pid] {
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

}  // namespace

void PipeWriter::WriteAll(const uint8_t* bytes, size_t size) {
  for (size_t done = 0; ok_ && done < size;) {
    const ssize_t n = ::write(fd_, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok_ = false;
    } else {
      done += static_cast<size_t>(n);
    }
  }
}

void PipeWriter::Write(const void* bytes, size_t size) {
  if (!ok_ || fd_ < 0) return;
  const auto* p = static_cast<const uint8_t*>(bytes);
  if (buffer_.size() + size > kChunk) Flush();
  if (size >= kChunk) {
    WriteAll(p, size);
  } else {
    buffer_.insert(buffer_.end(), p, p + size);
  }
}

void PipeWriter::Flush() {
  WriteAll(buffer_.data(), buffer_.size());
  buffer_.clear();
}

void PipeWriter::Close() {
  if (fd_ < 0) return;
  Flush();
  // Only a whole result is ended this way; a child that fails ends its pipe by exiting.
  if (ok_) close(fd_);
  fd_ = -1;
}

ChildProcess::ChildProcess(const ChildWork& work, double seconds, size_t maxBytes, size_t memoryBytes)
    : deadline_(Now() + seconds), seconds_(seconds), maxBytes_(maxBytes) {
  // The child starts with no more in use than this process has: what it may use is counted from
  // there.
  if (memoryBytes > 0) memoryCap_ = ResidentBytes("self") + memoryBytes;
  memoryLimit_ = memoryBytes;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0)
    throw ChildFailure(std::string("no pipe for a process to read it: ") + std::strerror(errno));
  // A larger pipe lets the child write on while this process copies out what came before.
  fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
  pid_ = fork();
  if (pid_ < 0) {
    const int e = errno;
    close(fds[0]);
    close(fds[1]);
    throw ChildFailure(std::string("no process to read it: ") + std::strerror(e));
  }
  if (pid_ == 0) {
    close(fds[0]);
    ChildMain(fds[1], work);
  }
  close(fds[1]);
  fd_ = fds[0];
  buffer_.resize(kChunk);
}

ChildProcess::~ChildProcess() {
  if (fd_ >= 0) close(fd_);
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

void ChildProcess::CheckMemory() {
  if (memoryCap_ == 0) return;
  const double now = Now();
  if (now - lastMemoryLook_ < kMemoryLookSeconds) return;
  lastMemoryLook_ = now;
  char pid[24];
  std::snprintf(pid, sizeof pid, "%d", static_cast<int>(pid_));
  if (ResidentBytes(pid) <= memoryCap_) return;
  kill(pid_, SIGKILL);
  Reap();
  throw ChildFailure("the process reading it used more than the " + std::to_string(memoryLimit_ >> 20) +
                     " MiB of memory allowed");
}

void ChildProcess::Wait() {
  // Bounded by the deadline; the read after it does not block. A child with a memory cap is
  // looked at every few milliseconds while it works.
  for (;;) {
    CheckMemory();
    const double wait = deadline_ - Now();
    if (wait <= 0)
      throw ChildFailure("the process reading it took longer than " + Seconds(seconds_) + " s");
    pollfd pfd{fd_, POLLIN, 0};
    const double slice = memoryCap_ > 0 ? std::min(wait, kMemoryLookSeconds) : std::min(wait, 3600.0);
    const int ready = poll(&pfd, 1, static_cast<int>(std::ceil(slice * 1000)));
    if (ready > 0) return;
    if (ready < 0 && errno != EINTR)
      throw ChildFailure(std::string("the pipe from the process reading it failed: ") +
                         std::strerror(errno));
  }
}

size_t ChildProcess::Fill(uint8_t* out, size_t size) {
  Wait();
  for (;;) {
    ssize_t n = ::read(fd_, out, size);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR)
      throw ChildFailure(std::string("the pipe from the process reading it failed: ") +
                         std::strerror(errno));
  }
}

std::string ChildProcess::Reap() {
  close(fd_);
  fd_ = -1;
  int status = 0;
  pid_t got;
  while ((got = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  if (got < 0) return "the process reading it could not be waited for";
  if (WIFSIGNALED(status))
    return "the process reading it crashed: " + std::string(strsignal(WTERMSIG(status)));
  if (WEXITSTATUS(status) != 0)
    return "the process reading it failed with exit status " + std::to_string(WEXITSTATUS(status));
  return "";
}

void ChildProcess::Read(void* out, size_t size) {
  if (size > left())
    throw ChildFailure("the process reading it sent more than the " + std::to_string(maxBytes_) +
                       " bytes allowed");
  taken_ += size;
  auto* p = static_cast<uint8_t*>(out);
  while (size > 0) {
    if (at_ < end_) {
      const size_t n = std::min(size, end_ - at_);
      std::memcpy(p, buffer_.data() + at_, n);
      at_ += n, p += n, size -= n;
      continue;
    }
    // Large reads go straight where they are wanted; small ones through the buffer.
    const bool direct = size >= kChunk;
    const size_t n = direct ? Fill(p, size) : Fill(buffer_.data(), kChunk);
    if (n == 0) {
      std::string why = Reap();
      throw ChildFailure(why.empty() ? "the process reading it stopped before it was done" : why);
    }
    if (direct) {
      p += n, size -= n;
    } else {
      at_ = 0, end_ = n;
    }
  }
}

void ChildProcess::Finish() {
  if (at_ < end_ || Fill(buffer_.data(), 1) > 0)
    throw ChildFailure("the process reading it sent more than its result");
  close(fd_);
  fd_ = -1;
  if (waitpid(pid_, nullptr, WNOHANG) == 0) ReapLater(pid_);
  pid_ = -1;
}

// Work run apart, for the engine's readers: a forked child.
ENGINE_REGISTRATION(ChildWorkStarter) {
  SetChildWorkStarter([](const ChildWork& work, double seconds, size_t maxBytes, size_t memoryBytes) {
    return std::unique_ptr<ChildResult>(std::make_unique<ChildProcess>(work, seconds, maxBytes, memoryBytes));
  });
}

}  // namespace engine
