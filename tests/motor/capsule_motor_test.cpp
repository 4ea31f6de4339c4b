#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "motor/capsule_motor.h"
#include "motor/motor_fixture.h"

using namespace engine;
using game::CapsuleMotor;
using game::PlatformTransferMode;
using motor_test::Box;
using motor_test::MessageCounter;
using motor_test::PlatformDriver;

namespace {

struct MotorTest : motor_test::WorldTest {
  void SetUp() override {
    ground = Box("Ground", {0, -0.5f, 0}, {200, 1, 200});
    MakeCharacter({0, 0, 0});
  }
  void MakeCharacter(Vector3 feet) {
    body = Character(feet);
    counter = body->AddComponent<MessageCounter>();
    motor = body->AddComponent<CapsuleMotor>();
  }
  Vector3 Position() const { return body->transform()->position(); }
  Vector3 Horizontal(Vector3 v) const { return {v.x, 0, v.z}; }
  // Runs frames until `done` or the time limit; returns whether it happened.
  bool RunUntil(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      drive.Frame();
      if (done()) return true;
    }
    return false;
  }

  GameObject* ground = nullptr;
  GameObject* body = nullptr;
  MessageCounter* counter = nullptr;
  CapsuleMotor* motor = nullptr;
};

struct EllipseCase {
  Vector3 dir;
  float speed;
};

}  // namespace

// Forward 10, sideways 5: the top speed lies on the ellipse through those two.
TEST_F(MotorTest, TopSpeedFollowsTheEllipseOfForwardAndSidewaysSpeed) {
  motor->movement.forwardSpeed = 10;
  motor->movement.sidewaysSpeed = 5;
  motor->movement.backwardSpeed = 4;
  const float diag = 10 * 5 / std::sqrt(10 * 10 * 0.5f + 5 * 5 * 0.5f);  // 6.32
  for (EllipseCase c : {EllipseCase{{0, 0, 1}, 10}, EllipseCase{{1, 0, 0}, 5}, EllipseCase{{-1, 0, 0}, 5},
                        EllipseCase{{1, 0, 1}, diag}, EllipseCase{{0, 0, -1}, 4}, EllipseCase{{0, 0, 0.3f}, 10},
                        EllipseCase{{0, 0, 0}, 0}}) {
    EXPECT_NEAR(motor->SpeedLimitInDirection(c.dir), c.speed, 1e-3) << c.dir.x << "," << c.dir.z;
  }
  // Through the real step: full input on the diagonal settles on the ellipse, and the
  // character's turn matters (its local frame is what forward means).
  body->transform()->setRotation(Quaternion::Euler(0, 90, 0));
  motor->moveInput = Vector3(1, 0, 1).normalized();  // world diagonal = local diagonal (x back)
  drive.Frames(60);
  Vector3 v = Horizontal(motor->movement.velocity);
  EXPECT_NEAR(v.magnitude(), motor->SpeedLimitInDirection(body->transform()->InverseTransformDirection(motor->moveInput)), 0.05);
  EXPECT_TRUE(motor->IsGrounded());
}

TEST_F(MotorTest, ZeroInputFromRestStaysAtRestAndSpeedReachesTheLimitAtTheGroundAcceleration) {
  drive.Frames(30);
  EXPECT_EQ(Horizontal(motor->movement.velocity), Vector3::zero());
  EXPECT_NEAR(Position().x, 0, 1e-5);
  EXPECT_NEAR(Position().z, 0, 1e-5);
  EXPECT_TRUE(motor->IsGrounded());
  motor->moveInput = Vector3::forward();
  drive.Frames(12);  // 0.2 s at 30 units/s²: 6 units/s
  EXPECT_NEAR(motor->movement.velocity.z, 6, 0.7);
  drive.Frames(60);
  EXPECT_NEAR(motor->movement.velocity.z, 10, 0.01);
  EXPECT_NEAR(motor->movement.velocity.x, 0, 1e-4);
}

// The button has been held since `early` seconds before the landing that would come.
class JumpBufferTest : public MotorTest, public ::testing::WithParamInterface<std::pair<float, bool>> {};

