/*
 * Feeds scripted stick and button events through real frames and checks what the two input
 * adapters hand to the motor. The adapter sits on the same object as the CapsuleMotor and fills
 * moveInput and jumpInput, which the tests read straight after the frame. One adapter works in the
 * character's own frame and the other in the view's, so the tests turn the body or the camera and
 * compare world directions.
 */
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "literals.h"
#include "motor/camera_relative_motor_input.h"
#include "motor/capsule_motor.h"
#include "motor/first_person_motor_input.h"
#include "motor/motor_fixture.h"

using namespace engine;
using game::CameraRelativeMotorInput;
using game::CapsuleMotor;
using game::FirstPersonMotorInput;
using motor_test::Axis;
using motor_test::Box;
using motor_test::Button;
namespace literals = game::literals;

namespace {

struct AdapterTest : motor_test::WorldTest {
  void SetUp() override {
    Box("Ground", {0, -0.5f, 0}, {100, 1, 100});
    view = GameObject::Create("View");
    view->tag = "MainCamera";
    view->AddComponent<Camera>();
    body = Character({0, 0, 0});
    motor = body->AddComponent<CapsuleMotor>();
  }
  // Both axes arrive in one frame and keep their values afterwards, so later frames without events
  // still see the stick held.
  void Stick(float h, float v) {
    drive.Frame({Axis(literals::horizontalAxisName, h), Axis(literals::verticalAxisName, v)});
  }
  GameObject* view = nullptr;
  GameObject* body = nullptr;
  CapsuleMotor* motor = nullptr;
};

struct ShapeCase {
  float h, v, length;
};
// Length is min(1, |stick|) squared: 0.5 gives 0.25, while (1, 1) has length 1.41, is clamped and
// stays 1.
const ShapeCase kShapes[] = {{0.5f, 0, 0.25f}, {0, -0.5f, 0.25f}, {1, 1, 1}, {-1, 1, 1}, {0.6f, 0.8f, 1}, {0, 0, 0}};

}  // namespace

// The strength is clamped to 1 and squared; the direction stays. Both adapters shape alike.
TEST_F(AdapterTest, StickStrengthIsClampedAndSquaredByBothAdapters) {
  body->AddComponent<FirstPersonMotorInput>();
  for (const ShapeCase& c : kShapes) {
    Stick(c.h, c.v);
    EXPECT_NEAR(motor->moveInput.magnitude(), c.length, 1e-4) << c.h << "," << c.v;
    // A zero vector has no direction to compare.
    if (c.length > 0) {
      EXPECT_NEAR(Vector3::Angle(motor->moveInput, Vector3(c.h, 0, c.v)), 0, 0.01);
    }
  }
  // Removed at once, so that only one adapter writes moveInput in the second half.
  Object::DestroyImmediate(body->GetComponent<FirstPersonMotorInput>());
  view->transform()->setEulerAngles({90, 0, 0});  // straight down, screen up = world +z
  auto* relative = body->AddComponent<CameraRelativeMotorInput>();
  relative->turnToMotion = false;
  for (const ShapeCase& c : kShapes) {
    Stick(c.h, c.v);
    EXPECT_NEAR(motor->moveInput.magnitude(), c.length, 1e-4) << c.h << "," << c.v;
  }
}

TEST_F(AdapterTest, FirstPersonInputIsReadInTheCharactersFrameAndTheJumpButtonIsPassedOn) {
  body->AddComponent<FirstPersonMotorInput>();
  // A yaw of 90 turns the character's forward to world +x, so stick forward must come out as
  // right.
  body->transform()->setEulerAngles({0, 90, 0});
  Stick(0, 1);
  EXPECT_EQ(motor->moveInput, Vector3::right());
  EXPECT_FALSE(motor->jumpInput);
  drive.Frame({Button(literals::jumpButtonName, true)});
  EXPECT_TRUE(motor->jumpInput);
  drive.Frame({Button(literals::jumpButtonName, false)});
  EXPECT_FALSE(motor->jumpInput);
}

struct ViewCase {
  Vector3 cameraEuler;
  float h, v;
  Vector3 expected;  // moveInput
};

TEST_F(AdapterTest, CameraRelativeInputFollowsTheViewLaidOntoTheGround) {
  auto* relative = body->AddComponent<CameraRelativeMotorInput>();
  // With turning off, the body keeps its rotation and only the camera decides the result.
  relative->turnToMotion = false;
  for (ViewCase c : {ViewCase{{90, 0, 0}, 0, 1, {0, 0, 1}},     // straight down: screen up is +z
                     ViewCase{{90, 90, 0}, 0, 1, {1, 0, 0}},    // straight down, turned: screen up is +x
                     ViewCase{{90, 0, 0}, 1, 0, {1, 0, 0}},
                     ViewCase{{30, 0, 0}, 0, 1, {0, 0, 1}},     // looking ahead and down
                     ViewCase{{30, 180, 0}, 1, 0, {-1, 0, 0}}}) {
    view->transform()->setEulerAngles(c.cameraEuler);
    Stick(c.h, c.v);
    EXPECT_NEAR(motor->moveInput.y, 0, 1e-4);
    EXPECT_NEAR(Vector3::Distance(motor->moveInput, c.expected), 0, 1e-3)
        << c.cameraEuler.x << "/" << c.cameraEuler.y << " " << motor->moveInput.x << "," << motor->moveInput.z;
  }
}

TEST_F(AdapterTest, TheCharacterTurnsTowardItsMotionAtTheTurnSpeedAndNotWithoutInput) {
  view->transform()->setEulerAngles({90, 0, 0});
  auto* relative = body->AddComponent<CameraRelativeMotorInput>();
  relative->maxTurnSpeed = 90;
  Stick(0, 0);
  // Without input there is no direction to turn to, so the rotation must stay as it was.
  drive.Frames(30);
  EXPECT_NEAR(Quaternion::Angle(body->transform()->rotation(), Quaternion::identity()), 0, 1e-3);
  Stick(1, 0);  // toward +x, a quarter turn away
  // With the frame inside Stick this makes 30 frames, half a second at 90 degrees per second: 45
  // degrees.
  drive.Frames(29);
  EXPECT_NEAR(body->transform()->eulerAngles().y, 45, 1);
  // Forty frames would allow 60 degrees more but only 45 are left, so this also shows that the
  // turn stops at its goal.
  drive.Frames(40);
  EXPECT_NEAR(body->transform()->eulerAngles().y, 90, 0.01);
  EXPECT_NEAR(body->transform()->up().y, 1, 1e-5);
  Stick(0, 0);
  drive.Frames(10);
  EXPECT_NEAR(body->transform()->eulerAngles().y, 90, 0.01);
  EXPECT_EQ(motor->moveInput, Vector3::zero());
}

TEST_F(AdapterTest, TurnTowardsReachesItsGoalWithoutOvershootOrDivisionByZero) {
  Vector3 f = Vector3::forward();
  // Equal directions have a zero angle between them, the case where dividing by that angle would
  // fail.
  EXPECT_EQ(CameraRelativeMotorInput::TurnTowards(f, f, 0), f);
  EXPECT_NEAR(Vector3::Angle(CameraRelativeMotorInput::TurnTowards(f, Vector3::right(), 30), f), 30, 1e-3);
  // The step of 120 is larger than the 90 degrees between the two, so the result is exactly the
  // goal.
  EXPECT_EQ(CameraRelativeMotorInput::TurnTowards(f, Vector3::right(), 120), Vector3::right());
}
