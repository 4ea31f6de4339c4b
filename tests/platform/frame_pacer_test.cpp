// The window's frame cap: never faster than asked, and no burst to make up for a stall.
#include <gtest/gtest.h>

#include <thread>

#include "engine/platform/frame_pacer.h"

namespace engine {
namespace {

using Clock = FramePacer::Clock;
using std::chrono::milliseconds;

milliseconds Elapsed(Clock::time_point since) {
  return std::chrono::duration_cast<milliseconds>(Clock::now() - since);
}

TEST(FramePacer, KeepsFramesAtMostAtTheRateAndDoesNotCatchUpAfterAStall) {
  FramePacer pacer(100);
  pacer.Wait();
  auto start = Clock::now();
  for (int i = 0; i < 10; ++i) pacer.Wait();
  EXPECT_GE(Elapsed(start), milliseconds(99));

  std::this_thread::sleep_for(milliseconds(60));  // a slow frame of six periods
  pacer.Wait();
  start = Clock::now();
  for (int i = 0; i < 5; ++i) pacer.Wait();
  EXPECT_GE(Elapsed(start), milliseconds(49));
}

TEST(FramePacer, NoCapNeverWaits) {
  FramePacer pacer(0);
  auto start = Clock::now();
  for (int i = 0; i < 1000; ++i) pacer.Wait();
  EXPECT_LT(Elapsed(start), milliseconds(50));
}

}  // namespace
}  // namespace engine