TEST_P(JumpBufferTest, APressShortlyBeforeLandingJumpsOnLanding) {
  auto [early, jumps] = GetParam();
  body->transform()->setPosition({0, 4, 0});
  motor->isGrounded = false;
  // Find when it lands without pressing.
  ASSERT_TRUE(RunUntil([&] { return counter->lands > 0; }, 3));
  float landing = Time::time();
  // Again from the same height, pressing `early` before that time.
  Object::DestroyImmediate(body);
  MakeCharacter({0, 3, 0});
  motor->isGrounded = false;
  float start = Time::time();
  while (Time::time() - start < landing - early - 1e-4f) drive.Frame();
  motor->jumpInput = true;
  ASSERT_TRUE(RunUntil([&] { return counter->lands > 0; }, 3));
  drive.Frames(3);
  EXPECT_EQ(counter->jumps, jumps ? 1 : 0);
  EXPECT_EQ(motor->IsJumping(), jumps);
}

INSTANTIATE_TEST_SUITE_P(Presses, JumpBufferTest,
                         ::testing::Values(std::pair{0.15f, true}, std::pair{0.25f, false}));

TEST_F(MotorTest, AHeldJumpCancelsGravityForExtraHeightOverTheJumpSpeed) {
  drive.Frames(5);
  motor->jumpInput = true;
  ASSERT_TRUE(RunUntil([&] { return motor->IsJumping(); }, 1));
  float start = motor->jumping.jumpStartTime;
  float rise = motor->movement.velocity.y;
  EXPECT_NEAR(rise, std::sqrt(2 * 1.0f * 10), 0.25);
  // While held the rise stays; it starts to fall off after extraHeight / sqrt(2 g h) = 0.917 s.
  float boostEnd = -1;
  RunUntil([&] {
    if (motor->movement.velocity.y < rise - 0.5f && boostEnd < 0) boostEnd = Time::time() - start;
    return boostEnd >= 0;
  }, 2);
  EXPECT_NEAR(motor->JumpBoostDuration(), 4.1f / std::sqrt(20.0f), 1e-4);
  EXPECT_NEAR(boostEnd, 0.917f, 0.1f);
  EXPECT_TRUE(motor->jumping.holdingJump);
  // Releasing the button ends the hold.
  motor->jumpInput = false;
  drive.Frames(2);
  EXPECT_FALSE(motor->jumping.holdingJump);
}

TEST_F(MotorTest, AJumpWithNoBaseHeightDoesNotHangWhileTheButtonIsHeld) {
  motor->jumping.baseHeight = 0;
  body->transform()->setPosition({0, 6, 0});
  motor->isGrounded = false;
  motor->jumping.isJumping = motor->jumping.holdingJump = true;
  motor->jumpInput = true;
  drive.Frames(30);
  EXPECT_LT(motor->movement.velocity.y, -3);
}

TEST_F(MotorTest, ACeilingEndsTheHeldBoostAndTheRiseIsTakenFromTheMeasuredMotion) {
  Box("Ceiling", {0, 2.6f, 0}, {10, 0.2f, 10});  // 0.5 above the head
  drive.Frames(5);
  motor->jumpInput = true;
  ASSERT_TRUE(RunUntil([&] { return motor->IsTouchingCeiling(); }, 1));
  EXPECT_FALSE(motor->jumping.holdingJump);
  // Cut short: the rise kept is what the capsule really moved, less than the jump speed.
  EXPECT_LT(motor->movement.velocity.y, std::sqrt(20.0f) - 1);
  EXPECT_LT(Position().y, 2.5f - 1.0f + 0.01f);
  drive.Frames(6);
  EXPECT_LT(motor->movement.velocity.y, 0);  // held, but no boost once the ceiling ended it
  ASSERT_TRUE(RunUntil([&] { return motor->IsGrounded(); }, 2));
  EXPECT_EQ(counter->lands, 1);
}

TEST_F(MotorTest, FallingNeverExceedsTheTerminalSpeed) {
  body->transform()->setPosition({0, 150, 0});
  motor->isGrounded = false;
  float fastest = 0;
  RunUntil([&] {
    fastest = std::max(fastest, -motor->movement.velocity.y);
    return false;
  }, 4);
  EXPECT_NEAR(fastest, 20, 1e-3);
}

