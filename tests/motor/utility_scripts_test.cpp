/*
 * Runs the camera, mouse and lifetime scripts in small worlds and checks the poses, links and
 * enabled states they leave behind. Mouse axes keep their value between frames, so the tests set
 * them once, run a counted number of frames and compare with a total worked out by hand. The
 * dragger tests depend on order: a crate must be under the cursor when the button goes down, and
 * the button must come up before the next pick.
 */
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/input/screen.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/spring_joint.h"
#include "engine/render/camera.h"
#include "literals.h"
#include "motor/follow_camera.h"
#include "motor/look_at_camera.h"
#include "motor/motor_fixture.h"
#include "motor/mouse_look_rotator.h"
#include "motor/orbit_camera.h"
#include "motor/rigidbody_dragger.h"
#include "motor/timed_destructor.h"
#include "motor/view_switcher.h"

using namespace engine;
using game::FollowCamera;
using game::LookAtCamera;
using game::MouseLookRotator;
using game::OrbitCamera;
using game::RigidbodyDragger;
using game::TimedDestructor;
using motor_test::Axis;
using motor_test::Box;
using motor_test::MouseAt;
using motor_test::MouseButton;
namespace literals = game::literals;

namespace {
struct ScriptTest : motor_test::WorldTest {};

struct ClampCase {
  float angle, clamped;
};
}  // namespace

// One turn at most is added or taken off before clamping: -370 becomes -10, but -725 becomes -365
// and clamps to -20, where full wrapping would have given -5.
TEST(OrbitCameraClamp, WrapsOnceThenClampsToTheLimits) {
  for (ClampCase c : {ClampCase{-370, -10}, ClampCase{370, 10}, ClampCase{-30, -20}, ClampCase{100, 80},
                      ClampCase{45, 45}, ClampCase{-725, -20}}) {
    EXPECT_FLOAT_EQ(OrbitCamera::ClampAngleDegrees(c.angle, -20, 80), c.clamped) << c.angle;
  }
}

TEST_F(ScriptTest, OrbitCameraCirclesItsTargetWithThePitchKeptInItsRange) {
  GameObject* target = GameObject::Create("Target");
  target->transform()->setPosition({3, 1, 2});
  GameObject* view = GameObject::Create("Orbit");
  // The orbit takes its starting yaw and pitch from the view's own rotation, which the first
  // frame, with no mouse motion, must leave unchanged.
  view->transform()->setEulerAngles({10, 30, 0});
  auto* orbit = view->AddComponent<OrbitCamera>();
  orbit->target = target->transform();
  drive.Frame();
  EXPECT_NEAR(orbit->yaw, 30, 1e-3);
  EXPECT_NEAR(orbit->pitch, 10, 1e-3);
  EXPECT_NEAR(Vector3::Distance(view->transform()->position(), target->transform()->position()), 10, 1e-3);
  float lowest = 1e9f, highest = -1e9f;
  for (float mouseY : {-1.0f, 1.0f}) {
    drive.Frame({Axis(literals::mouseYAxisName, mouseY), Axis(literals::mouseXAxisName, 0.5f)});
    // The mouse value is still held here, so the pitch is driven into one limit in the first pass
    // and into the other in the second.
    for (int i = 0; i < 60; ++i) {
      drive.Frame();
      lowest = std::min(lowest, orbit->pitch);
      highest = std::max(highest, orbit->pitch);
    }
  }
  EXPECT_FLOAT_EQ(lowest, -20);
  EXPECT_FLOAT_EQ(highest, 80);
  // Two passes of 1 + 60 frames make 122 steps of 0.5 * 250 * 0.02 = 2.5 degrees, 305 in all. The
  // sum of 335 stays below a full turn, so wrapping plays no part.
  EXPECT_NEAR(orbit->yaw, 30 + 122 * 0.5f * 250 * 0.02f, 0.01);
  // It looks at the target from `distance` away.
  Vector3 toTarget = target->transform()->position() - view->transform()->position();
  EXPECT_NEAR(Vector3::Angle(view->transform()->forward(), toTarget), 0, 0.01);
  EXPECT_NEAR(toTarget.magnitude(), 10, 1e-3);
}

