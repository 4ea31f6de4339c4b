/*
 * Runs a TiltRunControl frame by frame on a long floor with made-up tilt and touch input, then
 * reads back the runner's position, speed and jump state. FrameDriver steps the engine at 60
 * frames a second, and tilt or a finger given in one frame stays in force until changed. Speed,
 * distance and the pause, held and over flags are statics shared with the game code, so the tests
 * set and read them directly. Most tests spend a first frame before they measure, and count frames
 * from 0 there.
 */
#include <gtest/gtest.h>

#include "control/tilt_run_control.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "run/boost_zone_start.h"
#include "run/run_controller.h"
#include "support/frame_driver.h"

using namespace engine;
using game::RunController;
using game::TiltRunControl;
using testing_support::FrameDriver;

namespace {
struct TiltRunTest : ::testing::Test {
  void SetUp() override {
    Log::SetEcho(false);
    auto* floor = GameObject::Create("Floor");
    auto* box = floor->AddComponent<BoxCollider>();
    // Centred half a unit down, the box has its top at y 0. It reaches from z -500 to 3500, so
    // there is floor under a start at z -10 and under the longest run here.
    box->size = Vector3(400, 1, 4000);
    floor->transform()->setPosition(Vector3(-20, -0.5f, 1500));
    GameObject* spawn = GameObject::Create("SpawnPoint");
    spawn->transform()->setPosition(Vector3(0, 1.2f, 0));
    runner = GameObject::Create("Runner");
    // The run goes along the body's local -y: tipped back a quarter turn, that is world +z.
    runner->transform()->setRotation(Quaternion::Euler(-90, 0, 0));
    runner->AddComponent<CharacterController>();
    pivot = GameObject::Create("Pivot")->transform();
    // With false the pivot keeps its own local pose under the tipped body, so its local x angle
    // starts at 0 and shows the pitch alone.
    pivot->SetParent(runner->transform(), false);
    control = runner->AddComponent<TiltRunControl>();
    control->pitchPivot = pivot;
  }
  void TearDown() override { Log::SetEcho(true); }
  Vector3 Position() const { return runner->transform()->position(); }

  // Members are built in this order: the driver takes the engine, and SetUp needs a live engine
  // before it creates objects.
  Engine eng;
  FrameDriver drive{eng};
  GameObject* runner = nullptr;
  Transform* pivot = nullptr;
  TiltRunControl* control = nullptr;
};
}  // namespace

// One accelerometer reading and the values expected for it: steer comes from acc.y, pitch from
// acc.x.
struct TiltCase {
  Vector3 acc;
  float steer, pitch;
};

class TiltValueTest : public ::testing::TestWithParam<TiltCase> {};

// The component stands alone, with no game object or scene, so the mapping is checked apart from
// the frame loop.
TEST_P(TiltValueTest, MapsTheDeviceTiltToSteerAndPitch) {
  TiltRunControl c;
  Vector2 t = c.TiltValue(GetParam().acc);
  EXPECT_NEAR(t.x, GetParam().steer, 1e-4);
  EXPECT_NEAR(t.y, GetParam().pitch, 1e-4);
}

// Steer fits (0.1 - y) / 0.9 outside a dead zone: y -0.55 gives 0.65 / 0.9 = 0.72222, while y 0
// and 0.09 give 0. Pitch has a slope of 2.5 on both sides of a flat stretch: x -0.8 gives (0.8 -
// 0.6) * 2.5 = 0.5, x -0.2 gives (0.2 - 0.4) * 2.5 = -0.5, and x -0.5 gives 0. An x of 0 also
// reads 0, not full backward pitch.
INSTANTIATE_TEST_SUITE_P(
    Cases, TiltValueTest,
    ::testing::Values(TiltCase{{0, 0, -1}, 0, 0},                  // lying flat
                      TiltCase{{-0.7f, 0.3f, -0.6f}, -0.22222f, 0.25f},
                      TiltCase{{-1.0f, 0, -0.1f}, 0, 1}, TiltCase{{-0.8f, 0, -0.1f}, 0, 0.5f},
                      TiltCase{{-0.5f, 0, -0.1f}, 0, 0}, TiltCase{{-0.2f, 0, -0.1f}, 0, -0.5f},
                      TiltCase{{-0.1f, 0, -0.1f}, 0, -0.75f}, TiltCase{{-0.8f, 0, 0.2f}, 0, 0},  // z not negative
                      TiltCase{{0, 0.55f, -1}, -0.5f, 0}, TiltCase{{0, -0.55f, -1}, 0.72222f, 0},
                      TiltCase{{0, -0.1f, -1}, 0.22222f, 0}, TiltCase{{0, 0.09f, -1}, 0, 0}));

