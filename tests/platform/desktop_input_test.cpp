// Desktop bindings: SDL events in, the engine's touches, tilt and keys out.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/platform/desktop_input.h"

namespace engine {
namespace {

// Feeds hand-built SDL events through DesktopInput::Translate and compares the InputEvents it
// appends, picked out by kind. The fixture keeps one translator for a whole test, so held buttons
// and keys carry over and the order of events in a Feed list matters. Expected positions follow
// from this 100 by 80 screen: SDL counts y from the top and the engine from the bottom, so 20
// comes out as 60.
constexpr int kW = 100, kH = 80;

// `which` separates a real mouse from the one SDL makes up out of touches, whose id is
// SDL_TOUCH_MOUSEID.
SDL_Event MouseButton(bool down, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  return e;
}
SDL_Event MouseMove(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}
// Only the keycode is filled in; scancode and modifiers stay 0. `repeat` marks the key-downs SDL
// sends again while a key is held.
SDL_Event KeyEvent(bool down, SDL_Keycode k, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = k;
  e.key.repeat = repeat;
  return e;
}
SDL_Event Stick(Uint8 axis, Sint16 value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = axis;
  e.caxis.value = value;
  return e;
}
SDL_Event PadA(bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  return e;
}
// Finger positions are fractions of the window, not pixels, still counted from the top.
SDL_Event FingerEvent(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

class DesktopInputTest : public testing::Test {
 protected:
  DesktopInputTest() { in_.SetScreen(kW, kH); }
  Engine eng;
  // Returns only what these events produced, though the translator remembers earlier calls.
  std::vector<InputEvent> Feed(std::initializer_list<SDL_Event> events) {
    std::vector<InputEvent> out;
    for (const SDL_Event& e : events) in_.Translate(e, out);
    return out;
  }
  // One SDL event can yield several kinds, as a mouse press gives both a Touch and a MouseButton,
  // so tests filter before counting. Order is kept.
  static std::vector<InputEvent> Only(const std::vector<InputEvent>& all, InputEvent::Kind kind) {
    std::vector<InputEvent> out;
    for (const InputEvent& e : all)
      if (e.kind == kind) out.push_back(e);
    return out;
  }
  // "finger:phase@x,y" for each touch event.
  static std::vector<std::string> Touches(const std::vector<InputEvent>& all) {
    std::vector<std::string> out;
    // Phases print as numbers: below, 0 is a press, 1 a move and 3 a release.
    for (const InputEvent& e : Only(all, InputEvent::Kind::Touch))
      out.push_back(std::to_string(e.id) + ":" + std::to_string(static_cast<int>(e.phase)) + "@" +
                    std::to_string(static_cast<int>(e.position.x)) + "," + std::to_string(static_cast<int>(e.position.y)));
    return out;
  }
  DesktopInput in_;
};

TEST_F(DesktopInputTest, MouseButtonsAreFingersWithABottomLeftOrigin) {
  auto out = Feed({MouseButton(true, SDL_BUTTON_LEFT, 10, 20), MouseMove(15, 30),
                   MouseButton(true, SDL_BUTTON_RIGHT, 15, 30), MouseButton(false, SDL_BUTTON_LEFT, 15, 30),
                   MouseMove(20, 30), MouseButton(false, SDL_BUTTON_RIGHT, 20, 30)});
  // The last move comes after the left button is up, so it moves finger 1 alone.
  EXPECT_EQ(Touches(out), (std::vector<std::string>{"0:0@10,60", "0:1@15,50", "1:0@15,50", "0:3@15,50",
                                                   "1:1@20,50", "1:3@20,50"}));
  auto mouse = Only(out, InputEvent::Kind::MouseButton);
  ASSERT_EQ(mouse.size(), 4u);
  EXPECT_TRUE(mouse[0].id == 0 && mouse[0].down);
}

// The focus reaches the game as input, so that a recording of a window replays its pauses.
TEST_F(DesktopInputTest, TheWindowsFocusIsInputThatRecordsAndReplays) {
  auto focus = [](Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
  };
  // The window's move adds no Focus event, which leaves one.
  auto out = Only(Feed({focus(SDL_WINDOWEVENT_FOCUS_LOST), focus(SDL_WINDOWEVENT_MOVED)}), InputEvent::Kind::Focus);
  ASSERT_EQ(out.size(), 1u);
  ScriptEvent recorded;
  recorded.frame = 7;
  recorded.input = out[0];
  const std::string line = InputScript::Format(recorded);
  // Compared as parsed JSON, so spacing and key order in the line don't matter.
  EXPECT_EQ(nlohmann::json::parse(line), nlohmann::json::parse(R"({"frame": 7, "focus": false})"));
  auto replayed = InputScript::ParseLine(line, 1, "rec.jsonl");
  ASSERT_EQ(replayed.size(), 1u);
  Input::Reset();
  // The event queued is the one read back from text, so the check on the focus covers the whole
  // round trip.
  Input::Queue(replayed[0].input);
  Input::BeginFrame(0, 0.02f);
  EXPECT_FALSE(Input::hasFocus());
  for (const InputEvent& e : Feed({focus(SDL_WINDOWEVENT_FOCUS_GAINED)})) Input::Queue(e);
  Input::BeginFrame(0.02, 0.02f);
  EXPECT_TRUE(Input::hasFocus());
}

TEST_F(DesktopInputTest, TouchEchoesOfTheMouseAreIgnored) {
  // Nothing at all may come out: SDL reports the finger separately, and one touch would otherwise
  // count twice.
  EXPECT_TRUE(Feed({MouseButton(true, SDL_BUTTON_LEFT, 10, 20, SDL_TOUCH_MOUSEID)}).empty());
}

TEST_F(DesktopInputTest, KeysAndStickTiltTheDevice) {
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    Vector3 tilt;  // the last acceleration reported
  };
  // Held in landscape: a roll moves gravity along y, tipping the top edge along x.
  const float z = -std::sqrt(1 - 0.25f);
  // Each vector has length 1, so z is what the other two leave: 0.5 gives about -0.866. W and S
  // lie 0.35 either side of -0.5, yet x is 0 with nothing held.
  const Case cases[] = {
      {"left arrow", {KeyEvent(true, SDLK_LEFT)}, {0, 0.5f, z}},
      {"D", {KeyEvent(true, SDLK_d)}, {0, -0.5f, z}},
      {"W", {KeyEvent(true, SDLK_w)}, {-0.85f, 0, -std::sqrt(1 - 0.85f * 0.85f)}},
      {"S", {KeyEvent(true, SDLK_s)}, {-0.15f, 0, -std::sqrt(1 - 0.15f * 0.15f)}},
      {"released", {KeyEvent(true, SDLK_RIGHT), KeyEvent(false, SDLK_RIGHT)}, {0, 0, -1}},
      {"left and right cancel", {KeyEvent(true, SDLK_a), KeyEvent(true, SDLK_RIGHT)}, {0, 0, -1}},
      {"full stick right", {Stick(SDL_CONTROLLER_AXIS_LEFTX, 32767)}, {0, -0.5f, z}},
      {"stick in its dead zone", {Stick(SDL_CONTROLLER_AXIS_LEFTX, 32767), Stick(SDL_CONTROLLER_AXIS_LEFTX, 2000)},
       {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new translator for each case, since most leave a key or stick held that would tilt the
    // next one.
    DesktopInput fresh;
    fresh.SetScreen(kW, kH);
    std::vector<InputEvent> out;
    for (const SDL_Event& e : c.events) fresh.Translate(e, out);
    auto tilt = Only(out, InputEvent::Kind::Acceleration);
    ASSERT_FALSE(tilt.empty());
    // Only the last report counts; the release and dead-zone cases tilt first and then level out.
    EXPECT_EQ(tilt.back().acceleration, c.tilt);
  }
}

TEST_F(DesktopInputTest, SpaceAndPadAHoldAFingerAtTheCentre) {
  auto out = Feed({KeyEvent(true, SDLK_SPACE), KeyEvent(true, SDLK_SPACE, true), PadA(true), KeyEvent(false, SDLK_SPACE),
                   PadA(false)});
  // Space and pad A share finger 2. The key repeat and the second press add nothing, and letting
  // go of Space doesn't lift the finger while A still holds it.
  EXPECT_EQ(Touches(out), (std::vector<std::string>{"2:0@50,40", "2:3@50,40"}));
}

TEST_F(DesktopInputTest, RealTouchesTakeFreeFingerNumbers) {
  auto out = Feed({MouseButton(true, SDL_BUTTON_LEFT, 0, 0), FingerEvent(SDL_FINGERDOWN, 77, 0.5f, 0.25f),
                   FingerEvent(SDL_FINGERMOTION, 77, 0.5f, 0.5f), FingerEvent(SDL_FINGERUP, 77, 0.5f, 0.5f)});
  // The mouse holds finger 0, so SDL's finger 77 becomes 1 and keeps that number until it lifts.
  // Its y of 0.25 is 20 pixels from the top, hence 60.
  EXPECT_EQ(Touches(out), (std::vector<std::string>{"0:0@0,80", "1:0@50,60", "1:1@50,40", "1:3@50,40"}));
}

TEST_F(DesktopInputTest, KeysKeepTheirCodesAndF11TogglesFullScreen) {
  auto keys = Only(Feed({KeyEvent(true, SDLK_UP), KeyEvent(true, SDLK_q), KeyEvent(true, SDLK_F11)}), InputEvent::Kind::Key);
  std::vector<int> codes;
  for (const InputEvent& k : keys) codes.push_back(k.id);
  EXPECT_EQ(codes, (std::vector<int>{KeyCode::UpArrow, 'q', KeyCode::F11}));
  // Reading the toggle clears it, so a caller needing the answer twice must store it. F11 is still
  // reported as a key too.
  EXPECT_TRUE(in_.fullscreenToggled());
  EXPECT_FALSE(in_.fullscreenToggled());
}

TEST_F(DesktopInputTest, PadSticksReachTheNamedAxesWithUpPositiveAndPadAIsAKey) {
  auto out = Feed({Stick(SDL_CONTROLLER_AXIS_LEFTY, -32767), Stick(SDL_CONTROLLER_AXIS_RIGHTX, 16384),
                   Stick(SDL_CONTROLLER_AXIS_LEFTX, 1000), PadA(true)});
  auto sticks = Only(out, InputEvent::Kind::GamepadAxis);
  // The stick inside its dead zone still sends an event, with value 0, so a stick let go returns
  // its axis to rest.
  ASSERT_EQ(sticks.size(), 3u);
  EXPECT_EQ(sticks[0].id, static_cast<int>(GamepadStick::LeftY));
  EXPECT_FLOAT_EQ(sticks[0].value, 1);  // pushed up
  EXPECT_EQ(sticks[1].id, static_cast<int>(GamepadStick::RightX));
  // 16384 / 32767 is just over 0.5: the value isn't rescaled to start from the dead zone's edge.
  EXPECT_NEAR(sticks[1].value, 0.5f, 1e-3);
  EXPECT_FLOAT_EQ(sticks[2].value, 0);  // inside the dead zone
  auto keys = Only(out, InputEvent::Kind::Key);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].id, KeyCode::JoystickButton0);
  EXPECT_TRUE(keys[0].down);
}

}  // namespace
}  // namespace engine
