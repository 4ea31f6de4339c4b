#pragma once
// Keeps a window to at most a given number of updates per second. Many animations move by a
// fixed amount per update, so a frame rate far above the display's makes them too fast to see
// (and burns every core drawing frames nobody sees); vsync alone does not hold a window back on
// a display that does not pace it.
#include <chrono>

namespace engine {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  // 0 or less: no cap, Wait returns at once.
  explicit FramePacer(int maxPerSecond);

  // Sleeps until the next frame is due. A frame that ran late starts the schedule afresh from
  // now, so a stall is never made up with a burst of quick frames.
  void Wait();

  int maxPerSecond() const { return maxPerSecond_; }

 private:
  int maxPerSecond_;
  Clock::duration period_{};
  Clock::time_point due_{};
};

}  // namespace engine
