/*
 * Plays runs from Build to the crash or the goal and on to the saved results, then compares the
 * stored values and the controller's fields with numbers worked out by hand. Most of the result
 * tests go through CrashAt, which sets the statics once the controller has started, lets zero
 * health end the run and drives frames until resultsSaved is set. Other tests change one static
 * and count frames, because the multiplier, the difficulty and the damage flash advance by a
 * single step in an update.
 */
#include "run/run_fixture.h"

#include "engine/core/application.h"
#include "engine/storage/prefs_error.h"

using namespace engine;
using game::RunController;
using game::MainMenu;
namespace lit = game::literals;

namespace {
struct RunControllerTest : testing_support::RunFixture {
  // Ends the run at a distance and lets the results play out until they are saved.
  void CrashAt(int distance, int multiplier) {
    Build();
    drive.Frame();
    // Set after the first frame, because starting the controller gives the multiplier its own
    // first value.
    RunController::runDistance = distance;
    RunController::multiplier = multiplier;
    RunController::health = 0;
    RunUntil([&] { return rc->resultsSaved; });
  }
};
}  // namespace

// The score is where the count first reaches or passes distance × multiplier, which need not be
// the product. 800 × 2 is 1600, but from 1000 the count goes to 1500 and then 2000, and stops
// there.
struct TallyCase {
  int distance, multiplier, score;
};

class TallyTest : public RunControllerTest, public ::testing::WithParamInterface<TallyCase> {};

TEST_P(TallyTest, CountsUpToTheFinalScoreAndSavesItOnce) {
  Prefs::SetInt(lit::coinsKey, 10);
  CrashAt(GetParam().distance, GetParam().multiplier);
  ASSERT_TRUE(rc->resultsSaved);
  EXPECT_EQ(RunController::runDistance, GetParam().score);
  EXPECT_EQ(Prefs::GetInt(lit::bestScoreKey), GetParam().score);
  // A fifth of the score is paid in coins and the remainder is dropped: 10456 gives 2091, so the
  // balance becomes 2101.
  EXPECT_EQ(Prefs::GetInt(lit::coinsKey), 10 + GetParam().score / 5);
  drive.Frames(5);  // saved once: nothing more is added
  EXPECT_EQ(Prefs::GetInt(lit::coinsKey), 10 + GetParam().score / 5);
}

// From 3456 fourteen steps of 500 reach 10456, the first value not below 10368. From 1500 with a
// multiplier of 20, three steps of 10 000 pass 30 000 and end at 31 500. With a multiplier of 1
// the count is over before its first step.
INSTANTIATE_TEST_SUITE_P(Cases, TallyTest,
                         ::testing::Values(TallyCase{800, 2, 2000},     // 10s to 1000, then 500s
                                           TallyCase{305, 3, 915},      // 10s land on the product
                                           TallyCase{3456, 3, 10456},   // 500s overshoot the product
                                           TallyCase{1500, 19, 28500},  // 500s up to 19
                                           TallyCase{1500, 20, 31500},  // 10 000s from 20 up
                                           TallyCase{0, 4, 0}, TallyCase{1234, 1, 1234},
                                           // The product is beyond an int: the count stops at the top.
                                           TallyCase{2147483000, 20, 2147483647}));

TEST_F(RunControllerTest, ASavedBalanceStopsAtTheTopOfItsRange) {
  Prefs::SetInt(lit::coinsKey, 2147483000);
  CrashAt(5000, 3);  // 15 000, worth 3000 coins
  // The sum would be 2147486000, which is 2353 above the largest int, so the balance is held at
  // the top instead of wrapping to a negative number.
  EXPECT_EQ(Prefs::GetInt(lit::coinsKey), 2147483647);
  EXPECT_EQ(Prefs::GetInt(lit::bestScoreKey), 15000);
}

// The tiers tell whether the key of that theme exists after the run, starting from a store without
// them.
struct BandCase {
  int score;
  bool tier1, tier2, tier3;
};

class ThemeBandTest : public RunControllerTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(ThemeBandTest, AFirstRunUnlocksEveryBandItReaches) {
  const BandCase c = GetParam();
  // A multiplier of 1 leaves the distance as the final score, so both sides of a band's edge can
  // be hit exactly.
  CrashAt(c.score, 1);
  EXPECT_EQ(Prefs::HasKey(lit::themeTier1), c.tier1) << c.score;
  EXPECT_EQ(Prefs::HasKey(lit::themeTier2), c.tier2) << c.score;
  EXPECT_EQ(Prefs::HasKey(lit::themeTier3), c.tier3) << c.score;
  EXPECT_EQ(rc->resultsButtonText, c.tier1 ? lit::themeUnlockedText : lit::okLabel) << c.score;
}

