/*
 * Plays the run's two powers, the blast and the throw, through real frames and checks the
 * counters, ready flags, collider and body they leave. Preferences and menu choices are set before
 * the scene is built, because the run starts in the first frame after that. Touches then go in
 * through the frame driver, and results are read from the controller or from the frame record.
 */
#include "run/run_fixture.h"

#include "engine/core/time.h"
#include "engine/physics/physics.h"

using namespace engine;
using game::MainMenu;
using game::RunController;
using testing_support::FrameDriver;
namespace lit = game::literals;

namespace {
struct PowersTest : testing_support::RunFixture {
  void BlastReady() {
    MainMenu::useAbility = true;
    Prefs::SetInt(lit::abilityOwnedKey, 1);
    Build();
    drive.Frame();
  }
  Collider* BlastCollider() { return rc->blastEffect->GetComponent<Collider>(); }
  // A finger that moves in every frame.
  void Drag(int frames) {
    // The position carries over between calls, so a second drag goes on from where the first ended
    // and its first frame is a movement too.
    for (int i = 0; i < frames; ++i) {
      x += 3;
      drive.Frame({FrameDriver::Touch(0, TouchPhase::Moved, {x, 200})});
    }
  }
  float x = 100;
};

// Matches only at the start of the text, so a label followed by a changing count is still found.
// The result points into the frame record: use it before the next frame or clear.
const GuiRecord* FindControl(const std::string& prefix) {
  for (const GuiRecord& g : FrameRecord::gui())
    if (g.text.rfind(prefix, 0) == 0) return &g;
  return nullptr;
}
}  // namespace

TEST_F(PowersTest, ATapWithoutMovementNeverBlastsAndTheFirstMoveDoes) {
  BlastReady();
  drive.Frame({FrameDriver::Touch(0, TouchPhase::Began)});
  drive.Frames(10);
  EXPECT_TRUE(rc->blastReady);
  EXPECT_FALSE(BlastCollider()->enabled());
  Drag(1);
  EXPECT_FALSE(rc->blastReady);
  EXPECT_TRUE(BlastCollider()->enabled());
}

TEST_F(PowersTest, AFingerMovingForFiveSecondsBlastsAgainRightAfterEachBlastEnds) {
  BlastReady();
  drive.Frame({FrameDriver::Touch(0, TouchPhase::Began)});
  // At 60 frames a second this is 5 s. Three blasts end by 4.5 s, so 20 becomes 17, and the fourth
  // is still running.
  Drag(300);
  // Blasts start at 0, 1.5, 3.0 and 4.5 s; each is counted when its 1.5 s end.
  EXPECT_EQ(rc->blastsLeft, 17);
  EXPECT_FALSE(rc->blastReady);
}

TEST_F(PowersTest, TwentyBlastsUseThemAllUp) {
  BlastReady();
  drive.Frame({FrameDriver::Touch(0, TouchPhase::Began)});
  // Twenty blasts of 1.5 s take 30 s, which leaves 2 s in which a further blast would show.
  Drag(60 * 32);
  EXPECT_EQ(rc->blastsLeft, 0);
  EXPECT_TRUE(rc->blastReady);
  EXPECT_FALSE(BlastCollider()->enabled());
}

TEST_F(PowersTest, OnlyTheFirstRunnerBlasts) {
  MainMenu::selectedRunner = lit::secondRunnerId;
  BlastReady();
  drive.Frame({FrameDriver::Touch(0, TouchPhase::Began)});
  Drag(5);
  EXPECT_TRUE(rc->blastReady);
  EXPECT_EQ(rc->blastsLeft, 20);
}

TEST_F(PowersTest, TheThrowButtonIsABoxDuringABoostOrAPause) {
  Prefs::SetInt(lit::rewardUnlockedKey, 1);
  Build();
  struct Case { bool held, paused; const char* kind; };
  for (Case c : {Case{false, false, "Button"}, Case{true, false, "Box"}, Case{false, true, "Box"}}) {
    drive.Frame();
    RunController::speedHeld = c.held;
    RunController::gamePaused = c.paused;
    // Without this the control found could be one drawn before the flags changed.
    FrameRecord::Clear();
    drive.Frame();
    const GuiRecord* g = FindControl(lit::throwsLabelPrefix);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->kind, c.kind) << c.held << c.paused;
  }
}

TEST_F(PowersTest, TheThrowPushesAlongMinusUpWithTheDifficultyBonus) {
  Prefs::SetInt(lit::rewardUnlockedKey, 1);
  Build();
  for (int bonus : {0, 500}) {
    drive.Frame();
    RunController::difficultyBonus = bonus;
    RunController::runDistance = bonus + 999;  // keeps the bonus where it is
    auto* body = rc->throwObject->GetComponent<Rigidbody>();
    rc->StartCoroutine(rc->ThrowRoutine());
    EXPECT_FALSE(body->isKinematic());
    EXPECT_NEAR(rc->throwObject->position().z, first->position().z + 30, 1e-3);
    // One fixed step of force F on mass 1 adds F × 0.02 along -up, on top of gravity.
    while (Time::fixedStepCount() == 0 || body->velocity().sqrMagnitude() == 0) drive.Frame();
    // Taking gravity's share away leaves 160 without the bonus and 170 with 500, far enough apart
    // for a tolerance of 1.
    Vector3 push = body->velocity() - Physics::gravity() * Time::fixedDeltaTime();
    EXPECT_NEAR(push.magnitude(), (8000.0f + bonus) * 0.02f, 1.0f) << bonus;
    drive.Frames(60 * 10);  // back, cooled down
    EXPECT_TRUE(rc->throwReady);
    EXPECT_TRUE(body->isKinematic());
  }
  EXPECT_EQ(rc->throwsLeft, 18);
}