TEST_F(ScriptTest, FollowAndLookAtCamerasSettleBehindAndOnTheTarget) {
  GameObject* target = GameObject::Create("Target");
  target->transform()->setPosition({0, 0, 20});
  target->transform()->setEulerAngles({0, 90, 0});
  auto* follow = GameObject::Create("Follow")->AddComponent<FollowCamera>();
  follow->target = target->transform();
  auto* smooth = GameObject::Create("Smooth")->AddComponent<LookAtCamera>();
  smooth->target = target->transform();
  auto* snap = GameObject::Create("Snap")->AddComponent<LookAtCamera>();
  snap->target = target->transform();
  snap->smoothTurn = false;
  drive.Frame();
  // The snapping camera stands at the origin with the target straight along +z, so a single frame
  // is enough for it.
  EXPECT_NEAR(Vector3::Angle(snap->transform()->forward(), Vector3::forward()), 0, 1e-3);
  EXPECT_GT(Vector3::Angle(follow->transform()->forward(), Vector3::forward()), 0.0f);
  drive.Frames(300);
  // The target faces +x, so 10 behind it is (-10, 0, 20); the height is checked on its own below.
  Vector3 behind = target->transform()->position() - Vector3::right() * 10;
  Vector3 p = follow->transform()->position();
  EXPECT_NEAR(p.x, behind.x, 0.05);
  EXPECT_NEAR(p.z, behind.z, 0.05);
  EXPECT_NEAR(p.y, 5, 0.05);
  EXPECT_NEAR(Vector3::Angle(follow->transform()->forward(), target->transform()->position() - p), 0, 0.05);
  EXPECT_NEAR(Vector3::Angle(smooth->transform()->forward(), Vector3::forward()), 0, 0.01);
}

struct LookCase {
  game::LookAxes axes;
  float mouseX, mouseY;
  Vector3 euler;  // after 10 frames, from a view turned 20 about y
};

// The expected angles come from 15 degrees per unit of mouse per frame over 10 frames. Yaw 20 + 10
// * 0.1 * 15 = 35; pitch would reach 150 but stops at 60, and mouse up means a negative x angle.
// An axis left out of the mode keeps its starting value.
TEST_F(ScriptTest, MouseLookTurnsYawFreelyAndPitchWithinItsLimits) {
  for (LookCase c : {LookCase{game::LookAxes::Both, 0.1f, 1, {-60, 35, 0}},
                     LookCase{game::LookAxes::YawOnly, 1, 1, {0, 170, 0}},
                     LookCase{game::LookAxes::PitchOnly, 1, -0.2f, {30, 20, 0}}}) {
    GameObject* view = GameObject::Create("Look");
    view->transform()->setEulerAngles({0, 20, 0});
    auto* look = view->AddComponent<MouseLookRotator>();
    look->axes = c.axes;
    drive.Frame({Axis(literals::mouseXAxisName, c.mouseX), Axis(literals::mouseYAxisName, c.mouseY)});
    drive.Frames(9);
    // Compared as rotations, since one pose can be read back as different Euler angles, such as
    // -60 and 300.
    Quaternion want = Quaternion::Euler(c.euler);
    EXPECT_NEAR(Quaternion::Angle(view->transform()->rotation(), want), 0, 0.05)
        << static_cast<int>(c.axes) << " " << view->transform()->eulerAngles().x << "," << view->transform()->eulerAngles().y;
    Object::DestroyImmediate(view);
    // Clears the held mouse values before the next case makes its view.
    drive.Frame({Axis(literals::mouseXAxisName, 0), Axis(literals::mouseYAxisName, 0)});
  }
}

