/*
 * Plays taps, holds, twists and pinches to a TouchWalkControl and follows its state machine from
 * waiting for a first touch to walking, rotating or zooming. Each touch goes in through the frame
 * driver, and the tests then read the state, the walk target, the yaw and the zoom. Expected
 * ground points come from the same camera the control looks through, so they hold for whatever
 * view it has. The fixture lets the character land first, so each test starts from rest on the
 * floor.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "control/touch_walk_control.h"
#include "engine/core/log.h"
#include "engine/input/screen.h"
#include "engine/physics/box_collider.h"
#include "support/frame_driver.h"

using namespace engine;
using game::LineOfSightZoomCamera;
using game::TouchWalkControl;
using game::TouchWalkState;
using testing_support::FrameDriver;

namespace {
constexpr TouchPhase kBegan = TouchPhase::Began, kMoved = TouchPhase::Moved, kEnded = TouchPhase::Ended;

// A character on a floor, watched from above and behind by a camera on a pivot; a jump button in
// the lower-right corner of the screen.
struct TouchWalkTest : ::testing::Test {
  void SetUp() override {
    Log::SetEcho(false);
    Screen::SetResolution(1024, 768);
    auto* floor = GameObject::Create("Floor");
    floor->AddComponent<BoxCollider>()->size = Vector3(200, 1, 200);
    floor->transform()->setPosition(Vector3(0, -0.5f, 0));
    GameObject::Create("SpawnPoint")->transform()->setPosition(Vector3(0, 1.0f, 0));
    pivot = GameObject::Create("Pivot")->transform();
    auto* camera = GameObject::Create("Camera");
    camera->transform()->SetParent(pivot, false);
    // 12 up and 12 back, tipped down by 45 degrees, the camera looks straight at the pivot's
    // origin.
    camera->transform()->setLocalPosition(Vector3(0, 12, -12));
    camera->transform()->setLocalRotation(Quaternion::Euler(45, 0, 0));
    view = camera->AddComponent<Camera>();
    auto* button = GameObject::Create("JumpButton")->AddComponent<ScreenImage>();
    button->pixelInset = Rect(900, 20, 100, 100);
    character = GameObject::Create("Character");
    character->AddComponent<CharacterController>();
    camera->AddComponent<LineOfSightZoomCamera>()->sightOrigin = character->transform();
    walk = character->AddComponent<TouchWalkControl>();
    walk->cameraObject = camera;
    walk->viewPivot = pivot;
    walk->jumpButton = button;
    walk->walkSpeed = 6;
    walk->jumpImpulse = 20;
    // Without this the character could still be falling when a test notes its height or presses
    // the jump button.
    drive.Frames(30);  // landed
  }
  void TearDown() override { Log::SetEcho(true); }
  // Where the floor's top is seen at a screen point.
  Vector3 Ground(Vector2 screen) const {
    const Ray ray = view->ScreenPointToRay(Vector3(screen.x, screen.y, 0));
    // Solves origin.y + t * direction.y = 0, the height of the floor's top. From y 12 with a
    // direction y of -0.707, t is about 17. The ray must point downward: a level one would divide
    // by zero.
    return ray.GetPoint(-ray.origin.y / ray.direction.y);
  }
  Vector3 Position() const { return character->transform()->position(); }
  // The screen point at a given angle around a centre, counted counterclockwise from the right as
  // screen y grows upward. Around (400, 400) with radius 200, 0 degrees is (600, 400).
  static Vector2 Around(Vector2 centre, float radius, float degrees) {
    const float r = degrees * 0.017453292f;
    return Vector2(centre.x + radius * std::cos(r), centre.y + radius * std::sin(r));
  }

  Engine eng;
  FrameDriver drive{eng};
  Transform* pivot = nullptr;
  Camera* view = nullptr;
  GameObject* character = nullptr;
  TouchWalkControl* walk = nullptr;
};
}  // namespace

TEST_F(TouchWalkTest, AQuickTapSendsTheCharacterToTheTappedPoint) {
  const Vector2 tap(700, 500);
  drive.Frame({FrameDriver::Touch(0, kBegan, tap)});
  EXPECT_EQ(walk->state, TouchWalkState::WaitSecondTouch);
  drive.Frames(3);
  // Lifting the finger before the hold delay ends starts the walk at once.
  drive.Frame({FrameDriver::Touch(0, kEnded)});
  EXPECT_EQ(walk->state, TouchWalkState::Walking);
  EXPECT_TRUE(walk->walking);
  // Worked out now and kept, so that no later movement of the camera can shift the point the
  // character is measured against.
  const Vector3 expected = Ground(tap);
  EXPECT_NEAR((walk->walkTarget - expected).magnitude(), 0, 0.05f);
  // Four seconds, enough for up to 24 units at the walk speed of 6.
  drive.Frames(240);
  Vector3 offset = expected - Position();
  // The character's position lies above the floor, so only the distance along the ground counts.
  offset.y = 0;
  EXPECT_LT(offset.magnitude(), 1.0f);
  EXPECT_FALSE(walk->walking);
  EXPECT_EQ(walk->state, TouchWalkState::WaitFirstTouch);
}

TEST_F(TouchWalkTest, AHeldFingerWalksOnlyAfterTheHoldDelayAndANearPointKeepsTheTarget) {
  drive.Frame({FrameDriver::Touch(0, kBegan, {700, 500})});
  // Frame times are sums of a float step, so 15 steps are not exactly 0.25 s: the delay is made
  // what they come to, for a frame that falls exactly on it.
  const float fifteenOn = static_cast<float>(Time::timeAsDouble() + 15 * static_cast<double>(drive.dt()));
  // Chosen so that touch time plus delay gives the very float the clock shows 15 frames on. A
  // plain 0.25 could land a rounding error to either side and leave the exact boundary untested.
  walk->holdDelay = fifteenOn - walk->firstTouchTime;
  ASSERT_NEAR(walk->holdDelay, 0.25f, 1e-6f);
  drive.Frames(14);
  EXPECT_EQ(walk->state, TouchWalkState::WaitSecondTouch);
  drive.Frame();  // exactly the delay has gone by: that is not yet past it
  // Confirms that this frame does fall exactly on the boundary; otherwise the state check after it
  // would prove nothing.
  ASSERT_EQ(walk->firstTouchTime + walk->holdDelay, Time::time());
  EXPECT_EQ(walk->state, TouchWalkState::WaitSecondTouch);
  drive.Frame();
  EXPECT_EQ(walk->state, TouchWalkState::Walking);
  const Vector3 target = walk->walkTarget;
  EXPECT_NEAR((target - Ground({700, 500})).magnitude(), 0, 0.05f);
  drive.Frame({FrameDriver::Touch(0, kEnded)});
  drive.Frames(240);
  ASSERT_FALSE(walk->walking);
  // Arrived: a finger on the ground right under the character is within the minimum distance,
  // so the target stays.
  const Vector3 at = Position();
  // Projects the floor point below the character, not its body. A ray through the body's centre
  // would meet the floor farther from the camera.
  const Vector3 screen = view->WorldToScreenPoint(Vector3(at.x, 0, at.z));
  drive.Frame({FrameDriver::Touch(1, kBegan, {screen.x, screen.y})});
  // 20 frames outlast the 15-frame delay, so the hold does reach the walking state and the
  // unchanged target is not just a touch still waiting.
  drive.Frames(20);
  ASSERT_EQ(walk->state, TouchWalkState::Walking);
  EXPECT_TRUE(walk->walkTarget == target);
  EXPECT_LT((Position() - at).magnitude(), 0.5f);  // it only creeps by the short offset left
}

TEST_F(TouchWalkTest, TheJumpButtonJumpsOnTheGroundOnlyAndNeverSetsATarget) {
  const float ground = Position().y;
  // The middle of the button, which covers x 900 to 1000 and y 20 to 120.
  drive.Frame({FrameDriver::Touch(0, kBegan, {950, 70})});
  drive.Frames(40);  // the hold delay, then the jump
  EXPECT_GT(Position().y, ground + 1);
  const float risen = walk->airVelocity.y;
  // The finger is still on the button. Another jump would push the upward speed back up, so a
  // falling value shows there was none.
  drive.Frames(5);
  EXPECT_LT(walk->airVelocity.y, risen) << "no new jump in the air";
  EXPECT_FALSE(walk->walking);
  // The target still has its starting value, so the touch was not also taken as a point on the
  // ground.
  EXPECT_TRUE(walk->walkTarget == Vector3::zero());
}

TEST_F(TouchWalkTest, TwoFingersInOneFrameAreBothTrackedAndTheNextFrameDecides) {
  const Vector2 a(400, 400), b(600, 400);
  // Both fingers come down together, so the wait for a second touch is skipped. A gesture needs
  // movement to compare, which the next frame brings.
  drive.Frame({FrameDriver::Touch(0, kBegan, a), FrameDriver::Touch(1, kBegan, b)});
  EXPECT_EQ(walk->state, TouchWalkState::WaitGesture);
  EXPECT_EQ(walk->fingerIds[0], 0);
  EXPECT_EQ(walk->fingerIds[1], 1);
  // Turned by 2 degrees about the first finger: a twist, but turning is not enabled.
  drive.Frame({FrameDriver::Touch(1, kMoved, Around(a, 200, 2))});
  EXPECT_EQ(walk->state, TouchWalkState::Rotating);
  EXPECT_FLOAT_EQ(walk->targetYaw, 0);
  drive.Frame({FrameDriver::Touch(0, kEnded), FrameDriver::Touch(1, kEnded)});
  // One more frame after both fingers lift brings the state back to waiting for a first touch.
  drive.Frame();
  EXPECT_EQ(walk->state, TouchWalkState::WaitFirstTouch);
}

TEST_F(TouchWalkTest, ATwistTurnsTheTargetYawAndWrapsPastAFullTurn) {
  walk->rotateEnabled = true;
  walk->targetYaw = 359;
  const Vector2 a(400, 400);
  drive.Frame({FrameDriver::Touch(0, kBegan, a), FrameDriver::Touch(1, kBegan, Around(a, 200, 0))});
  // Three degrees clockwise add 3 to the yaw: 359 + 3 = 362, which wraps to 2.
  drive.Frame({FrameDriver::Touch(1, kMoved, Around(a, 200, -3))});  // clockwise on the screen
  ASSERT_EQ(walk->state, TouchWalkState::Rotating);
  EXPECT_NEAR(walk->targetYaw, 2, 0.01f);
  // The target yaw changes at once but the pivot turns toward it over the following frames.
  // DeltaAngle keeps the comparison right on either side of 0.
  drive.Frames(120);
  EXPECT_NEAR(Mathf::DeltaAngle(pivot->eulerAngles().y, 2), 0, 0.1f);
}

TEST_F(TouchWalkTest, APinchZoomsTheCameraAndFingersOnOneSpotAreNeither) {
  walk->zoomEnabled = true;
  walk->zoomThreshold = 10;
  walk->zoomRate = 0.5f;
  drive.Frame({FrameDriver::Touch(0, kBegan, {400, 400}), FrameDriver::Touch(1, kBegan, {600, 400})});
  drive.Frame({FrameDriver::Touch(1, kMoved, {650, 400})});
  ASSERT_EQ(walk->state, TouchWalkState::Zooming);
  // The fingers spread from 200 to 250 pixels, past the threshold of 10. The 50 pixels times the
  // rate of 0.5 over one sixtieth of a second give about 0.417.
  EXPECT_NEAR(walk->zoomRig->zoom, 50 * 0.5f / 60, 1e-4f);
  drive.Frame({FrameDriver::Touch(0, kEnded), FrameDriver::Touch(1, kEnded)});
  drive.Frame();

  walk->rotateEnabled = true;
  // Both gestures are enabled now, and the line between the fingers has no length. Its direction
  // is undefined, and dividing by that length would put a NaN in the yaw or the zoom that later
  // frames would carry on.
  drive.Frame({FrameDriver::Touch(2, kBegan, {300, 300}), FrameDriver::Touch(3, kBegan, {300, 300})});
  drive.Frame({FrameDriver::Touch(3, kMoved, {300, 300})});
  EXPECT_EQ(walk->state, TouchWalkState::WaitGesture);
  EXPECT_TRUE(std::isfinite(walk->targetYaw));
  EXPECT_TRUE(std::isfinite(walk->zoomRig->zoom));
}
