/*
 * Five small camera and motion components are attached to fresh objects, stepped by real engine
 * frames and judged by the transforms, velocities or projection matrix they leave behind. Each
 * test sets the component's fields first, runs frames through the FrameDriver and then reads the
 * result, so the order of setting up, stepping and checking matters. Several tests run one frame
 * merely to let a component take its starting state before the object is disturbed. Expected
 * values come from geometry or a spring formula rather than from recorded output.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "control/camera_helpers.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/camera.h"
#include "support/frame_driver.h"

using namespace engine;
using namespace game;
using testing_support::FrameDriver;

namespace {
struct HelperTest : ::testing::Test {
  // Echo is a static setting that outlives the test, so TearDown has to switch it back on for
  // whatever runs next.
  void SetUp() override { Log::SetEcho(false); }
  void TearDown() override { Log::SetEcho(true); }
  Engine eng;
  // Declared after eng because it is built from it: members are constructed in order of
  // declaration and destroyed in reverse.
  FrameDriver drive{eng};
};
}  // namespace

TEST_F(HelperTest, PositionLinkFollowsAndFacesOnlyWhenAsked) {
  auto* target = GameObject::Create("Target")->transform();
  auto* follower = GameObject::Create("Follower");
  // A yaw of 30 that differs from the target's 90 shows whether the facing was copied.
  follower->transform()->setRotation(Quaternion::Euler(0, 30, 0));
  auto* link = follower->AddComponent<PositionLink>();
  link->target = target;
  target->setPosition(Vector3(3, 4, 5));
  target->setRotation(Quaternion::Euler(0, 90, 0));
  drive.Frame();
  EXPECT_TRUE(follower->transform()->position() == Vector3(3, 4, 5));
  EXPECT_NEAR(follower->transform()->eulerAngles().y, 30, 1e-3f);
  link->copyFacing = true;
  drive.Frame();
  EXPECT_NEAR((follower->transform()->forward() - Vector3::right()).magnitude(), 0, 1e-4f);
}

TEST_F(HelperTest, PlanarSmoothFollowEasesXAndYAndLeavesZ) {
  auto* target = GameObject::Create("Target")->transform();
  target->setPosition(Vector3(10, 10, 50));
  auto* follower = GameObject::Create("Follower");
  follower->transform()->setPosition(Vector3(0, 0, -3));
  follower->AddComponent<PlanarSmoothFollow>()->target = target;
  drive.Frames(18);  // 0.3 s, the smoothing time: 1 - 3 e^-2 of the way
  const Vector3 p = follower->transform()->position();
  // A critically damped spring with rate 2/T still has (1 + 2) e^-2 of the way to go after its
  // smoothing time T, so x should be about 5.94 of 10.
  EXPECT_NEAR(p.x, 10 * (1 - 3 * std::exp(-2.0f)), 0.05f);
  EXPECT_NEAR(p.y, p.x, 1e-4f);
  EXPECT_FLOAT_EQ(p.z, -3);
  drive.Frames(240);
  EXPECT_NEAR(follower->transform()->position().x, 10, 1e-2f);
}

// Degrees about local x. low and high count from the start angle, while start, turnedTo and
// expected are angles in their own right: with -10, 10 and a start of 20, the range is 10 to 30.
struct LimitCase {
  float low, high, start, turnedTo, expected;
};

class RotationLimitTest : public HelperTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(RotationLimitTest, SnapsToTheNearerLimitOnlyOutsideTheRange) {
  const LimitCase c = GetParam();
  auto* door = GameObject::Create("Door");
  door->transform()->setLocalEulerAngles(Vector3(c.start, 0, 0));
  auto* limit = door->AddComponent<RotationLimit>();
  limit->lowAngle = c.low;
  limit->highAngle = c.high;
  // This frame runs at the start angle, before the door is turned, so that the limits are measured
  // from there and not from turnedTo.
  drive.Frame();
  door->transform()->setLocalEulerAngles(Vector3(c.turnedTo, 0, 0));
  drive.Frame();
  // Compared as an angle difference because Euler angles may come back wrapped, such as 330 for
  // -30.
  EXPECT_NEAR(Mathf::DeltaAngle(door->transform()->localEulerAngles().x, c.expected), 0, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Cases, RotationLimitTest,
                         ::testing::Values(LimitCase{-30, 30, 0, 40, 30},     // 70 from low, 10 from high
                                           LimitCase{-30, 30, 0, 20, 20},     // inside: left alone
                                           LimitCase{-30, 30, 0, -45, -30},
                                           LimitCase{0, 0, 10, 25, 10},       // both 0: back to the start
                                           LimitCase{-10, 10, 20, 35, 30}));  // relative to the start

TEST_F(HelperTest, TiltRollBodyPushesByTheTiltAndRollsTheWayItMoves) {
  auto* ball = GameObject::Create("Ball");
  ball->AddComponent<SphereCollider>()->radius = 0.5f;
  auto* body = ball->AddComponent<Rigidbody>();
  body->useGravity = false;
  auto* roll = ball->AddComponent<TiltRollBody>();
  drive.Frame();
  // Radius 0.5 gives 2 * pi * 0.5, so travel of pi / 4 is a quarter turn and carries the ball's up
  // onto world forward.
  EXPECT_NEAR(roll->rollCircumference, 3.14159f, 1e-4f);
  // Moved a quarter of its circumference along +z by something else: a quarter turn about x.
  ball->transform()->setPosition(Vector3(0, 0, 3.14159f / 4));
  drive.Frame();
  EXPECT_NEAR((ball->transform()->up() - Vector3::forward()).magnitude(), 0, 1e-3f);
  EXPECT_TRUE(body->velocity() == Vector3::zero()) << "no force without a scale";

  roll->forceScale = 600;
  // Tilt along the device's x has to come out as motion along world z, with nothing left on world
  // x.
  drive.Frame({FrameDriver::Tilt(Vector3(0.5f, 0, -1))});  // tipped to the right
  drive.Frames(30);
  EXPECT_GT(body->velocity().z, 0.5f);
  EXPECT_NEAR(body->velocity().x, 0, 1e-4f);
}

TEST_F(HelperTest, ObliqueClipIsTheSameAppliedOnceOrTwice) {
  auto* go = GameObject::Create("Camera");
  go->transform()->setPosition(Vector3(1, 5, -8));
  go->transform()->setRotation(Quaternion::Euler(25, 10, 0));
  auto* cam = go->AddComponent<Camera>();
  auto* plane = GameObject::Create("Plane")->transform();
  plane->setPosition(Vector3(0, 2, 0));
  go->AddComponent<ObliqueClipCamera>()->clipPlane = plane;
  drive.Frame();
  // The second frame starts from a projection that is already oblique. Clipping built on top of
  // the previous result would change these entries from frame to frame.
  const Matrix4x4 once = cam->projectionMatrix();
  drive.Frame();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(cam->projectionMatrix()[i], once[i], 1e-4f) << i;
  // A point on the plane lies on the near plane: depth -1 after the divide.
  const Vector4 clip = once * Vector4(cam->worldToCameraMatrix().MultiplyPoint(Vector3(0.5f, 2, 3)), 1);
  EXPECT_NEAR(clip.z / clip.w, -1, 1e-3f);
}
