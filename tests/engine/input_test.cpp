/*
 * Queues hand-made input events and checks what Input reports in each frame for touches, taps, the
 * GUI pointer, keys, named axes and buttons. Frame is the single path in: it queues the events,
 * then lets BeginFrame take them in at a simulated time that moves on by 1/60 s. Input and Screen
 * are static, so the fixture resets the one and sets the size of the other before each test. The
 * tests that use named axes or buttons load the input configuration first.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"

using namespace engine;

namespace {
// With hasPos false the event says nothing about where the finger is, as the tests do for Ended;
// the touch then keeps its last known position.
InputEvent TouchEvent(int finger, TouchPhase phase, Vector2 pos = {}, bool hasPos = true) {
  InputEvent e;
  e.kind = InputEvent::Kind::Touch;
  e.id = finger;
  e.phase = phase;
  e.position = pos;
  e.hasPosition = hasPos;
  return e;
}

struct InputTest : ::testing::Test {
  void SetUp() override {
    Input::Reset();
    // The height matters: GUI coordinates are measured from the top, so the pointer test's y
    // values are subtracted from 768.
    Screen::SetResolution(1024, 768);
  }
  // Events must be queued before BeginFrame to count for this frame. The clock moves on
  // afterwards, so the first frame is at time 0.
  void Frame(std::initializer_list<InputEvent> events) {
    for (auto& e : events) Input::Queue(e);
    Input::BeginFrame(now, 1.0f / 60);
    now += 1.0 / 60;
  }
  Engine eng;
  double now = 0;
};
}  // namespace

TEST_F(InputTest, TouchPhasesAndDeltasFollowTheEvents) {
  Frame({TouchEvent(0, TouchPhase::Began, {100, 100})});
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  // A held finger needs no repeated events: a frame without one turns the touch Stationary.
  Frame({});
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  Frame({TouchEvent(0, TouchPhase::Moved, {110, 95})});
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  // The difference from the position of the frame before: 110 - 100 and 95 - 100.
  EXPECT_TRUE(Input::GetTouch(0).deltaPosition == Vector2(10, -5));
  Frame({});
  EXPECT_TRUE(Input::GetTouch(0).deltaPosition == Vector2(0, 0));
  Frame({TouchEvent(0, TouchPhase::Ended, {}, false)});
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(Input::GetTouch(0).position == Vector2(110, 95));
  // An ended touch is visible for one frame and then leaves the list.
  Frame({});
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, ABeginAndEndInOneFrameShowBothPhases) {
  // Both events arrive together, yet a script must not miss the beginning, so the end is shown one
  // frame later.
  Frame({TouchEvent(3, TouchPhase::Began, {10, 10}), TouchEvent(3, TouchPhase::Ended, {}, false)});
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  Frame({});
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Frame({});
  EXPECT_EQ(Input::touchCount(), 0);
}

struct TapCase {
  int framesBetween;  // from the end of the first touch to the start of the second
  Vector2 second;
  int expected;
};

// Deriving from InputTest gives the parameterized test its Frame helper and its reset in SetUp.
class TapCountTest : public InputTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(TapCountTest, CountsWithinHalfASecondAndFiftyPixels) {
  Frame({TouchEvent(0, TouchPhase::Began, {200, 200})});
  Frame({TouchEvent(0, TouchPhase::Ended, {}, false)});
  // Starts at 1 because the second Began takes a frame itself: framesBetween 1 adds no empty
  // frame, 30 adds 29, which puts the start 0.5 s after the end.
  for (int i = 1; i < GetParam().framesBetween; ++i) Frame({});
  Frame({TouchEvent(0, TouchPhase::Began, GetParam().second)});
  EXPECT_EQ(Input::GetTouch(0).tapCount, GetParam().expected);
}

// Both limits are inclusive: 30 frames are 0.5 s, and (30, 40) from the first touch is 50 px. One
// step past either, 31 frames or 51 px, starts again at one tap.
INSTANTIATE_TEST_SUITE_P(Cases, TapCountTest,
                         ::testing::Values(TapCase{1, {200, 200}, 2}, TapCase{30, {230, 240}, 2},  // 0.5 s, 50 px
                                           TapCase{31, {200, 200}, 1}, TapCase{5, {251, 200}, 1}));

TEST_F(InputTest, TouchZeroDrivesTheGuiPointerInGuiCoordinates) {
  Frame({TouchEvent(0, TouchPhase::Began, {100, 700}), TouchEvent(1, TouchPhase::Began, {5, 5})});
  // The second finger adds no pointer event; only touch 0 does.
  ASSERT_EQ(Input::pointerEvents().size(), 1u);
  EXPECT_EQ(Input::pointerEvents()[0].type, InputEvent::Pointer::Down);
  // Touch y runs upwards and GUI y downwards: 768 - 700 = 68.
  EXPECT_TRUE(Input::pointerEvents()[0].position == Vector2(100, 68));
  Frame({TouchEvent(0, TouchPhase::Moved, {120, 700}), TouchEvent(0, TouchPhase::Ended, {}, false)});
  // A move and an end in one frame stay two events, in order, so the release comes last.
  ASSERT_EQ(Input::pointerEvents().size(), 2u);
  EXPECT_EQ(Input::pointerEvents()[1].type, InputEvent::Pointer::Up);
}

TEST_F(InputTest, KeysAxesAndReset) {
  InputEvent key;
  key.kind = InputEvent::Kind::Key;
  key.id = KeyCode::LeftShift;
  key.down = true;
  Frame({key});
  // Looks the key up by plain number: KeyCode::LeftShift is 304.
  EXPECT_TRUE(Input::GetKey(304));
  EXPECT_TRUE(Input::GetKeyDown(304));
  Frame({});
  EXPECT_TRUE(Input::GetKey(304));
  EXPECT_FALSE(Input::GetKeyDown(304));
  // Releases the held key although no key-up event came.
  Input::ResetInputAxes();
  EXPECT_FALSE(Input::GetKey(304));
  InputEvent accel;
  accel.kind = InputEvent::Kind::Acceleration;
  accel.acceleration = Vector3(-0.7f, 0.3f, -0.6f);
  Frame({accel});
  EXPECT_TRUE(Input::acceleration() == Vector3(-0.7f, 0.3f, -0.6f));
}

namespace {
InputEvent Stick(GamepadStick stick, float value) {
  InputEvent e;
  e.kind = InputEvent::Kind::GamepadAxis;
  // Stick events carry the axis number in the same id field that holds fingers and key codes in
  // other kinds.
  e.id = static_cast<int>(stick);
  e.value = value;
  return e;
}
InputEvent Key(int code, bool down) {
  InputEvent e;
  e.kind = InputEvent::Kind::Key;
  e.id = code;
  e.down = down;
  return e;
}
InputEvent MouseTo(float x, float y) {
  InputEvent e;
  e.kind = InputEvent::Kind::MousePosition;
  e.position = {x, y};
  e.hasPosition = true;
  return e;
}
}  // namespace

// The shipped configuration: the left stick walks, the right stick and the mouse look, pad A jumps.
TEST_F(InputTest, GamepadSticksAndTheMouseDriveTheNamedAxes) {
  // The macro has to expand to a string literal, because the path is joined to it by literal
  // concatenation.
  Input::LoadConfig(TILTWAY_SOURCE_DIR "/assets/input.json");
  Input::Reset();
  Frame({Stick(GamepadStick::LeftY, 0.6f), Stick(GamepadStick::LeftX, -0.4f)});
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.6f);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), -0.4f);
  Frame({Key(KeyCode::RightArrow, true)});  // a key wins over the stick
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1);
  Frame({Key(KeyCode::RightArrow, false), Stick(GamepadStick::LeftX, 0)});
  Frame({});
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0);
  // Gives the mouse a known starting point, so the next frame's movement is exactly (20, -10).
  Frame({MouseTo(100, 50)});
  Frame({MouseTo(120, 40), Stick(GamepadStick::RightX, 1)});
  // Mouse and stick add up on one axis: 20 px at 0.1 each is 2, and the full right stick adds
  // 0.25.
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 20 * 0.1f + 0.25f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -10 * 0.1f);
  Frame({});  // the mouse keeps still: only the stick
  // Mouse movement counts for its own frame only, while the stick holds its last value without new
  // events.
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.25f);
  Frame({Key(KeyCode::JoystickButton0, true)});
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
}

// Keys feed the axes and buttons of the configuration: the raw axis jumps, the smoothed one eases;
// Down and Up hold for exactly the frame of the change, for keys, buttons and mouse buttons alike.
TEST_F(InputTest, EdgesOfKeysButtonsAndTheMouseLastOneFrame) {
  Input::LoadConfig(TILTWAY_SOURCE_DIR "/assets/input.json");
  auto Ev = [](InputEvent::Kind kind, int id, bool down) {
    InputEvent e;
    e.kind = kind;
    e.id = id;
    e.down = down;
    return e;
  };
  InputEvent at;
  at.kind = InputEvent::Kind::MousePosition;
  at.position = Vector2(300, 200);
  Frame({Ev(InputEvent::Kind::Key, KeyCode::RightArrow, true), Ev(InputEvent::Kind::Key, KeyCode::Space, true),
         Ev(InputEvent::Kind::MouseButton, 0, true), at});
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
  // After one frame the smoothed axis has left 0 but not reached 1, while the raw axis is already
  // there.
  EXPECT_GT(Input::GetAxis("Horizontal"), 0.0f);
  EXPECT_LT(Input::GetAxis("Horizontal"), 1.0f);
  EXPECT_TRUE(Input::mousePosition() == Vector3(300, 200, 0));
  struct Edge {
    const char* what;
    // Plain function pointers are enough because the lambdas in the table capture nothing.
    bool (*held)();
    bool (*down)();
    bool (*up)();
  };
  const Edge edges[] = {
      {"key", [] { return Input::GetKey(KeyCode::Space); }, [] { return Input::GetKeyDown(KeyCode::Space); },
       [] { return Input::GetKeyUp(KeyCode::Space); }},
      {"button", [] { return Input::GetButton("Jump"); }, [] { return Input::GetButtonDown("Jump"); },
       [] { return Input::GetButtonUp("Jump"); }},
      {"mouse", [] { return Input::GetMouseButton(0); }, [] { return Input::GetMouseButtonDown(0); },
       [] { return Input::GetMouseButtonUp(0); }},
  };
  // Runs the same three checks on each source; the name in the failure message tells which one
  // broke.
  auto expect = [&](bool held, bool down, bool up) {
    for (const Edge& e : edges) {
      EXPECT_EQ(e.held(), held) << e.what;
      EXPECT_EQ(e.down(), down) << e.what;
      EXPECT_EQ(e.up(), up) << e.what;
    }
  };
  expect(true, true, false);
  Frame({});
  expect(true, false, false);
  // Letting go of Space also releases "Jump", so all three sources see their up edge in this
  // frame.
  Frame({Ev(InputEvent::Kind::Key, KeyCode::Space, false), Ev(InputEvent::Kind::MouseButton, 0, false)});
  expect(false, false, true);
  Frame({});
  expect(false, false, false);
}