TEST_F(TiltRunTest, RunsForwardOnTheGroundFromTheSpawnPointAndSpeedsUpEveryTwoSeconds) {
  drive.Frame();
  EXPECT_NEAR(Position().x, 0, 1e-4);
  EXPECT_EQ(TiltRunControl::runSpeed, 40);
  float z0 = Position().z;
  drive.Frames(60);
  EXPECT_TRUE(runner->GetComponent<CharacterController>()->isGrounded());
  EXPECT_NEAR(Position().z - z0, 40.0f, 0.5f);
  EXPECT_EQ(RunController::runDistance, static_cast<int>(Position().z));
  drive.Frames(59);  // frame 119: just short of 2 s
  EXPECT_EQ(TiltRunControl::runSpeed, 40);
  drive.Frame();  // frame 120
  EXPECT_EQ(TiltRunControl::runSpeed, 42);
  RunController::gamePaused = true;  // no rise while paused
  drive.Frames(120);
  EXPECT_EQ(TiltRunControl::runSpeed, 42);
}

TEST_F(TiltRunTest, SpeedStaysAtTheCapAndAHeldBoostSpeedRulesTheRun) {
  drive.Frame();
  TiltRunControl::runSpeed = 160;
  // Long enough to pass the two-second step at frame 120, where an uncapped speed would become
  // 162.
  drive.Frames(125);
  EXPECT_EQ(TiltRunControl::runSpeed, 160);
  TiltRunControl::runSpeed = 50;
  TiltRunControl::heldRunSpeed = 100;
  RunController::speedHeld = true;
  float z0 = Position().z;
  drive.Frames(120);
  // Two seconds at the held 100 make 200 units; the run's own speed of 50 would make only about
  // 100.
  EXPECT_NEAR(Position().z - z0, 200.0f, 2.0f);
  EXPECT_EQ(TiltRunControl::runSpeed, 52);  // still rising underneath
}

TEST_F(TiltRunTest, TiltSteersSidewaysAndPitchesThePivot) {
  drive.Frame({FrameDriver::Tilt({-0.7f, 0.3f, -0.6f})});
  float x0 = Position().x;
  drive.Frames(60);
  // A steer of -0.22222 moves the runner at 50 units a second times that, over the 60 frames since
  // x0 was read.
  EXPECT_NEAR(Position().x - x0, -11.111f, 0.3f);
  // Pitch 0.25 turns the pivot 6.25 degrees a second. It has turned for 61 frames, as the frame
  // that brought the tilt counts too. DeltaAngle reads an angle such as 353.6 as -6.4.
  EXPECT_NEAR(Mathf::DeltaAngle(0, pivot->localEulerAngles().x), -6.25f * 61 / 60, 0.05f);
}

TEST_F(TiltRunTest, SteeringStopsAtTheCourseEdgesInclusively) {
  drive.Frame();
  struct Case { float x; float accY; bool moves; };
  // A positive acc.y steers toward -x. Outward steering still works exactly on -45 and 10 and
  // stops just beyond them, while a runner already past the edge can steer back in.
  for (Case c : {Case{-45.0f, 0.5f, true}, Case{-45.1f, 0.5f, false}, Case{-45.1f, -0.5f, true},
                 Case{10.0f, -0.5f, true}, Case{10.1f, -0.5f, false}}) {
    Vector3 p = Position();
    p.x = c.x;
    runner->transform()->setPosition(p);
    drive.Frame({FrameDriver::Tilt({0, c.accY, -1})});
    EXPECT_EQ(std::abs(Position().x - c.x) > 1e-3f, c.moves) << "x " << c.x << " acc.y " << c.accY;
  }
}

