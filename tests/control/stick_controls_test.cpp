/*
 * Three character controls are tested by writing stick values, taps and owning fingers by hand and
 * reading what reaches the CharacterController, the airVelocity and the pivot. The fixture builds
 * the floor, the spawn point, the character and two disabled sticks, and each test attaches one
 * control and usually lets the capsule settle before it touches a stick. Frames then carry the
 * input through the control into movement, lean, turning or a jump. Jump tests depend on the order
 * of frames, since a release has to be seen in a frame of its own before the next press counts.
 */
#include <gtest/gtest.h>

#include "control/stick_controls.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/input/screen.h"
#include "support/frame_driver.h"

using namespace engine;
using game::PivotRelativeControl;
using game::SideStickControl;
using game::StrafeStickControl;
using game::TouchJoystick;
using testing_support::FrameDriver;

namespace {
// A character on a wide floor with two sticks whose values the tests set by hand: the sticks are
// switched off so that no touch overwrites them.
struct StickControlTest : ::testing::Test {
  void SetUp() override {
    Log::SetEcho(false);
    Screen::SetResolution(1024, 768);
    // The flag and the joystick list are static and outlive each test's Engine. Resetting the flag
    // here and clearing the list in TearDown keeps pointers to a former test's sticks out of this
    // one.
    TouchJoystick::joysticksListed = false;
    // One unit thick and centred at -0.5, so the walking surface lies at y = 0.
    Box("Floor", Vector3(0, -0.5f, 0), Vector3(200, 1, 200));
    GameObject::Create("SpawnPoint")->transform()->setPosition(Vector3(0, 1.1f, 0));
    character = GameObject::Create("Character");
    character->AddComponent<CharacterController>();
    pivot = GameObject::Create("Pivot")->transform();
    pivot->SetParent(character->transform(), false);
    move = Stick("Move");
    look = Stick("Look");
  }
  void TearDown() override {
    TouchJoystick::allJoysticks.clear();
    Log::SetEcho(true);
  }
  static void Box(const char* name, Vector3 at, Vector3 size) {
    auto* go = GameObject::Create(name);
    go->AddComponent<BoxCollider>()->size = size;
    go->transform()->setPosition(at);
  }
  static TouchJoystick* Stick(const char* name) {
    auto* go = GameObject::Create(name);
    go->AddComponent<ScreenImage>();
    auto* stick = go->AddComponent<TouchJoystick>();
    // With the stick disabled, the value, taps and ownerFinger a test writes stay as written until
    // the test changes them.
    stick->setEnabled(false);
    return stick;
  }
  template <class T>
  T* Control() {
    // Both sticks are wired before a frame runs. A test whose control needs a lookPivot or
    // headingSource sets it on the returned pointer, likewise before its first frame.
    T* c = character->AddComponent<T>();
    c->moveStick = move;
    c->lookStick = look;
    return c;
  }
  CharacterController* mover() const { return character->GetComponent<CharacterController>(); }
  Vector3 Position() const { return character->transform()->position(); }
  Vector3 Flat(Vector3 v) const { return Vector3(v.x, 0, v.z); }
  // Lets the capsule land on the floor and any lean of the landing die away.
  void Settle() { drive.Frames(180); }

  Engine eng;
  FrameDriver drive{eng};
  GameObject* character = nullptr;
  Transform* pivot = nullptr;
  TouchJoystick* move = nullptr;
  TouchJoystick* look = nullptr;
};
}  // namespace

// The leans are the pivot's local x and z once it has come to rest, and the velocity is what the
// capsule really moved at.
struct StrafeCase {
  Vector2 stick;
  Vector3 velocity;  // world, horizontal
  float leanX, leanZ;
};

class StrafeTest : public StickControlTest, public ::testing::WithParamInterface<StrafeCase> {};

TEST_P(StrafeTest, SpeedAndLeanFollowTheLargerAxis) {
  const StrafeCase c = GetParam();
  auto* control = Control<StrafeStickControl>();
  control->lookPivot = pivot;
  Settle();
  move->value = c.stick;
  drive.Frames(300);  // five seconds: the lean has settled
  EXPECT_TRUE(mover()->isGrounded());
  EXPECT_NEAR((Flat(mover()->velocity()) - c.velocity).magnitude(), 0, 0.02f);
  EXPECT_NEAR(pivot->localPosition().x, c.leanX, 1e-3f);
  EXPECT_NEAR(pivot->localPosition().z, c.leanZ, 1e-3f);
}