INSTANTIATE_TEST_SUITE_P(Bands, ThemeBandTest,
                         ::testing::Values(BandCase{6999, false, false, false},
                                           BandCase{7000, true, false, false},
                                           BandCase{13999, true, false, false},
                                           BandCase{14000, true, true, false},
                                           BandCase{20999, true, true, false},
                                           BandCase{21000, true, true, true}));

TEST_F(RunControllerTest, TheResultsPanelSlidesDownThenAcrossBeforeTheTally) {
  CrashAt(5000, 3);
  // 9 frames down, (512 - 10) / 10 across, then one step per frame: 5000 to 15 000 in 20.
  EXPECT_EQ(rc->panelY, 100);
  // From 10, steps of 10 reach 520 as the first value past 512. The button has to arrive at the
  // same spot as the panel.
  EXPECT_EQ(rc->panelX, 520);
  EXPECT_EQ(rc->resultsButtonX, 520);
  EXPECT_EQ(rc->resultsButtonY, 100);
}

TEST_F(RunControllerTest, ThemesUnlockByBandOnlyOnce) {
  // 15 000 lies between 14000 and 21000, so the first two tiers open and the third stays shut.
  CrashAt(5000, 3);  // 15 000
  EXPECT_TRUE(Prefs::HasKey(lit::themeTier1));
  EXPECT_TRUE(Prefs::HasKey(lit::themeTier2));
  EXPECT_FALSE(Prefs::HasKey(lit::themeTier3));
  EXPECT_EQ(rc->resultsButtonText, lit::themeUnlockedText);
}

TEST_F(RunControllerTest, ALaterRunInALowerBandChangesNothing) {
  Prefs::SetInt(lit::themeTier1, 1);
  Prefs::SetInt(lit::themeTier2, 1);
  Prefs::SetInt(lit::bestScoreKey, 15000);
  // 9000 falls in the band of the first tier, which is already owned, so the button keeps its
  // plain label. The lower score must not replace the best one either.
  CrashAt(9000, 1);
  EXPECT_EQ(rc->resultsButtonText, lit::okLabel);
  EXPECT_EQ(Prefs::GetInt(lit::bestScoreKey), 15000);
  EXPECT_FALSE(Prefs::HasKey(lit::themeTier3));
}

TEST_F(RunControllerTest, AChallengeRunEndsWellAt7500) {
  MainMenu::challengeRun = true;
  Build();
  drive.Frame();
  RunController::runDistance = 7500;
  drive.Frame();
  EXPECT_TRUE(RunController::runOver);
  // Reaching the goal ends the run without halting it, unlike a crash of the first runner.
  EXPECT_FALSE(RunController::runHalted);
  EXPECT_TRUE(Prefs::HasKey(lit::rewardUnlockedKey));
  EXPECT_TRUE(end->isPlaying());
  EXPECT_EQ(first->GetComponent<Rigidbody>(), nullptr);  // no crash
  RunUntil([&] { return rc->resultsSaved; });
  EXPECT_EQ(Prefs::GetInt(lit::bestScoreKey), 7500);
  // A challenge pays no coins and opens no theme, although 7500 would be enough for the first tier
  // in a normal run.
  EXPECT_FALSE(Prefs::HasKey(lit::coinsKey));
  EXPECT_FALSE(Prefs::HasKey(lit::themeTier1));
}