TEST_F(MotorTest, WalkingOffALedgeGivesBackThePushDownAndFallsOnce) {
  Object::DestroyImmediate(ground);
  Box("Ledge", {0, -0.5f, 0}, {4, 1, 4});
  Box("Below", {0, -5.5f, 0}, {50, 1, 50});
  drive.Frames(5);
  motor->moveInput = Vector3::forward();
  float yBefore = Position().y;
  bool lost = false;
  float yAfter = 0;
  motor->stepInFixedUpdate = false;  // one step per frame, so the step that loses ground is the frame's
  for (int i = 0; i < 120 && !lost; ++i) {
    yBefore = Position().y;
    drive.Frame();
    if (!motor->IsGrounded()) {
      lost = true;
      yAfter = Position().y;
    }
  }
  ASSERT_TRUE(lost);
  // Pushed down by max(stepOffset, stride) and given it back: only the fall of one step remains.
  EXPECT_NEAR(yAfter, yBefore, 0.02f);
  EXPECT_GT(Position().z, 1.9f);
  ASSERT_TRUE(RunUntil([&] { return motor->IsGrounded(); }, 3));
  EXPECT_EQ(counter->falls, 1);
  EXPECT_EQ(counter->lands, 1);
  EXPECT_EQ(counter->jumps, 0);
}

// On the ground each step pushes down by max(step offset 0.3, stride 10 / 60 = 0.17), and the round
// foot eases over the edge on top of that: a drop of 0.45 is walked down, one of 0.6 is a fall. A
// push of the stride alone would make 0.45 a fall too.
TEST_F(MotorTest, ADropWithinTheStepOffsetIsWalkedDownAndADeeperOneIsAFall) {
  struct Case {
    float drop;
    int falls;
  };
  for (Case c : {Case{0.45f, 0}, Case{0.6f, 1}}) {
    SCOPED_TRACE(c.drop);
    Object::DestroyImmediate(ground);
    Object::DestroyImmediate(body);
    ground = Box("Upper", {0, -0.5f, 0}, {4, 1, 4});
    GameObject* lower = Box("Lower", {0, -0.5f - c.drop, 12}, {4, 1, 20});
    MakeCharacter({0, 0, 0});
    motor->stepInFixedUpdate = false;
    drive.Frames(5);
    ASSERT_TRUE(motor->IsGrounded());
    ASSERT_NEAR(motor->movement.forwardSpeed / 60, 0.167f, 0.001f);
    motor->moveInput = Vector3::forward();
    ASSERT_TRUE(RunUntil([&] { return Position().z > 4; }, 3));
    drive.Frames(10);
    EXPECT_EQ(counter->falls, c.falls);
    EXPECT_EQ(counter->lands, c.falls);
    EXPECT_TRUE(motor->IsGrounded());
    Object::DestroyImmediate(lower);
  }
}

TEST_F(MotorTest, ATurningPlatformTurnsTheRiderByItsYaw) {
  GameObject* disc = Box("Turntable", {0, 0.25f, 0}, {10, 0.5f, 10});
  auto* driver = disc->AddComponent<PlatformDriver>();
  body->transform()->setPosition({2, 1.5f, 0});
  drive.Frames(10);
  ASSERT_EQ(motor->platform.currentPlatform.get(), disc->transform());
  float yaw0 = body->transform()->eulerAngles().y;
  float disc0 = disc->transform()->eulerAngles().y;
  driver->yawSpeed = 45;
  drive.Frames(60);
  float turned = Mathf::DeltaAngle(disc0, disc->transform()->eulerAngles().y);
  EXPECT_NEAR(turned, 45, 1);
  EXPECT_NEAR(Mathf::DeltaAngle(yaw0, body->transform()->eulerAngles().y), turned, 1.5);
  // It rode the rim round: still 2 from the centre.
  Vector3 p = Position();
  EXPECT_NEAR(std::sqrt(p.x * p.x + p.z * p.z), 2, 0.1);
}

struct TransferCase {
  PlatformTransferMode mode;
  float minDrift, maxDrift;  // along the platform's motion, over ground, during a jump from it
};

class TransferTest : public MotorTest, public ::testing::WithParamInterface<TransferCase> {};