// On the diagonal both axes are 0.5 and the tie goes to the sideways speed of 1, not the forward
// speed of 4. The larger axis gives 0.5 * 1 = 0.5 along the stick's direction, which is 0.5 *
// 0.7071 = 0.35355 on each axis. The lean is half the sideways axis with its sign turned: -0.25.
INSTANTIATE_TEST_SUITE_P(Cases, StrafeTest,
                         ::testing::Values(StrafeCase{{0, 1}, {0, 0, 4}, 0, 0},                // ahead
                                           StrafeCase{{0, -1}, {0, 0, -1}, 0, -0.75f},         // reverse
                                           StrafeCase{{-1, 0}, {-1, 0, 0}, 0.5f, 0},           // sideways
                                           StrafeCase{{0.5f, 0.5f}, {0.35355f, 0, 0.35355f}, -0.25f, 0},  // diagonal: sideways
                                           StrafeCase{{0, 0}, {0, 0, 0}, 0, 0}));

TEST_F(StickControlTest, StrafeReverseLeanSmoothsOverHalfASecond) {
  auto* control = Control<StrafeStickControl>();
  control->lookPivot = pivot;
  Settle();
  move->value = Vector2(0, -1);
  // Thirty frames are half a second, in which the lean covers about 59.4% of the way to the
  // reverse lean of -0.75, roughly -0.445.
  drive.Frames(30);
  // A critically damped spring: -0.75 (1 - 3 e^-2) after its smoothing time.
  EXPECT_NEAR(pivot->localPosition().z, -0.75f * (1 - 3 * std::exp(-2.0f)), 0.01f);
}

TEST_F(StickControlTest, StrafeJumpsOnTwoTapsLeansBackInTheAirAndTurnsOnlyOnTheGround) {
  auto* control = Control<StrafeStickControl>();
  control->lookPivot = pivot;
  control->jumpImpulse = 20;  // the default 8 does not beat the engine's gravity of 9.81
  Settle();
  look->value = Vector2(1, 0);
  drive.Frame();
  const float yaw = character->transform()->eulerAngles().y;
  // One frame of a full look stick at 50 degrees a second.
  EXPECT_NEAR(yaw, 50.0f / 60.0f, 1e-3f);
  look->taps = 2;
  drive.Frame();
  // Taps stand for a single frame so that one jump is asked for. The look stick stays pushed over,
  // which would add about 17 degrees during the next 20 frames if turning worked in the air.
  look->taps = 0;
  EXPECT_GT(control->airVelocity.y, 7.0f);
  const float ground = Position().y;
  drive.Frames(20);
  EXPECT_FALSE(mover()->isGrounded());
  EXPECT_GT(Position().y, ground + 1.0f);
  EXPECT_NEAR(character->transform()->eulerAngles().y, yaw, 1e-3f) << "no turning in the air";
  EXPECT_LT(pivot->localPosition().z, -1.0f) << "heading for the airborne lean of -5";
}

// With the default impulse, falling from a height: the lean heads for -8 / 4 and no stick turns.
TEST_F(StickControlTest, StrafeAirborneLeansBackByAQuarterOfTheImpulseAndDoesNotTurn) {
  // Moved before the first frame, because the control takes the character to the spawn point when
  // it starts. Falling for 3 s at 9.81 covers about 44 units, so from 80 the character is still
  // airborne at the checks.
  GameObject::Find("SpawnPoint")->transform()->setPosition(Vector3(0, 80, -10));
  auto* control = Control<StrafeStickControl>();
  control->lookPivot = pivot;
  // Both axes are pushed, so a turn of the body and a pitch of the pivot would each show.
  look->value = Vector2(1, 1);
  drive.Frames(180);
  ASSERT_FALSE(mover()->isGrounded());
  EXPECT_NEAR(pivot->localPosition().z, -2, 0.02f);
  EXPECT_NEAR(character->transform()->eulerAngles().y, 0, 1e-4f);
  EXPECT_NEAR(pivot->localEulerAngles().x, 0, 1e-4f);
}

TEST_F(StickControlTest, AJumpWeakerThanGravityStaysOnTheGround) {
  auto* control = Control<StrafeStickControl>();
  control->lookPivot = pivot;
  control->jumpImpulse = 5;
  Settle();
  const float ground = Position().y;
  // The taps are left standing for all three frames. A jump that gravity beats must neither lift
  // the capsule nor leave any airVelocity behind to build up.
  look->taps = 2;
  drive.Frames(3);
  EXPECT_TRUE(mover()->isGrounded());
  EXPECT_TRUE(control->airVelocity == Vector3::zero());
  EXPECT_NEAR(Position().y, ground, 1e-3f);
}