TEST_F(TiltRunTest, JumpsOnlyWhenOneFingerRestsLongerThanTheDelay) {
  drive.Frames(10);
  auto down = FrameDriver::Touch(0, TouchPhase::Began);
  auto up = FrameDriver::Touch(0, TouchPhase::Ended);
  // A 0.1 s tap.
  drive.Frame({down});
  drive.Frames(5);
  drive.Frame({up});
  drive.Frames(20);
  EXPECT_EQ(control->airVelocity.y, 0);
  EXPECT_TRUE(control->jumpArmed);
  // Two fingers held 0.5 s.
  drive.Frame({down, FrameDriver::Touch(1, TouchPhase::Began)});
  drive.Frames(30);
  drive.Frame({up, FrameDriver::Touch(1, TouchPhase::Ended)});
  EXPECT_TRUE(control->jumpArmed);
  drive.Frames(20);
  // A 0.25 s hold jumps once, 0.2 s after the finger came down.
  drive.Frame({down});
  int jumpedAt = -1;
  // A jump clears jumpArmed, so the first frame that finds it false is the jump. If none comes,
  // jumpedAt stays -1 and the check below fails.
  for (int f = 1; f <= 15 && jumpedAt < 0; ++f) {
    drive.Frame();
    if (!control->jumpArmed) jumpedAt = f;
  }
  drive.Frame({up});
  EXPECT_EQ(jumpedAt, 12);
  EXPECT_GT(Position().y, 1.3f);
  drive.Frames(60);
  EXPECT_FALSE(control->jumpArmed);  // re-armed only by a later delayed jump on the ground
}

TEST_F(TiltRunTest, FallsWithDoubleGravityWithoutAFingerAndSingleWithOne) {
  drive.Frame();
  // Puts the runner high up at rest and uses up one frame, so that the next frame's change in
  // speed is a whole frame of free fall.
  auto lift = [&] {
    Vector3 p = Position();
    p.y = 40;
    runner->transform()->setPosition(p);
    control->airVelocity = Vector3::zero();
    drive.Frame();  // the first move off the ground
  };
  // The speed gravity adds in one frame, made positive.
  const float g = -Physics::gravity().y * drive.dt();
  lift();
  float v0 = control->airVelocity.y;
  drive.Frame();
  EXPECT_NEAR(control->airVelocity.y - v0, -2 * g, 1e-4);
  // The finger is down for only three frames by the time of the check, well under the jump delay,
  // so just the gravity differs.
  drive.Frame({FrameDriver::Touch(0, TouchPhase::Began)});
  lift();
  v0 = control->airVelocity.y;
  drive.Frame();
  EXPECT_NEAR(control->airVelocity.y - v0, -g, 1e-4);
}

TEST_F(TiltRunTest, DistanceIsWrittenOnlyAheadOfTheStartAndWhileTheRunLasts) {
  // At 40 units a second ten frames cover under 7 units, so the runner is still behind z 0; forty
  // frames bring it to about 16.
  GameObject::Find("SpawnPoint")->transform()->setPosition(Vector3(0, 1.2f, -10));
  RunController::runDistance = 77;
  drive.Frames(10);
  EXPECT_EQ(RunController::runDistance, 77);  // z still below 0
  drive.Frames(30);
  EXPECT_EQ(RunController::runDistance, static_cast<int>(Position().z));
  // Far beyond an int's range the distance stays at the top of it.
  Vector3 far = Position();
  // Converting a float this large straight to int is undefined in C++, so the distance has to be
  // limited before the cast.
  far.z = 1e30f;
  runner->transform()->setPosition(far);
  drive.Frame();
  EXPECT_EQ(RunController::runDistance, 2147483647);
  RunController::runOver = true;
  int kept = RunController::runDistance;
  drive.Frames(30);
  EXPECT_EQ(RunController::runDistance, kept);
}