TEST_P(TransferTest, APlatformsVelocityIsKeptInTheAirAsTheModeSays) {
  const TransferCase c = GetParam();
  motor->platform.transferMode = c.mode;
  GameObject* deck = Box("Deck", {0, 0.25f, 0}, {60, 0.5f, 6});
  auto* driver = deck->AddComponent<PlatformDriver>();
  body->transform()->setPosition({0, 1.5f, 0});
  drive.Frames(10);
  driver->velocity = Vector3(3, 0, 0);
  drive.Frames(60);
  ASSERT_TRUE(motor->IsGrounded());
  EXPECT_NEAR(motor->platform.platformVelocity.x, 3, 0.01);
  float x0 = Position().x;
  motor->jumpInput = true;
  ASSERT_TRUE(RunUntil([&] { return motor->IsJumping(); }, 1));
  motor->jumpInput = false;
  float deckAtJump = deck->transform()->position().x;
  ASSERT_TRUE(RunUntil([&] { return !motor->IsJumping(); }, 3));
  float drift = Position().x - x0;
  float deckDrift = deck->transform()->position().x - deckAtJump;
  EXPECT_GE(drift, c.minDrift * deckDrift) << "drift " << drift << " deck " << deckDrift;
  EXPECT_LE(drift, c.maxDrift * deckDrift) << "drift " << drift << " deck " << deckDrift;
}

INSTANTIATE_TEST_SUITE_P(Modes, TransferTest,
                         ::testing::Values(TransferCase{PlatformTransferMode::None, -0.05f, 0.05f},
                                           TransferCase{PlatformTransferMode::OnStart, 0.02f, 0.5f},
                                           TransferCase{PlatformTransferMode::Continuous, 0.9f, 1.1f},
                                           TransferCase{PlatformTransferMode::Locked, 0.95f, 1.05f}));

// With Continuous the kept velocity stays while airborne; on landing on another platform it is
// taken off two fixed steps later (one frame more while still on that platform).
TEST_F(MotorTest, ContinuousTransferIsTakenOffAfterLandingOnANewPlatform) {
  GameObject* deck = Box("Deck", {0, 0.25f, 0}, {6, 0.5f, 6});
  auto* driver = deck->AddComponent<PlatformDriver>();
  Box("Dock", {8, 0.25f, 0}, {6, 0.5f, 6});
  body->transform()->setPosition({0, 1.5f, 0});
  drive.Frames(10);
  driver->velocity = Vector3(6, 0, 0);
  drive.Frames(10);
  driver->velocity = Vector3::zero();  // it stops under the character: the character flies on
  motor->platform.platformVelocity = Vector3(6, 0, 0);
  motor->jumpInput = true;
  ASSERT_TRUE(RunUntil([&] { return motor->IsJumping(); }, 1));
  motor->jumpInput = false;
  EXPECT_NEAR(motor->movement.inheritedVelocity.x, 6, 0.01);
  drive.Frames(20);
  EXPECT_GT(motor->movement.velocity.x, 5.5f);  // kept in the air
  ASSERT_TRUE(RunUntil([&] { return motor->IsGrounded(); }, 2));
  EXPECT_GT(Position().x, 5.5f);  // on the dock
  EXPECT_EQ(motor->movement.inheritedVelocity, Vector3::zero());
  drive.Frames(30);
  EXPECT_NEAR(motor->movement.velocity.x, 0, 0.05);
  float x = Position().x;
  drive.Frames(30);
  EXPECT_NEAR(Position().x, x, 0.01);  // stands still on the dock
}

struct SlopeCase {
  float degrees;
  bool slides;
};

class SlopeTest : public MotorTest, public ::testing::WithParamInterface<SlopeCase> {};

TEST_P(SlopeTest, SlopesSteeperThanTheLimitSlideAndGentlerOnesHold) {
  const SlopeCase c = GetParam();
  // A ramp rising toward +z; the character is set on its middle.
  Box("Ramp", {0, 10, 0}, {10, 1, 30}, {-c.degrees, 0, 0});
  float rad = c.degrees * Mathf::Deg2Rad;
  Vector3 onTop = Vector3(0, std::cos(rad) * 0.5f, -std::sin(rad) * 0.5f) + Vector3(0, std::sin(rad) * 5, std::cos(rad) * 5);
  body->transform()->setPosition(onTop + Vector3(0, 11.2f, 0));
  drive.Frames(20);
  EXPECT_EQ(motor->IsSliding(), c.slides);
  EXPECT_TRUE(motor->IsGrounded());
  float z0 = Position().z;
  drive.Frames(20);
  if (c.slides) EXPECT_LT(Position().z - z0, -3) << "slid " << Position().z - z0;
  else EXPECT_NEAR(Position().z, z0, 0.05);
}