TEST_F(StickControlTest, PivotRelativeJumpsOnceUntilTheLookStickIsLetGo) {
  auto* control = Control<PivotRelativeControl>();
  control->lookPivot = pivot;
  control->headingSource = pivot;
  control->jumpImpulse = 12;
  Settle();
  // A finger id other than -1 marks the stick as held. Here the hold and the two taps together ask
  // for the jump.
  look->ownerFinger = 1;
  look->taps = 2;
  auto jumpsUntilLanded = [&] {
    int jumps = 0;
    for (int f = 0; f < 120; ++f) {
      // Grounded is sampled before and after the frame, so a jump is counted at the moment of
      // leaving the floor and not for each frame in the air. The 120 frames leave time to land and
      // to jump again if that were allowed.
      const bool grounded = mover()->isGrounded();
      drive.Frame();
      jumps += grounded && !mover()->isGrounded();
    }
    return jumps;
  };
  EXPECT_EQ(jumpsUntilLanded(), 1);
  EXPECT_EQ(jumpsUntilLanded(), 0) << "held down, it does not jump again";
  look->ownerFinger = -1;
  look->taps = 0;
  // The control needs a frame with the finger off to notice the release. If the finger were put
  // back at once, the hold would look unbroken and no second jump would follow.
  drive.Frame();
  look->ownerFinger = 1;
  look->taps = 2;
  EXPECT_EQ(jumpsUntilLanded(), 1);
}

TEST_F(StickControlTest, PivotRelativeMovesByTheHeadingAndFacesItsMotion) {
  auto* control = Control<PivotRelativeControl>();
  control->lookPivot = pivot;
  auto* heading = GameObject::Create("Heading")->transform();
  heading->setRotation(Quaternion::Euler(0, 90, 0));  // forward is world +x
  control->headingSource = heading;
  Settle();
  move->value = Vector2(0, 0.5f);
  drive.Frames(60);
  // Half a stick gives 2.5, so a full one would be 5, and the push runs along the heading's
  // forward, not the character's own.
  EXPECT_NEAR((Flat(mover()->velocity()) - Vector3(2.5f, 0, 0)).magnitude(), 0, 0.02f);
  EXPECT_NEAR((character->transform()->forward() - Vector3::right()).magnitude(), 0, 1e-3f);
  // Without motion there is no direction to face, so the last facing has to survive a centred
  // stick.
  move->value = Vector2(0, 0);
  drive.Frames(2);
  EXPECT_NEAR((character->transform()->forward() - Vector3::right()).magnitude(), 0, 1e-3f) << "still: facing kept";
}

TEST_F(StickControlTest, SideStickJumpsAtOnceAndAgainOnlyAfterALetGo) {
  auto* control = Control<SideStickControl>();
  Settle();
  // Holding the stick is enough for this control: taps stay at 0 and it jumps in the very next
  // frame.
  look->ownerFinger = 2;
  drive.Frame();
  EXPECT_FLOAT_EQ(control->airVelocity.y, 16.0f);
  EXPECT_FALSE(control->jumpArmed);
  // Rising at 16 and falling back under 9.81 takes about 3.3 s, so these 4 s see the landing and
  // leave time for an unwanted second jump.
  drive.Frames(240);
  EXPECT_TRUE(mover()->isGrounded());
  EXPECT_FLOAT_EQ(control->airVelocity.y, 0.0f) << "held: no second jump";
  look->ownerFinger = -1;
  drive.Frame();
  EXPECT_TRUE(control->jumpArmed);
}

// Right moves through the capsule as left does, so a wall stops it.
TEST_F(StickControlTest, SideStickStopsAtAWallEitherWay) {
  Box("RightWall", Vector3(5, 1, 0), Vector3(1, 4, 10));
  Box("LeftWall", Vector3(-5, 1, 0), Vector3(1, 4, 10));
  Control<SideStickControl>();
  Settle();
  move->value = Vector2(1, 0);
  drive.Frame();
  EXPECT_NEAR(mover()->velocity().x, 4.0f, 0.05f);
  drive.Frames(180);
  // Wall centre 5, less half its thickness and the capsule's radius of 0.5, leaves x = 4. At speed
  // 4 that takes one second, and the 8 units back to the other wall take two, so both runs end
  // pressed against a wall.
  EXPECT_NEAR(Position().x, 5 - 0.5f - 0.5f, 0.05f);
  move->value = Vector2(-1, 0);
  drive.Frames(240);
  EXPECT_NEAR(Position().x, -5 + 0.5f + 0.5f, 0.05f);
}
