#pragma once
// Coroutines of script components: C++20 coroutines returning `Coroutine`, waiting with
//   co_await WaitForSeconds{1.5f};  co_await NextFrame{};  co_await WaitForFixedUpdate{};
//   co_await StartCoroutine(Other());  // until the other one ends
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

enum class WaitKind : uint8_t { None, NextFrame, Seconds, FixedUpdate, Coroutine };

class Coroutine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double until = 0;        // for Seconds: the frame time to reach
    uint64_t waitFor = 0;    // for Coroutine: the id of the one waited for
    int frame = 0;           // the frame, and the fixed step, in which the wait began
    uint64_t fixedStep = 0;
    std::exception_ptr error;

    Coroutine get_return_object() {
      return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Coroutine() = default;
  explicit Coroutine(Handle h) : h_(h) {}
  Coroutine(Coroutine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Coroutine& operator=(Coroutine&& o) noexcept {
    if (this != &o) { Reset(); h_ = std::exchange(o.h_, {}); }
    return *this;
  }
  Coroutine(const Coroutine&) = delete;
  Coroutine& operator=(const Coroutine&) = delete;
  ~Coroutine() { Reset(); }

  bool valid() const { return static_cast<bool>(h_); }
  Handle Release() { return std::exchange(h_, {}); }

 private:
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

// Names a started coroutine: for StopCoroutine, and to wait for it to end.
struct CoroutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool await_ready() const noexcept;
  void await_suspend(Coroutine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Coroutine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Coroutine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

struct WaitForFixedUpdate {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Coroutine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

}  // namespace engine
