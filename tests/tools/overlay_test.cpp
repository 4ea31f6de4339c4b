// The overlay in a window: a click on it is the overlay's, a click beside it is the game's, and
// the tool keys never reach the game.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/input/input_event.h"
#include "engine/render/camera.h"
#include "engine/core/debug.h"
#include "engine/tools/dev_tools.h"
#include "support/offscreen_test.h"

namespace engine::testing_tools {
namespace {

// Runs the development tools in an offscreen SDL window and checks which input still reaches the
// game. The helpers only put events on SDL's queue; they take effect when Frame pumps and polls
// them, so a test queues its input first and then runs a frame. Frame wraps the engine's frame
// between the tools' BeforeFrame and AfterFrame and hands back the events left for the game. The
// pause test needs no input and calls BeforeFrame directly to see what frame time comes out.
class OverlayTest : public testing_support::OffscreenTest<640, 480> {
 protected:
  void SetUp() override {
    OffscreenTest::SetUp();
    // Without an engine there is nothing to open the tools on, and tools_ stays null.
    if (!eng_) return;
    GameObject::Create("Camera")->AddComponent<Camera>();
    DevToolsConfig config;
    config.inspector = true;
    app_->OpenTools(config, true);
    tools_ = app_->tools();
  }
  // One frame as the runner runs it; returns the input events the game received.
  std::vector<InputEvent> Frame() {
    window_->PumpEvents();
    std::vector<InputEvent> game;
    window_->Poll(game);
    // The engine is given the time BeforeFrame returns, not the 1/60 itself, so a pause or a time
    // scale takes effect here.
    eng_->RunFrame(tools_->BeforeFrame(1.0f / 60));
    tools_->AfterFrame();
    return game;
  }
  static void Push(SDL_Event e) { SDL_PushEvent(&e); }
  static void MoveTo(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(window_->sdlWindow());
    e.motion.x = x;
    e.motion.y = y;
    Push(e);
  }
  // Press and release are queued back to back, so a single Frame takes both halves.
  static void Click(int x, int y) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event e{};
      e.type = type;
      e.button.windowID = SDL_GetWindowID(window_->sdlWindow());
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = x;
      e.button.y = y;
      Push(e);
    }
  }
  static void Key(SDL_Keycode key) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event e{};
      e.type = type;
      e.key.windowID = SDL_GetWindowID(window_->sdlWindow());
      e.key.keysym.sym = key;
      e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      Push(e);
    }
  }
  // Counts button events in either direction, so one full click makes 2, not 1.
  static int Presses(const std::vector<InputEvent>& events) {
    int n = 0;
    for (const InputEvent& e : events) n += e.kind == InputEvent::Kind::MouseButton ? 1 : 0;
    return n;
  }

  DevTools* tools_ = nullptr;  // the app's, gone with each test's engine
};

TEST_F(OverlayTest, AClickOnTheOverlayDoesNotReachTheGame) {
  Frame();
  // The inspector sits at the top left; the pointer goes there first, as a hand would.
  MoveTo(100, 100);
  // The move gets a frame of its own, so the overlay knows where the pointer is before the press
  // arrives.
  Frame();
  Click(100, 100);
  EXPECT_EQ(Presses(Frame()), 0) << "the overlay took the press and the release";

  MoveTo(600, 440);
  Frame();
  Click(600, 440);
  EXPECT_EQ(Presses(Frame()), 2) << "beside the overlay the game gets both";

  // Closed (F1), the overlay takes nothing.
  Key(SDLK_F1);
  std::vector<InputEvent> toggled = Frame();
  EXPECT_FALSE(tools_->inspectorOpen());
  for (const InputEvent& e : toggled) EXPECT_NE(e.kind, InputEvent::Kind::Key) << "the tool key is the tools' own";
  MoveTo(100, 100);
  Frame();
  Click(100, 100);
  EXPECT_EQ(Presses(Frame()), 2);
}

TEST_F(OverlayTest, ToolKeysTogglePanelsAndLines) {
  ASSERT_FALSE(Debug::enabled());
  Key(SDLK_F2);
  Frame();
  EXPECT_TRUE(Debug::enabled());
  EXPECT_FALSE(eng_->timingFrames()) << "nobody looks at the timings yet";
  Key(SDLK_F3);
  Frame();
  EXPECT_TRUE(tools_->statsOpen());
  // The panel was opened during the frame before; this one runs with it open from the start, so
  // there is a timed frame to check.
  Frame();
  EXPECT_GT(tools_->stats().count(), 0u) << "an open panel samples every frame";
  EXPECT_GT(tools_->stats().last().drawCalls, 0);
  EXPECT_GT(tools_->stats().last().frameMs, 0) << "the frame is timed while the panel is open";
  EXPECT_GT(tools_->stats().last().renderingMs, 0);
  Key(SDLK_F3);
  Frame();
  EXPECT_FALSE(eng_->timingFrames()) << "closed, the clock is no longer read";
  Key(SDLK_F2);
  Frame();
  EXPECT_FALSE(Debug::enabled());
}

TEST_F(OverlayTest, PauseHoldsTimeAndAStepRunsOneFrame) {
  tools_->paused = true;
  EXPECT_EQ(tools_->BeforeFrame(0.02f), 0.0f);
  tools_->Step();
  EXPECT_EQ(tools_->BeforeFrame(0.02f), 0.02f) << "one frame of the usual length";
  EXPECT_EQ(tools_->BeforeFrame(0.02f), 0.0f) << "and then paused again";
  // Has to be cleared before the scale is checked, as a paused BeforeFrame gives 0 whatever the
  // scale; running at 0.5, 0.02 becomes 0.01.
  tools_->paused = false;
  tools_->timeScale = 0.5f;
  EXPECT_FLOAT_EQ(tools_->BeforeFrame(0.02f), 0.01f);
}

}  // namespace
}  // namespace engine::testing_tools
