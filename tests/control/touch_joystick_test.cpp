/*
 * Puts touches on TouchJoystick objects laid out in screen pixels and checks who owns each stick,
 * the value it reads, where its picture is drawn and how it counts taps. A touch is handed to the
 * driver for one frame, the sticks update in that frame, and the test reads their fields
 * afterwards. The sticks find each other through a static list, which outlives a single test and
 * so is reset around each one.
 */
#include <gtest/gtest.h>

#include "control/touch_joystick.h"
#include "engine/core/log.h"
#include "engine/input/screen.h"
#include "support/frame_driver.h"

using namespace engine;
using game::TouchJoystick;
using testing_support::FrameDriver;

namespace {
constexpr TouchPhase kBegan = TouchPhase::Began, kMoved = TouchPhase::Moved, kEnded = TouchPhase::Ended;

struct JoystickTest : ::testing::Test {
  void SetUp() override {
    Log::SetEcho(false);
    Screen::SetResolution(1024, 768);
    // A false flag makes the next frame list the joysticks afresh, so this test's sticks are
    // found.
    TouchJoystick::joysticksListed = false;
  }
  void TearDown() override {
    // Done while the engine still exists, so the static list carries no joystick of this test into
    // the next.
    TouchJoystick::allJoysticks.clear();
    Log::SetEcho(true);
  }
  // A 100-pixel joystick resting with its lower-left corner at (x, y).
  TouchJoystick* Make(float x, float y, bool pad = false) {
    auto* go = GameObject::Create("Stick");
    auto* image = go->AddComponent<ScreenImage>();
    image->pixelInset = Rect(x, y, 100, 100);
    image->texture = std::make_shared<Texture2D>(4, 4);
    auto* stick = go->AddComponent<TouchJoystick>();
    stick->padMode = pad;
    return stick;
  }
  Engine eng;
  FrameDriver drive{eng};
};
}  // namespace

TEST_F(JoystickTest, AFingerSlidingOntoTheStickTakesItAndNoTouchReleasesIt) {
  TouchJoystick* stick = Make(100, 100);
  drive.Frame({FrameDriver::Touch(0, kBegan, {40, 40})});
  EXPECT_FALSE(stick->IsHeld());
  // The finger came down outside the stick's square. Sliding in is enough to take it, and at the
  // centre (150, 150) it reads 0.
  drive.Frame({FrameDriver::Touch(0, kMoved, {150, 150})});
  EXPECT_EQ(stick->ownerFinger, 0);
  EXPECT_FLOAT_EQ(stick->value.x, 0);
  // Offsets are divided by half the size, 50: (175 - 150) / 50 = 0.5 and (130 - 150) / 50 = -0.4.
  drive.Frame({FrameDriver::Touch(0, kMoved, {175, 130})});
  EXPECT_FLOAT_EQ(stick->value.x, 0.5f);
  EXPECT_FLOAT_EQ(stick->value.y, -0.4f);
  // Far off diagonally: each axis stops at its own limit, so the travel is square.
  drive.Frame({FrameDriver::Touch(0, kMoved, {900, 700})});
  EXPECT_FLOAT_EQ(stick->value.x, 1);
  EXPECT_FLOAT_EQ(stick->value.y, 1);
  EXPECT_TRUE(stick->picture->pixelInset == Rect(150, 150, 100, 100));
  drive.Frame({FrameDriver::Touch(0, kEnded)});
  EXPECT_FALSE(stick->IsHeld());
  // The value and the picture are checked after a frame with no touch at all, which returns both
  // to rest.
  drive.Frame();
  EXPECT_TRUE(stick->value == Vector2(0, 0));
  EXPECT_TRUE(stick->picture->pixelInset == Rect(100, 100, 100, 100));
}

TEST_F(JoystickTest, AFingerSlidingToAnotherStickLeavesTheFirstInTheSameUpdate) {
  TouchJoystick* left = Make(100, 100);
  TouchJoystick* right = Make(400, 100);
  // The only touch has finger id 3, so a stick that stored its place in the touch list would fail
  // here.
  drive.Frame({FrameDriver::Touch(3, kBegan, {150, 150})});
  ASSERT_EQ(left->ownerFinger, 3);
  drive.Frame({FrameDriver::Touch(3, kMoved, {450, 150})});
  EXPECT_EQ(right->ownerFinger, 3);
  // -1 means no finger. The first stick must let go in the very frame the second takes over, or
  // one finger would drive both.
  EXPECT_EQ(left->ownerFinger, -1);
  EXPECT_TRUE(left->value == Vector2(0, 0));
}

