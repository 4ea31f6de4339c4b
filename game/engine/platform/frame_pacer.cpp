#include "engine/platform/frame_pacer.h"

#include <thread>

namespace engine {

FramePacer::FramePacer(int maxPerSecond) : maxPerSecond_(maxPerSecond) {
  if (maxPerSecond > 0)
    period_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / maxPerSecond));
}

void FramePacer::Wait() {
  if (maxPerSecond_ <= 0) return;
  const Clock::time_point now = Clock::now();
  if (due_ == Clock::time_point{} || now > due_ + period_) {
    // The first frame, or one that ran more than a whole period late.
    due_ = now + period_;
    return;
  }
  if (now < due_) std::this_thread::sleep_until(due_);
  due_ += period_;
}

}  // namespace engine