// A store refusing the reward no longer holds the run at its goal, replaying the end sound each
// frame: the run ends at once and the reward is stored with the results once the store allows.
TEST_F(RunControllerTest, AChallengeRunWhoseRewardIsRefusedEndsAtOnceAndStoresItLater) {
  MainMenu::challengeRun = true;
  int refusals = 5;
  // Returning true refuses the write. The count goes down only at the "write" stage, because &&
  // skips its right side otherwise, so refusals also tells how many writes were tried.
  Prefs::SetFaultHook([&](std::string_view stage) { return stage == "write" && refusals-- > 0; });
  Build();
  drive.Frame();
  const int errors = Log::errorCount();
  RunController::runDistance = 7500;
  engine::FrameRecord::Clear();
  drive.Frame();
  EXPECT_TRUE(RunController::runOver);
  EXPECT_FALSE(Prefs::HasKey(lit::rewardUnlockedKey));
  RunUntil([&] { return rc->saveFailed; });  // the tally is over: the player may leave
  // At most 3 of the 5 are left, so at least two writes have been refused by now: a failed save
  // must not hold up the end of the tally.
  EXPECT_LE(refusals, 3);
  RunUntil([&] { return rc->resultsSaved; });
  int ends = 0;
  for (const SoundRecord& s : engine::FrameRecord::sounds()) ends += s.clip == "end";
  // The record was cleared just before the goal and gathers all frames since, so one match means
  // the sound was not replayed while saving was retried.
  EXPECT_EQ(ends, 1);
  // Several writes were refused, but the error is logged once and not again on every retry.
  EXPECT_EQ(Log::errorCount() - errors, 1);
  EXPECT_TRUE(Prefs::HasKey(lit::rewardUnlockedKey));
  EXPECT_EQ(Prefs::GetInt(lit::bestScoreKey), 7500);
  EXPECT_FALSE(rc->saveFailed);
}

TEST_F(RunControllerTest, TheSecondRunnersMultiplierGrowsEveryThousandOneStepAFrame) {
  MainMenu::selectedRunner = lit::secondRunnerId;
  Build();
  drive.Frame();
  EXPECT_EQ(RunController::multiplier, 2);
  RunController::runDistance = 999;
  drive.Frame();
  EXPECT_EQ(RunController::multiplier, 2);
  // The target at 3000 is 2 + 3 = 5. The jump in distance is caught up over three frames as 3, 4,
  // 5, and further frames add nothing.
  RunController::runDistance = 3000;
  drive.Frame();
  EXPECT_EQ(RunController::multiplier, 3);
  drive.Frames(2);
  EXPECT_EQ(RunController::multiplier, 5);
  drive.Frames(2);
  EXPECT_EQ(RunController::multiplier, 5);
}

TEST_F(RunControllerTest, DifficultyTrailsTheDistanceInStepsOfAHundred) {
  Build();
  drive.Frame();
  // The bonus gains 100 when the distance is at least 1000 ahead of it. 1000 - 0 gives 100 and
  // 1100 - 100 gives 200, but then the lead is 900, so another frame at the same distance changes
  // nothing.
  RunController::runDistance = 1000;
  drive.Frame();
  EXPECT_EQ(RunController::difficultyBonus, 100);
  RunController::runDistance = 1100;
  drive.Frame();
  EXPECT_EQ(RunController::difficultyBonus, 200);
  drive.Frame();
  EXPECT_EQ(RunController::difficultyBonus, 200);
  // Sliding depends on the distance itself and begins at once, while the bonus still needs many
  // frames to catch up.
  RunController::runDistance = 7000;
  drive.Frame();
  EXPECT_TRUE(game::CourseObstacle::obstaclesSliding);
}

TEST_F(RunControllerTest, TheDamageFlashRisesAndFallsInSevenFrames) {
  Build();
  drive.Frame();
  RunController::flashState = 1;
  // The alpha climbs by 0.35 a frame until it has passed 1, then falls by the same amount.
  const float expected[] = {0.35f, 0.70f, 1.05f, 0.70f, 0.35f};
  for (float a : expected) {
    drive.Frame();
    EXPECT_NEAR(overlay->color.a, a, 1e-5);
  }
  drive.Frame();
  // Float rounding leaves the last subtraction just under zero, not exactly on it. The state is
  // still 2 here; the next update finds the alpha used up and sets it back to 0.
  EXPECT_LT(overlay->color.a, 0.0f);
  EXPECT_GT(overlay->color.a, -1e-5f);
  EXPECT_EQ(RunController::flashState, 2);
  drive.Frame();
  EXPECT_EQ(RunController::flashState, 0);
}