namespace {
// A camera at the origin looking along +z over a floor, with loose and fixed crates ahead.
struct DraggerTest : motor_test::WorldTest {
  void SetUp() override {
    Box("Floor", {0, -0.5f, 0}, {400, 1, 400});
    GameObject* view = GameObject::Create("View");
    view->tag = "MainCamera";
    // At height 0.6 the level ray meets a crate both as placed at y 1, spanning 0.5 to 1.5, and
    // after it has settled, spanning 0 to 1.
    view->transform()->setPosition({0, 0.6f, 0});
    view->AddComponent<Camera>();
    dragger = view->AddComponent<RigidbodyDragger>();
  }
  Rigidbody* Crate(const char* name, Vector3 at, bool kinematic) {
    Rigidbody* body = Box(name, at, {1, 1, 1})->AddComponent<Rigidbody>();
    // These drags differ from the 10 and 5 a held crate gets, so the tests can tell whether they
    // were replaced and restored.
    body->drag = 0.5f;
    body->angularDrag = 0.25f;
    body->setIsKinematic(kinematic);
    return body;
  }
  // The screen's centre looks straight ahead.
  Vector2 Centre() const { return {Screen::width() * 0.5f, Screen::height() * 0.5f}; }
  RigidbodyDragger* dragger = nullptr;
};
}  // namespace

TEST_F(DraggerTest, APickedCrateFollowsTheMouseOnItsSpringAndGetsItsDragBack) {
  Rigidbody* crate = Crate("Crate", {0, 1, 6}, false);
  Vector2 c = Centre();
  drive.Frames(30);  // settle on the floor
  drive.Frame({MouseAt(c.x, c.y), MouseButton(0, true)});
  ASSERT_TRUE(dragger->joint);
  EXPECT_EQ(dragger->joint->connectedBody.get(), crate);
  EXPECT_EQ(dragger->joint->gameObject()->name, literals::draggerObjectName);
  EXPECT_TRUE(dragger->joint->GetComponent<Rigidbody>()->isKinematic());
  EXPECT_FLOAT_EQ(crate->drag, 10);
  EXPECT_FLOAT_EQ(crate->angularDrag, 5);
  // Move the mouse to the right: the crate is pulled along.
  for (int i = 1; i <= 60; ++i) drive.Frame({MouseAt(c.x + i * 3.0f, c.y + i * 1.0f)});
  drive.Frames(90);
  // The crate's near face is at z = 6 - 0.5 = 5.5, which is how far along the ray it was grabbed.
  // The mouse ended 60 * 3 = 180 to the right and 60 up.
  Vector3 held = Camera::main()->ScreenPointToRay(Vector3(c.x + 180, c.y + 60, 0)).GetPoint(5.5f);
  // The tolerance leaves room for the half unit between the crate's centre and the face that was
  // picked.
  EXPECT_NEAR(Vector3::Distance(crate->transform()->position(), held), 0, 0.7f);
  EXPECT_GT(crate->transform()->position().y, 0.6f);  // lifted off the floor (it rests at 0.5)
  drive.Frame({MouseButton(0, false)});
  drive.Frame();
  EXPECT_FLOAT_EQ(crate->drag, 0.5f);
  EXPECT_FLOAT_EQ(crate->angularDrag, 0.25f);
  // Letting go only unhooks the crate; the joint itself stays for the next pick.
  EXPECT_FALSE(dragger->joint->connectedBody);
  // A second pick reuses the same joint object.
  SpringJoint* first = dragger->joint.get();
  drive.Frames(60);
  drive.Frame({MouseAt(Screen::width() * 0.5f, Screen::height() * 0.5f), MouseButton(0, false)});
  // The crate has moved since the first pick, so the click is aimed at where it is now on screen.
  Vector3 onScreen = Camera::main()->WorldToScreenPoint(crate->transform()->position());
  drive.Frame({MouseAt(onScreen.x, onScreen.y), MouseButton(0, true)});
  EXPECT_EQ(dragger->joint.get(), first);
  EXPECT_EQ(dragger->joint->connectedBody.get(), crate);
}

