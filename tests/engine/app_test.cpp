// The app's loop: its hooks in the frame's order, a frame's log lines handed to the frame that
// wrote them, and a hook's code ending the loop where it came.
#include "engine/platform/app.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

// With no window, drawing or sound, what a test sees of the loop comes through its hooks, its
// return code and the frame count.
AppConfig Headless() {
  AppConfig c;
  c.headless = true;
  c.render = false;
  c.audio = false;
  return c;
}

TEST(App, RunsTheHooksInFrameOrderAndGivesEachFrameItsOwnLog) {
  App app;
  app.Boot(Headless());
  std::vector<std::string> calls;
  AppLoop loop;
  loop.frames = 2;
  loop.beforeFrame = [&](int f) { calls.push_back("before " + std::to_string(f)); };
  loop.afterFrame = [&](int f) {
    calls.push_back("after " + std::to_string(f));
    Log::Info("frame " + std::to_string(f));
    return 0;
  };
  // The expected list below has no such entry, so calling this hook in a headless run fails the
  // comparison.
  loop.picture = [&](int) { calls.push_back("picture without a window"); };
  loop.shown = [&](int f) { calls.push_back("shown " + std::to_string(f)); };
  loop.endFrame = [&](int f, std::vector<std::string> log) {
    // Takes the last line, which must be the one afterFrame wrote in the same frame; an empty log
    // leaves nothing after the colon.
    calls.push_back("end " + std::to_string(f) + ": " + (log.empty() ? "" : log.back()));
    return 0;
  };
  EXPECT_EQ(app.Run(loop), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"before 0", "after 0", "shown 0", "end 0: frame 0",
                                             "before 1", "after 1", "shown 1", "end 1: frame 1"}));
  EXPECT_EQ(app.frame(), 2);
}

TEST(App, AHookCodeEndsTheLoopAtThatFrame) {
  for (const bool atEnd : {false, true}) {
    App app;
    app.Boot(Headless());
    int ends = 0;
    AppLoop loop;
    // Both variants return 7 at frame 3, one from this hook and the other from endFrame, and Run
    // must hand that 7 back.
    loop.afterFrame = [&](int f) { return !atEnd && f == 3 ? 7 : 0; };
    loop.endFrame = [&](int f, std::vector<std::string>) {
      ++ends;
      return atEnd && f == 3 ? 7 : 0;
    };
    EXPECT_EQ(app.Run(loop), 7) << (atEnd ? "from the end of the frame"
                                          : "from after the engine's frame");
    // Frames 0 to 2 end normally, which makes 3. When the code comes from endFrame itself, frame 3
    // has reached that hook too, which makes 4.
    EXPECT_EQ(ends, atEnd ? 4 : 3) << "a frame stopped after the engine's frame does not end";
    EXPECT_EQ(app.frame(), 3) << "the stopped frame is not counted";
  }
}

}  // namespace
}  // namespace engine