TEST_F(RunControllerTest, AOneFrameHoldOfTheResultsButtonGrowsItThenLeavesForTheMenu) {
  CrashAt(100, 1);
  drive.Frames(3);
  EXPECT_EQ(rc->resultsButtonState, 2);  // shown, not held: nothing happens
  EXPECT_TRUE(eng.loadsThisFrame().empty());
  rc->resultsButtonState = 1;  // as a pass with the button held reports it
  // Update is called by hand below because a full frame would also draw the button, and that pass
  // would report it as not held.
  rc->resultsButtonPressed = true;
  RunController::runOver = true;
  // Held in one frame's passes, released the next.
  rc->Update();
  EXPECT_EQ(rc->resultsButtonWidth, 270);
  EXPECT_EQ(rc->resultsButtonHeight, 40);
  // State 2 while the press is still remembered means a release: the button shrinks back from 270
  // by 40 to 250 by 30 and the menu is loaded.
  rc->resultsButtonState = 2;
  drive.Frame();
  EXPECT_EQ(rc->resultsButtonWidth, 250);
  EXPECT_EQ(rc->resultsButtonHeight, 30);
  EXPECT_EQ(eng.loadsThisFrame(), (std::vector<std::string>{lit::menuSceneName}));
}

TEST_F(RunControllerTest, TheCrashHaltsTheFirstRunnerAtOnceAndTheSecondAfterASecondAndAHalf) {
  for (const char* runner : {lit::firstRunnerId, lit::secondRunnerId}) {
    MainMenu::selectedRunner = runner;
    Build();
    drive.Frame();
    RunController::health = 0;
    drive.Frame();
    EXPECT_TRUE(RunController::runOver);
    const bool firstRunner = std::string(runner) == lit::firstRunnerId;
    EXPECT_EQ(RunController::runHalted, firstRunner) << runner;
    Transform* model = firstRunner ? first : second;
    // The crash gives the model its Rigidbody and turns on its collider, which is off while the
    // runner is running.
    ASSERT_NE(model->GetComponent<Rigidbody>(), nullptr);
    EXPECT_TRUE(model->GetComponent<Collider>()->enabled());
    // The crash frame and these 88 make 89, one short of the 90 that fill 1.5 s; the two that
    // follow pass it.
    drive.Frames(88);
    EXPECT_EQ(RunController::runHalted, firstRunner);
    drive.Frames(2);
    EXPECT_TRUE(RunController::runHalted);
    // Clears the scene so that the second runner's Build does not share it with the first runner's
    // controller.
    eng.DestroyAll();
  }
}

TEST_F(RunControllerTest, ShieldsComeFromTheUpgradeLevelForTheSecondRunnerUsingIt) {
  struct Case { const char* runner; bool use; bool owned; float shields; };
  // Level 5 gives 8 shields when all three conditions hold: the second runner, the upgrade in use
  // and a saved level. The other cases each take away one of them.
  for (Case c : {Case{lit::secondRunnerId, true, true, 8}, Case{lit::secondRunnerId, false, true, 0},
                 Case{lit::firstRunnerId, true, true, 0}, Case{lit::secondRunnerId, true, false, 0}}) {
    // The key saved by earlier cases would otherwise make the last one look owned.
    Prefs::DeleteAll();
    if (c.owned) Prefs::SetInt(lit::upgradeLevelKey, 5);
    MainMenu::selectedRunner = c.runner;
    MainMenu::useUpgrade = c.use;
    Build();
    drive.Frame();
    EXPECT_FLOAT_EQ(RunController::shields, c.shields) << c.runner << " " << c.use << " " << c.owned;
    eng.DestroyAll();
  }
}

TEST_F(RunControllerTest, TheChosenRunnersModelStaysAndTheOtherGoes) {
  Build();
  // The first frame destroys the model that was not chosen, so second must not be used afterwards;
  // the Ref can still be asked whether it is gone.
  Ref<Transform> firstRef(first), secondRef(second);
  drive.Frame();
  ASSERT_TRUE(firstRef);
  EXPECT_FALSE(secondRef);
  EXPECT_FLOAT_EQ(first->localPosition().z, -0.6f);
  EXPECT_FALSE(first->GetComponent<Collider>()->enabled());
}

TEST_F(RunControllerTest, ARefusedWriteDuringTheSettlementIsSavedOnceOnALaterFrame) {
  Prefs::SetInt(lit::coinsKey, 100);
  int refusals = 3;
  Prefs::SetFaultHook([&](std::string_view stage) { return stage == "write" && refusals-- > 0; });
  CrashAt(800, 2);  // 2000 points
  // The count goes 3, 2, 1, 0 and the fourth try passes, leaving -1. It also shows that a single
  // successful write stores both the coins and the best score; one paid per retry would have added
  // 400 more than once.
  EXPECT_EQ(refusals, -1);  // refused three times, then stored
  EXPECT_EQ(Prefs::GetInt(lit::coinsKey), 100 + 400);
  EXPECT_EQ(Prefs::GetInt(lit::bestScoreKey), 2000);
}