TEST_F(DraggerTest, KinematicBodiesAndBodiesBeyondReachAreNotPicked) {
  struct Case {
    Vector3 at;
    bool kinematic;
  };
  for (Case k : {Case{{0, 1, 6}, true}, Case{{0, 1, 120}, false}}) {
    Rigidbody* crate = Crate("Crate", k.at, k.kinematic);
    // Without gravity the crate stays at its height, in line with the ray.
    crate->useGravity = false;
    drive.Frame({MouseAt(Centre().x, Centre().y), MouseButton(0, true)});
    // Either no joint has been made yet or it holds nothing; both count as not picked.
    EXPECT_TRUE(!dragger->joint || !dragger->joint->connectedBody) << k.at.z;
    EXPECT_FLOAT_EQ(crate->drag, 0.5f);
    drive.Frame({MouseButton(0, false)});
    // The near crate has to go before the next case, or it would stand between the camera and the
    // one at z 120.
    Object::DestroyImmediate(crate->gameObject());
  }
}

TEST_F(ScriptTest, TimedDestructorDestroysOnTimeAndCanLetItsChildrenGo) {
  for (bool release : {false, true}) {
    GameObject* parent = GameObject::Create("Short-lived");
    GameObject* child = GameObject::Create("Child");
    child->transform()->SetParent(parent->transform(), true);
    // A Ref turns false once its object is destroyed, which is how the loop and the checks below
    // notice it.
    Ref<GameObject> parentRef = parent, childRef = child;
    auto* d = parent->AddComponent<TimedDestructor>();  // lifetime 1 s from now
    d->releaseChildren = release;
    float start = Time::time();
    while (parentRef && Time::time() - start < 2) drive.Frame();
    EXPECT_NEAR(Time::time() - start, 1.0f, 0.05f);
    // A child goes down with its parent unless it was released first.
    EXPECT_EQ(static_cast<bool>(childRef), release);
    if (childRef) {
      EXPECT_EQ(childRef->transform()->parent(), nullptr);
      // A released child outlives its parent, so the test removes it itself.
      Object::DestroyImmediate(childRef.get());
    }
  }
}

TEST_F(ScriptTest, TheViewSwitcherShowsOneCameraAndItsControlsAndCyclesOnItsButton) {
  auto* views = GameObject::Create("Views")->AddComponent<game::ViewSwitcher>();
  std::vector<Camera*> cams;
  for (const char* name : {"A", "B", "C"}) {
    auto* go = GameObject::Create(name);
    // All three cameras carry the same tag, so the tag alone cannot single out the current view.
    go->tag = "MainCamera";
    cams.push_back(go->AddComponent<Camera>());
    views->cameras.push_back(cams.back());
  }
  auto* first = cams[0]->gameObject()->AddComponent<LookAtCamera>();
  auto* shared = cams[1]->gameObject()->AddComponent<FollowCamera>();  // listed for views 1 and 2
  // The two lists run in parallel: controls[i] belongs to view controlViews[i]. The shared control
  // is listed twice and must be on in view 1 as well as view 2, so the entry that doesn't match
  // must not switch off what the matching one turned on.
  views->controls = {first, shared, shared};
  views->controlViews = {0, 1, 2};
  views->startView = 1;
  struct Expect {
    int view;
    bool firstOn, sharedOn;
  };
  drive.Frame();
  // Starting from view 1, each press moves one on and wraps after the last: 1, 2, 0, 1.
  for (Expect e : {Expect{1, false, true}, Expect{2, false, true}, Expect{0, true, false}, Expect{1, false, true}}) {
    EXPECT_EQ(views->current, e.view);
    EXPECT_EQ(Camera::main(), cams[e.view]);
    EXPECT_EQ(first->enabled(), e.firstOn) << e.view;
    EXPECT_EQ(shared->enabled(), e.sharedOn) << e.view;
    drive.Frame({motor_test::Button(literals::switchViewButtonName, true)});
    // The release lets the next round count as a new press, and must not switch the view itself.
    drive.Frame({motor_test::Button(literals::switchViewButtonName, false)});
  }
}
