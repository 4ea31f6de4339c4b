/*
 * Drives a third-person walker and its follow camera through simulated frames at 60 to the second,
 * checking gaits, jumps, animation and camera placement. The fixture lays a floor and a main
 * camera, and the character is built later by a call in the test, so a test can change the scene
 * first. Input is fed in as axis, button and key events that stay in force until changed, and
 * results are read back from the walker's state, the transforms and the animation states. The
 * camera tests extend the same fixture, turning the walker before the camera component wakes so
 * that its first placement has work to do.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "engine/anim/animation.h"
#include "engine/anim/animation_clip.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "literals.h"
#include "motor/motor_fixture.h"
#include "motor/third_person_animated_controller.h"
#include "motor/third_person_follow_camera.h"

using namespace engine;
using game::ThirdPersonAnimatedController;
using game::ThirdPersonFollowCamera;
using game::ThirdPersonState;
using motor_test::Axis;
using motor_test::Box;
using motor_test::Button;
using motor_test::Key;
using motor_test::MessageCounter;
namespace literals = game::literals;

namespace {

// The curve swings the child named "Leg" from -20 to 20 degrees over one second. The path has to
// match the child that Walker() creates under the body.
std::shared_ptr<AnimationClip> Clip(const char* name, WrapMode mode = WrapMode::Loop) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = name;
  clip->wrapMode = mode;
  clip->SetCurve("Leg", Transform::StaticType(), "localEulerAngles.x", AnimationCurve::Linear(0, -20, 1, 20));
  return clip;
}

// A walker on a wide floor, seen by a main camera from behind (looking along +z).
struct WalkerTest : motor_test::WorldTest {
  void SetUp() override {
    // Centred at -0.5 with height 1, the box has its top at y = 0, so heights in the tests read as
    // heights above the floor.
    Box("Floor", {0, -0.5f, 0}, {400, 1, 400});
    view = GameObject::Create("View");
    view->tag = "MainCamera";
    view->transform()->setPosition({0, 3, -7});
    view->AddComponent<Camera>();
  }
  // Built inactive so the fields are set before Awake, as a scene file does.
  ThirdPersonAnimatedController* Walker(bool withClips = true, const char* missing = nullptr) {
    body = GameObject::Create("Walker");
    body->SetActive(false);
    body->transform()->setPosition({0, 0.02f, 0});
    GameObject::Create("Leg")->transform()->SetParent(body->transform(), false);
    auto* cc = body->AddComponent<CharacterController>();
    cc->center = Vector3(0, 1, 0);
    counter = body->AddComponent<MessageCounter>();
    animation = body->AddComponent<Animation>();
    walker = body->AddComponent<ThirdPersonAnimatedController>();
    if (withClips) {
      // Naming a clip leaves only that one unset: with "walk", the idle, run and jump clips are
      // still assigned.
      std::string gap = missing ? missing : "";
      if (gap != "idle") walker->idleClip = Clip("idle");
      if (gap != "walk") walker->walkClip = Clip("walk");
      if (gap != "run") walker->runClip = Clip("run");
      if (gap != "jump") walker->jumpPoseClip = Clip("jump", WrapMode::ClampForever);
      if (!missing) animation->clip = walker->idleClip;  // else nothing plays unless the walker plays it
    }
    body->SetActive(true);
    return walker;
  }
  // Sending the axes takes one frame of its own, which counts in the timings below. The values
  // then hold through later frames until the next call.
  void Stick(float h, float v) {
    drive.Frame({Axis(literals::horizontalAxisName, h), Axis(literals::verticalAxisName, v)});
  }
  // Runs a frame before each check, so a condition that already holds still costs one frame. Gives
  // up with false after seconds * 60 frames, for example 120 for 2 seconds.
  bool RunUntil(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      drive.Frame();
      if (done()) return true;
    }
    return false;
  }
  // The one state left playing once fades have settled.
  std::string Playing() {
    // Names are joined with "+", so an unfinished fade reads like "idle+walk" and fails a
    // comparison with a single clip name.
    std::string out;
    for (const auto& s : animation->states())
      if (animation->IsPlaying(s->name())) out += (out.empty() ? "" : "+") + s->name();
    return out;
  }
  // The state is dereferenced directly, so the name must be that of a clip the Animation already
  // holds.
  float SpeedOf(const char* name) { return animation->GetState(name)->speed; }

  GameObject* view = nullptr;
  GameObject* body = nullptr;
  MessageCounter* counter = nullptr;
  Animation* animation = nullptr;
  ThirdPersonAnimatedController* walker = nullptr;
};

}  // namespace

TEST_F(WalkerTest, WalkingForThreeSecondsBreaksIntoATrotAndANearStopStartsOverAtWalking) {
  Walker();
  drive.Frames(3);
  Stick(0, 1);
  drive.Frames(60);
  EXPECT_EQ(walker->state, ThirdPersonState::Walking);
  EXPECT_NEAR(walker->GetSpeed(), 2, 0.01);
  EXPECT_NEAR(walker->GetDirection().z, 1, 1e-4);
  // Distance is measured over the second second of walking, after the speed has settled, so the
  // start-up acceleration does not shorten it.
  float z = body->transform()->position().z;
  drive.Frames(60);
  EXPECT_NEAR(body->transform()->position().z - z, 2, 0.05);  // 2 units/s
  ASSERT_TRUE(RunUntil([&] { return walker->state == ThirdPersonState::Trotting; }, 3));
  // Three idle frames and the frame spent by Stick make 4/60 s, followed by the 3 s of walking.
  // The tolerance of 0.15 s is nine frames.
  EXPECT_NEAR(Time::time(), 3 + 4 / 60.0f, 0.15f);  // walking began with the stick, 3 s ago
  drive.Frames(60);
  EXPECT_NEAR(walker->GetSpeed(), 4, 0.01);
  Stick(0, 0);
  // The stick goes forward again once the speed is under 0.6, which is 0.3 of the walking speed of
  // 2, so the walker never has to stop fully for the gait to start over.
  ASSERT_TRUE(RunUntil([&] { return walker->GetSpeed() < 2 * 0.3f; }, 2));
  Stick(0, 1);
  EXPECT_EQ(walker->state, ThirdPersonState::Walking);
  // One second is well short of the three needed to trot. A walking time carried over from before
  // the slowdown would show up here as Trotting.
  drive.Frames(60);
  EXPECT_EQ(walker->state, ThirdPersonState::Walking);
  EXPECT_NEAR(walker->GetSpeed(), 2, 0.05);
}

TEST_F(WalkerTest, AJumpOfHalfAUnitUnderGravityTwentyStartsAtTheSquareRootOfTwenty) {
  Walker();
  drive.Frames(5);
  drive.Frame({Button(literals::jumpButtonName, true)});
  EXPECT_TRUE(walker->IsJumping());
  EXPECT_EQ(walker->state, ThirdPersonState::Jumping);
  // From v = sqrt(2 * g * h) with g = 20 and h = 0.5. The tight tolerance also requires that the
  // press frame takes no gravity off yet, since one frame would cost 20 / 60 = 0.33.
  EXPECT_NEAR(walker->verticalSpeed, std::sqrt(20.0f), 1e-4);
  EXPECT_EQ(counter->jumps, 0);  // the motor's message, not the walker's
  float top = 0;
  // The condition doubles as a sampler: RunUntil calls it after each frame, so the highest
  // position is kept while waiting for the landing.
  ASSERT_TRUE(RunUntil([&] {
    top = std::max(top, body->transform()->position().y);
    return counter->landed > 0;
  }, 2));
  // The body started 0.02 above the floor, so that is taken off. The peak is sampled once per
  // frame and the motion is stepped, hence the loose tolerance.
  EXPECT_NEAR(top - 0.02f, 0.5f, 0.06f);
  EXPECT_EQ(counter->apexes, 1);
  EXPECT_EQ(counter->landed, 1);
  EXPECT_FALSE(walker->IsJumping());
  EXPECT_TRUE(walker->WasGroundedRecently());
}

// A press while falling, `early` seconds before the landing, jumps on landing or not.
class WalkerJumpBufferTest : public WalkerTest, public ::testing::WithParamInterface<std::pair<float, bool>> {};

// A first walker is dropped just to time the fall. A second one is dropped from the same height
// and gets its press the given time before that landing.
TEST_P(WalkerJumpBufferTest, APressShortlyBeforeLandingIsHonoured) {
  auto [early, jumps] = GetParam();
  Walker();
  body->transform()->setPosition({0, 3, 0});
  ASSERT_TRUE(RunUntil([&] { return walker->IsGrounded(); }, 3));
  // No frame ran before the drop, so this clock reading also serves as the length of the fall in
  // the loop below.
  float landing = Time::time();
  // The first walker has to go before the second is built, or it would stand on the landing spot.
  // Walker() then points body, walker and counter at the new one.
  Object::DestroyImmediate(body);
  Walker();
  float start = Time::time();
  body->transform()->setPosition({0, 3, 0});
  while (Time::time() - start < landing - early - 1e-4f) drive.Frame();
  // The button is down for a single frame and up again before the landing, so a jump there can
  // only come from a remembered press.
  drive.Frame({Button(literals::jumpButtonName, true)});
  drive.Frame({Button(literals::jumpButtonName, false)});
  ASSERT_TRUE(RunUntil([&] { return walker->IsGrounded(); }, 3));
  drive.Frames(2);
  // Either sign of a jump counts: one still under way, or one that has already sent its landing
  // message. A plain fall must give neither.
  EXPECT_EQ(walker->IsJumping() || counter->landed > 0, jumps);
}

// The two cases bracket the time a press is remembered: 0.1 s before landing still counts, 0.2 s
// is too early.
INSTANTIATE_TEST_SUITE_P(Presses, WalkerJumpBufferTest,
                         ::testing::Values(std::pair{0.1f, true}, std::pair{0.2f, false}));

struct GaitCase {
  const char* name;
  float stick;
  bool shift;
  float seconds;       // held before looking
  ThirdPersonState state;
  const char* clip;
  float clipSpeed;
};

class WalkerGaitTest : public WalkerTest, public ::testing::WithParamInterface<GaitCase> {};

TEST_P(WalkerGaitTest, EachGaitPlaysItsClipAtASpeedThatFollowsTheVelocity) {
  const GaitCase c = GetParam();
  Walker();
  drive.Frames(3);
  // Shift goes down in a frame of its own and is never released, so it is still held while the
  // stick is pushed.
  if (c.shift) drive.Frame({Key(KeyCode::LeftShift, true)});
  Stick(0, c.stick);
  drive.Frames(static_cast<int>(c.seconds * 60));
  EXPECT_EQ(walker->state, c.state) << c.name;
  EXPECT_EQ(Playing(), c.clip) << c.name;
  EXPECT_NEAR(SpeedOf(c.clip), c.clipSpeed, 1e-3) << c.name;
}

// Trotting is held for 4 s because it follows 3 s of walking. The slow walk pushes the stick only
// to 0.7 yet expects the same clip speed of 0.75 as a full walk.
INSTANTIATE_TEST_SUITE_P(
    Gaits, WalkerGaitTest,
    ::testing::Values(GaitCase{"standing", 0, false, 1, ThirdPersonState::Walking, "idle", 1},
                      GaitCase{"walking", 1, false, 1, ThirdPersonState::Walking, "walk", 0.75f},
                      GaitCase{"slow walk", 0.7f, false, 1, ThirdPersonState::Walking, "walk", 0.75f},
                      GaitCase{"trotting", 1, false, 4, ThirdPersonState::Trotting, "walk", 1},
                      GaitCase{"running", 1, true, 1, ThirdPersonState::Running, "run", 1}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "slow walk"
      // becomes "slow_walk".
      std::string n = info.param.name;
      for (char& ch : n) if (ch == ' ') ch = '_';
      return n;
    });

TEST_F(WalkerTest, TheJumpPosePlaysForwardRisingAndBackwardAfterTheApex) {
  Walker();
  drive.Frames(3);
  drive.Frame({Button(literals::jumpButtonName, true)});
  // Still rising at this point: at 4.47 units/s against a gravity of 20 the apex comes after about
  // 0.22 s, or 13 frames.
  drive.Frames(3);
  EXPECT_TRUE(animation->IsPlaying("jump"));
  EXPECT_EQ(animation->GetState("jump")->wrapMode, WrapMode::ClampForever);
  EXPECT_NEAR(SpeedOf("jump"), 1.15f, 1e-4);
  ASSERT_TRUE(RunUntil([&] { return walker->HasReachedApex(); }, 1));
  drive.Frame();
  EXPECT_NEAR(SpeedOf("jump"), -1.0f, 1e-4);
}

class WalkerMissingClipTest : public WalkerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WalkerMissingClipTest, AMissingClipTurnsAnimationOffButTheWalkerStillWalks) {
  Walker(true, GetParam());
  // No frame has run yet, so the gap must be noticed when the body is activated, not when the clip
  // is first needed.
  EXPECT_FALSE(walker->animationComponent);
  Stick(0, 1);
  drive.Frames(60);
  EXPECT_GT(body->transform()->position().z, 1.5f);
  EXPECT_FALSE(animation->isPlaying());
}

INSTANTIATE_TEST_SUITE_P(Clips, WalkerMissingClipTest, ::testing::Values("idle", "walk", "run", "jump"));

// Built by hand instead of through Walker(), because that helper always adds an Animation. The
// body is active from the start, so the components wake as they are added.
TEST_F(WalkerTest, WithoutAnAnimationItWarnsAndWalks) {
  body = GameObject::Create("Walker");
  body->transform()->setPosition({0, 0.02f, 0});
  body->AddComponent<CharacterController>()->center = Vector3(0, 1, 0);
  walker = body->AddComponent<ThirdPersonAnimatedController>();
  EXPECT_FALSE(walker->animationComponent);
  Stick(1, 0);
  drive.Frames(60);
  EXPECT_GT(body->transform()->position().x, 1.5f);
}

TEST_F(WalkerTest, RefusingInputDecaysTheSpeedAndKeepsTheVerticalSpeed) {
  Walker();
  drive.Frames(3);
  Stick(0, 1);
  drive.Frames(60);
  body->transform()->setPosition(body->transform()->position() + Vector3(0, 5, 0));
  drive.Frames(6);  // falling now
  walker->acceptsInput = false;
  float vertical = walker->verticalSpeed;
  // Six frames of gravity at 20 give roughly -2, so passing -0.5 shows a real fall and not the
  // small values of standing.
  EXPECT_LT(vertical, -0.5f);
  drive.Frames(20);
  // Twenty more frames of gravity would have added about -6.7, so equality shows that the vertical
  // speed is held, not integrated.
  EXPECT_FLOAT_EQ(walker->verticalSpeed, vertical);
  // Stick had set this axis to 1 and nothing released it, so refusing input clears the shared
  // input state too.
  EXPECT_FLOAT_EQ(Input::GetAxisRaw(literals::verticalAxisName), 0);
  // Back on the ground the speed, with the axes read as zero, decays.
  body->transform()->setPosition({0, 0.02f, body->transform()->position().z});
  drive.Frames(60);
  EXPECT_LT(walker->GetSpeed(), 0.05f);
}

TEST_F(WalkerTest, StandingAndWalkingItStaysOnTheGroundEveryFrame) {
  Walker();
  drive.Frames(3);
  for (float stick : {0.0f, 1.0f, 0.0f}) {
    Stick(0, stick);
    // Checked in each of the 90 frames, because a contact lost for a single frame would not show
    // at the end.
    for (int i = 0; i < 90; ++i) {
      drive.Frame();
      ASSERT_TRUE(walker->IsGrounded()) << "stick " << stick << " frame " << i;
    }
  }
}

TEST_F(WalkerTest, WithNoMainCameraItSteersByTheWorldsAxes) {
  // The camera goes before the walker is built, so the walker never has one to find.
  Object::DestroyImmediate(view);
  Walker();
  drive.Frames(3);
  Stick(1, 0);
  drive.Frames(60);
  EXPECT_GT(body->transform()->position().x, 1.5f);
  EXPECT_NEAR(body->transform()->position().z, 0, 0.01);
  EXPECT_NEAR(body->transform()->forward().x, 1, 1e-3);
}

TEST_F(WalkerTest, SteeringInALongFallGathersNoMoreThanTheRunningSpeed) {
  Walker();
  body->transform()->setPosition({0, 400, 0});
  Stick(1, 0);
  // In 4 s even an unlimited fall covers only 20 * 16 / 2 = 160 of the 400 units, so the walker is
  // in the air throughout.
  drive.Frames(240);
  EXPECT_LE(walker->airVelocity.magnitude(), walker->runningSpeed + 1e-3f);
  EXPECT_GE(walker->verticalSpeed, -walker->maxFallSpeed);
}

namespace {
// The walker with its follow camera, placed behind it by the cut in Awake.
struct FollowTest : WalkerTest {
  void SetUp() override {
    WalkerTest::SetUp();
    Walker();
    // Switched off while it is turned and the camera component added, so that component wakes with
    // the final yaw of 140. The view still looks along +z then, so its old pose cannot satisfy the
    // tests.
    body->SetActive(false);
    body->transform()->setEulerAngles({0, 140, 0});
    // The heading is stored apart from the transform, so both are set to agree after a turn made
    // from outside.
    walker->moveDirection = body->transform()->forward();
    follow = body->AddComponent<ThirdPersonFollowCamera>();
    body->SetActive(true);
  }
  float CameraYaw() const { return view->transform()->eulerAngles().y; }
  float YawGap() const {
    // DeltaAngle wraps round the circle: yaws of 350 and 10 are 20 apart, not 340, so the gap lies
    // between 0 and 180.
    return std::abs(Mathf::DeltaAngle(CameraYaw(), body->transform()->eulerAngles().y));
  }
  ThirdPersonFollowCamera* follow = nullptr;
};
}  // namespace

TEST_F(FollowTest, RightAfterAwakeTheCameraIsBehindAtItsHeightLookingAtTheCentre) {
  Transform* cam = view->transform();
  Vector3 centre = body->transform()->position() + follow->GetCenterOffset();
  EXPECT_NEAR(follow->GetCenterOffset().y, 1, 1e-3);
  Vector3 flat = centre - cam->position();
  // Height is dropped so that the distance of 7 is horizontal; the rise of 3 above the centre is
  // checked on its own.
  flat.y = 0;
  EXPECT_NEAR(flat.magnitude(), 7, 0.01);
  EXPECT_NEAR(Vector3::Angle(flat, body->transform()->forward()), 0, 0.1);
  EXPECT_NEAR(cam->position().y, centre.y + 3, 0.01);
  EXPECT_NEAR(YawGap(), 0, 0.1);
  // The centre shows on the middle line, below the head limit.
  Vector3 onView = cam->GetComponent<Camera>()->WorldToViewportPoint(centre);
  EXPECT_NEAR(onView.x, 0.5f, 0.01);
  EXPECT_LT(onView.y, follow->headViewportLimit);
}

TEST_F(FollowTest, HoldingTheSnapButtonSwingsBehindAndEndsWithinThreeDegrees) {
  body->transform()->setEulerAngles({0, 260, 0});  // turned away by 120
  walker->moveDirection = body->transform()->forward();
  drive.Frame();
  // A large gap after one frame shows that the camera does not jump behind by itself, so the later
  // closing is due to the button.
  EXPECT_GT(YawGap(), 100);
  drive.Frame({Button(literals::snapButtonName, true)});
  drive.Frame({Button(literals::snapButtonName, false)});
  EXPECT_TRUE(follow->snapping);
  int frames = 0;
  // The button was down for one frame only, and the swing runs on until the flag clears. The limit
  // of 120 frames keeps a swing that never ends from hanging the test.
  while (follow->snapping && frames < 120) {
    drive.Frame();
    ++frames;
  }
  EXPECT_FALSE(follow->snapping);
  EXPECT_LT(frames, 60);
  EXPECT_LT(YawGap(), 3.5f);
}

TEST_F(FollowTest, WalkingTowardTheCameraDoesNotTurnIt) {
  float yaw0 = CameraYaw();
  Stick(0, -1);
  drive.Frames(180);
  EXPECT_TRUE(walker->IsMovingBackward());
  // The camera stays near yaw 140 while the walker turns to about 320, a gap close to 180.
  EXPECT_GT(YawGap(), 170);  // the walker faces the camera
  EXPECT_NEAR(Mathf::DeltaAngle(yaw0, CameraYaw()), 0, 0.5);
  // It keeps its distance as the walker comes closer.
  Vector3 flat = body->transform()->position() + follow->GetCenterOffset() - view->transform()->position();
  flat.y = 0;
  EXPECT_NEAR(flat.magnitude(), 7, 0.05);
}

TEST_F(FollowTest, ASmallJumpLeavesTheHeightAloneAndAClimbIsFollowed) {
  // Lets walker and camera settle, so that the reference height is not taken in mid-adjustment.
  drive.Frames(30);
  float height = view->transform()->position().y;
  float top = height;
  drive.Frame({Button(literals::jumpButtonName, true)});
  drive.Frame({Button(literals::jumpButtonName, false)});
  ASSERT_TRUE(RunUntil([&] {
    top = std::max(top, view->transform()->position().y);
    return !walker->IsJumping();
  }, 2));
  EXPECT_NEAR(top, height, 0.01);
  // Set on a ledge 2 higher: the height follows.
  Box("Ledge", {0, 1, 0}, {10, 2, 10});
  // The ledge is centred at 1 and 2 high, so its top is at y = 2 and the body starts just above
  // it. The 2.03 expected below is 2.05 less the starting height of 0.02.
  body->transform()->setPosition({0, 2.05f, 0});
  drive.Frames(120);
  EXPECT_NEAR(view->transform()->position().y, height + 2.03f, 0.05);
}

TEST_F(WalkerTest, TheFollowCameraWithoutACameraOrWithoutAWalkerDoesNothing) {
  GameObject* lone = GameObject::Create("Lone");
  auto* idle = lone->AddComponent<ThirdPersonFollowCamera>();  // a camera, but no walker
  Vector3 at = view->transform()->position();
  drive.Frames(5);
  EXPECT_TRUE(idle->enabled());
  EXPECT_EQ(view->transform()->position(), at);
  Object::DestroyImmediate(view);
  GameObject* blind = GameObject::Create("Blind");
  auto* off = blind->AddComponent<ThirdPersonFollowCamera>();
  // Without a camera the component turns itself off as it is added, before any frame. Without a
  // walker it stays enabled and leaves the camera where it is.
  EXPECT_FALSE(off->enabled());
}