TEST_F(JoystickTest, TwoHoldsWithinTheWindowAreTwoTapsUntilItRunsOut) {
  TouchJoystick* stick = Make(100, 100);
  drive.Frame({FrameDriver::Touch(0, kBegan, {150, 150})});
  EXPECT_EQ(stick->taps, 1);
  drive.Frame({FrameDriver::Touch(0, kEnded)});
  drive.Frames(3);
  drive.Frame({FrameDriver::Touch(1, kBegan, {150, 150})});
  EXPECT_EQ(stick->taps, 2);
  drive.Frame({FrameDriver::Touch(1, kEnded)});
  // The second hold came 5 frames after the first and its release one frame later, so about 12
  // frames of the window remain. A window restarted by the second hold would need about 17 and
  // break the limit of 14.
  int frames = 0;
  while (stick->taps > 0 && frames < 60) {
    drive.Frame();
    ++frames;
  }
  EXPECT_EQ(stick->taps, 0);
  EXPECT_LE(frames, 14);  // 0.3 s from the first hold, at 60 frames a second
  drive.Frames(30);       // and past the engine's own tap interval
  drive.Frame({FrameDriver::Touch(2, kBegan, {150, 150})});
  EXPECT_EQ(stick->taps, 1);
}

// One dead band setting, the finger's deflection as a share of full travel, and the value it
// should give. Rescaled, the rest of the travel is stretched to the full range: (0.6 - 0.2) / (1 -
// 0.2) = 0.5.
struct BandCase {
  float band;
  bool rescale;
  float deflection, expected;
};

// JoystickTest is already a gtest Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class DeadBandTest : public JoystickTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(DeadBandTest, SmallDeflectionsReadZeroAndTheRestMayBeRescaled) {
  const BandCase c = GetParam();
  TouchJoystick* stick = Make(100, 100);
  stick->deadBand = Vector2(c.band, c.band);
  stick->rescaleOutsideDeadBand = c.rescale;
  // A deflection of 0.6 puts the finger at x 180. The frame that takes hold also reads the value,
  // so one frame is enough.
  drive.Frame({FrameDriver::Touch(0, kBegan, {150 + 50 * c.deflection, 150})});
  EXPECT_NEAR(stick->value.x, c.expected, 1e-5f);
  // With a band of 1 and full deflection the rescaling formula alone would give 0 / 0, which is
  // not a number.
  EXPECT_TRUE(std::isfinite(stick->value.x));
}

INSTANTIATE_TEST_SUITE_P(Cases, DeadBandTest,
                         ::testing::Values(BandCase{0.2f, true, 0.6f, 0.5f}, BandCase{0.2f, true, -0.6f, -0.5f},
                                           BandCase{0.2f, true, 0.2f, 0.0f}, BandCase{0.2f, false, 0.6f, 0.6f},
                                           BandCase{0.2f, true, 0.1f, 0.0f},
                                           // At the edge the band lets the value through: unchanged without rescaling.
                                           BandCase{0.2f, false, 0.2f, 0.2f},
                                           // A band of 1 or more still gives a number, never a division by zero.
                                           BandCase{1.0f, true, 1.0f, 0.0f}));

TEST_F(JoystickTest, APadReadsTheFingerFromWhereItTookHold) {
  TouchJoystick* pad = Make(100, 100, true);
  // This point becomes the pad's zero, although the centre is (150, 150).
  drive.Frame({FrameDriver::Touch(0, kBegan, {120, 180})});
  EXPECT_TRUE(pad->IsHeld());
  EXPECT_FLOAT_EQ(pad->picture->color.a, 0.15f);
  // 50 pixels right of the hold point is full travel, with no vertical part. Measured from the
  // centre it would read 0.4 and 0.6.
  drive.Frame({FrameDriver::Touch(0, kMoved, {170, 180})});
  EXPECT_FLOAT_EQ(pad->value.x, 1);
  EXPECT_FLOAT_EQ(pad->value.y, 0);
  // Now 75 right and 25 down from the hold point: x is limited to 1 and y is -25 / 50.
  drive.Frame({FrameDriver::Touch(0, kMoved, {195, 155})});
  EXPECT_FLOAT_EQ(pad->value.x, 1);
  EXPECT_FLOAT_EQ(pad->value.y, -0.5f);
  // Unlike a stick, a pad's picture stays where it is under the finger; only its alpha shows the
  // hold.
  EXPECT_TRUE(pad->picture->pixelInset == Rect(100, 100, 100, 100));
  drive.Frame({FrameDriver::Touch(0, kEnded)});
  EXPECT_FLOAT_EQ(pad->picture->color.a, 0.025f);
}

TEST_F(JoystickTest, HidingListsTheJoysticksAgain) {
  TouchJoystick* a = Make(100, 100);
  Make(400, 100);
  drive.Frame();
  EXPECT_EQ(TouchJoystick::allJoysticks.size(), 2u);
  // Hiding only clears the flag; the list itself shrinks in the next frame, when it is built again
  // without the hidden stick.
  a->Hide();
  EXPECT_FALSE(TouchJoystick::joysticksListed);
  drive.Frame();
  EXPECT_EQ(TouchJoystick::allJoysticks.size(), 1u);
}