// 44 and 46 sit either side of the controller's 45 degrees.
INSTANTIATE_TEST_SUITE_P(Ramps, SlopeTest,
                         ::testing::Values(SlopeCase{20, false}, SlopeCase{40, false}, SlopeCase{44, false},
                                           SlopeCase{46, true}, SlopeCase{60, true}));

TEST_F(MotorTest, SetVelocityLeavesTheGroundAndTellsTheObject) {
  drive.Frames(5);
  motor->SetVelocity({0, 8, 0});
  EXPECT_FALSE(motor->IsGrounded());
  EXPECT_EQ(counter->external, 1);
  drive.Frames(10);
  EXPECT_GT(Position().y, 1.5f);
  EXPECT_EQ(counter->falls, 0);
}

TEST_F(MotorTest, WithoutControlTheInputIsClearedAndNoJumpStarts) {
  drive.Frames(5);
  motor->SetControlEnabled(false);
  motor->moveInput = Vector3::forward();
  motor->jumpInput = true;
  drive.Frames(30);
  EXPECT_EQ(motor->GetMoveInput(), Vector3::zero());
  EXPECT_NEAR(Position().z, 0, 1e-4);
  EXPECT_EQ(counter->jumps, 0);
}

TEST_F(MotorTest, AFrameOfNoTimeMeasuresNoVelocity) {
  motor->stepInFixedUpdate = false;
  motor->moveInput = Vector3::forward();
  drive.Frames(30);
  float before = motor->movement.velocity.z;
  testing_support::FrameDriver paused{eng, 0.0f};
  paused.Frames(3);
  EXPECT_TRUE(std::isfinite(motor->movement.velocity.z));
  EXPECT_NEAR(motor->movement.velocity.z, before, 0.5);
  drive.Frames(5);
  EXPECT_NEAR(motor->movement.velocity.z, 10, 0.5);
}

// Landing on a platform that moves, the motor takes the platform's velocity off its own after
// two fixed steps (and the frame's update when still on that platform): the velocity it would
// have brought along is gone, so it slips back briefly over the deck.
TEST_F(MotorTest, LandingOnAMovingPlatformTakesItsVelocityOffTwoFixedStepsLater) {
  GameObject* deck = Box("Deck", {0, 0.06f, 0}, {20, 0.12f, 20});
  deck->AddComponent<PlatformDriver>()->velocity = Vector3(3, 0, 0);
  body->transform()->setPosition({0, 2.5f, 0});
  motor->isGrounded = false;
  uint64_t landedStep = 0;
  int landedFrame = -1, takenFrame = -1, twoStepsFrame = -1;
  uint64_t takenStep = 0;
  for (int f = 0; f < 120 && takenFrame < 0; ++f) {
    drive.Frame();
    if (counter->lands == 1 && landedFrame < 0) {
      landedFrame = f;
      landedStep = Time::fixedStepCount();
    }
    if (landedFrame >= 0 && twoStepsFrame < 0 && Time::fixedStepCount() >= landedStep + 2) twoStepsFrame = f;
    if (landedFrame >= 0 && motor->movement.velocity.x < -2.0f) {
      takenFrame = f;
      takenStep = Time::fixedStepCount();
    }
  }
  ASSERT_GE(landedFrame, 0);
  ASSERT_GE(takenFrame, 0) << "the platform's velocity was never taken off";
  EXPECT_EQ(takenStep - landedStep, 2u);
  // Still on the same platform it waits for the frame as well: that is the frame of the second
  // step's Update, whose coroutines run after the fixed steps.
  EXPECT_EQ(takenFrame, twoStepsFrame);
  EXPECT_NEAR(motor->movement.velocity.x, -3, 0.05);
  // It slips back over the deck and then stands on it again.
  drive.Frames(60);
  EXPECT_NEAR(motor->movement.velocity.x, 0, 0.05);
  EXPECT_EQ(counter->lands, 1);
}
