/*
 * Checks what the run draws on screen and how it answers presses, by reading the GUI records of a
 * frame. Controls runs one frame and copies what it drew, Find picks a control by the start of its
 * text, and Press clicks the middle of a rectangle found that way. Looking is therefore also a
 * step of the game: time moves on by a frame with every call of Controls or Press. Several tests
 * repeat their steps at scales 1 and 3 and tear the scene down between rounds.
 */
#include "run/run_fixture.h"

#include "engine/core/application.h"

using namespace engine;
using game::MainMenu;
using game::RunController;
using testing_support::FrameDriver;
namespace lit = game::literals;

namespace {
struct Shown {
  std::string kind, text;
  Rect rect;
};

struct RunInterfaceTest : testing_support::RunFixture {
  std::vector<Shown> Controls() {
    // Clearing first leaves only the controls of the frame run here.
    FrameRecord::Clear();
    drive.Frame();
    std::vector<Shown> out;
    for (const GuiRecord& g : FrameRecord::gui()) out.push_back({g.kind, g.text, g.rect});
    return out;
  }
  // The result points into the vector passed in, so it dies with that vector or when it is
  // assigned again. With a temporary, only a comparison within the same expression is valid.
  static const Shown* Find(const std::vector<Shown>& all, const std::string& textPrefix) {
    for (const Shown& s : all)
      if (s.text.rfind(textPrefix, 0) == 0) return &s;
    return nullptr;
  }
  // Presses and releases a control inside one frame.
  void Press(const Rect& r) {
    // For Rect(300, 10, 100, 30) this is the point (350, 25).
    Vector2 c(r.x + r.width / 2, r.y + r.height / 2);
    drive.Frame({FrameDriver::Pointer(InputEvent::Pointer::Down, c), FrameDriver::Pointer(InputEvent::Pointer::Up, c)});
  }
};
}  // namespace

// One expected control, with its rectangle at scale 1 and at scale 3. An empty text means the text
// is not compared.
struct Element {
  const char* kind;
  std::string text;
  Rect k1, k3;
};

TEST_F(RunInterfaceTest, EveryElementOfARunningRunStandsAtItsRectangleForBothScales) {
  for (int k : {1, 3}) {
    MainMenu::uiScale = k;
    MainMenu::useAbility = true;
    Prefs::SetInt(lit::abilityOwnedKey, 1);
    Prefs::SetInt(lit::rewardUnlockedKey, 1);
    Build();
    // The first frame starts the run, and Controls then records the one after it.
    drive.Frame();
    auto shown = Controls();
    // The order counts, since entries are compared by index. Scale stretches the boxes and buttons
    // from 30 to 90 high and moves the distance box from y 85 to 115, while the health bar stays
    // the same.
    const std::vector<Element> expected = {
        {"Label", "", Rect(-5, 0, 100, 30), Rect(-5, 0, 100, 30)},  // the health bar, in its window
        {"Box", lit::blastsLabelPrefix + std::string("20"), Rect(130, 10, 170, 30), Rect(130, 10, 170, 90)},
        {"Button", lit::throwsLabelPrefix + std::string("20"), Rect(100, 210, 220, 30), Rect(100, 210, 220, 90)},
        {"Box", lit::healthLabelPrefix + std::string("100"), Rect(10, 10, 120, 30), Rect(10, 10, 120, 90)},
        {"Box", lit::distanceLabelPrefix + std::string("0") + lit::multiplierLabelSeparator + "1", Rect(10, 85, 285, 30),
         Rect(10, 115, 285, 90)},
        {"Button", lit::pauseLabel, Rect(300, 10, 100, 30), Rect(300, 10, 100, 90)},
    };
    // This must stop the test on a mismatch, because the loop below indexes shown by the size of
    // expected.
    ASSERT_EQ(shown.size(), expected.size()) << "k " << k;
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(shown[i].kind, expected[i].kind) << i;
      if (!expected[i].text.empty()) {
        EXPECT_EQ(shown[i].text, expected[i].text) << i;
      }
      EXPECT_TRUE(shown[i].rect == (k == 1 ? expected[i].k1 : expected[i].k3)) << "element " << i << " k " << k;
    }
    // Both rounds share one engine and one store, so objects and keys of the first must go before
    // the second builds.
    eng.DestroyAll();
    Prefs::DeleteAll();
  }
}

TEST_F(RunInterfaceTest, ShieldsShowForTheSecondRunnerWithTheirValue) {
  for (int k : {1, 3}) {
    MainMenu::uiScale = k;
    MainMenu::selectedRunner = lit::secondRunnerId;
    MainMenu::useUpgrade = true;
    Prefs::SetInt(lit::upgradeLevelKey, 1);
    Build();
    drive.Frame();
    auto shown = Controls();
    const Shown* s = Find(shown, lit::shieldsLabelPrefix);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->text, std::string(lit::shieldsLabelPrefix) + "4");
    // The width grows with the scale: 4 * 1 + 170 = 174 at scale 1 and 4 * 3 + 170 = 182 at scale
    // 3.
    EXPECT_TRUE(s->rect == Rect(130, 10, 4.0f * k + 170, 30.0f * k)) << k;
    RunController::shields = 0;
    EXPECT_EQ(Find(Controls(), lit::shieldsLabelPrefix), nullptr);
    eng.DestroyAll();
  }
}

TEST_F(RunInterfaceTest, PauseResumeAndQuit) {
  for (int k : {1, 3}) {
    MainMenu::uiScale = k;
    Build();
    drive.Frame();
    auto shown = Controls();
    const Shown* pause = Find(shown, lit::pauseLabel);
    ASSERT_NE(pause, nullptr);
    // Copied because shown is assigned again below, which would leave the pointer dangling.
    Rect pauseRect = pause->rect;
    Press(pauseRect);
    EXPECT_TRUE(RunController::gamePaused);
    shown = Controls();
    EXPECT_EQ(Find(shown, lit::pauseLabel), nullptr);
    const Shown* resume = Find(shown, lit::resumeLabel);
    const Shown* quit = Find(shown, lit::quitRunLabel);
    ASSERT_NE(resume, nullptr);
    ASSERT_NE(quit, nullptr);
    // The width is 144 at scale 1 and 152 at scale 3, whereas the quit button keeps 140 at both.
    EXPECT_TRUE(resume->rect == Rect(300, 100, 4.0f * k + 140, 30.0f * k)) << k;
    EXPECT_TRUE(quit->rect == Rect(300, 10, 140, 30.0f * k)) << k;
    Rect quitRect = quit->rect;
    Press(resume->rect);
    EXPECT_FALSE(RunController::gamePaused);
    // Quitting from the pause screen leaves at once and saves nothing.
    Press(pauseRect);
    Press(quitRect);
    // The list covers one frame only, so it is read right after the press and before another frame
    // runs.
    EXPECT_EQ(eng.loadsThisFrame(), (std::vector<std::string>{lit::menuSceneName}));
    EXPECT_FALSE(Prefs::HasKey(lit::bestScoreKey));
    EXPECT_FALSE(Prefs::HasKey(lit::coinsKey));
    eng.DestroyAll();
  }
}

TEST_F(RunInterfaceTest, DuringABoostThereIsNoPauseButton) {
  Build();
  drive.Frame();
  RunController::speedHeld = true;
  EXPECT_EQ(Find(Controls(), lit::pauseLabel), nullptr);
}

TEST_F(RunInterfaceTest, AfterTheRunOnlyTheDistanceShowsUntilTheResultsAreSaved) {
  Build();
  drive.Frame();
  RunController::runDistance = 900;
  RunController::multiplier = 2;
  // Health at zero ends the run in the next frame. The checks that follow look at the time between
  // that end and the saving of the results.
  RunController::health = 0;
  drive.Frame();
  auto shown = Controls();
  EXPECT_EQ(Find(shown, lit::healthLabelPrefix), nullptr);
  EXPECT_NE(Find(shown, lit::distanceLabelPrefix), nullptr);
  EXPECT_EQ(Find(shown, lit::okLabel), nullptr);
  RunUntil([&] { return rc->resultsSaved; });
  shown = Controls();
  const Shown* ok = Find(shown, lit::okLabel);
  // This also catches a run whose results were never saved, since RunUntil gives up silently at
  // its limit.
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->kind, "RepeatButton");
  EXPECT_TRUE(ok->rect == Rect(520, 100 - 20 - 30, 250, 30));
  EXPECT_EQ(Find(shown, lit::distanceLabelPrefix)->text,
            lit::distanceLabelPrefix + std::string("2000") + lit::multiplierLabelSeparator + "2");
  // Hold it for a frame, then let go: the menu loads when it has shrunk back.
  Vector2 c(ok->rect.x + 10, ok->rect.y + 10);
  // Down without Up keeps the button held past the end of this frame.
  drive.Frame({FrameDriver::Pointer(InputEvent::Pointer::Down, c)});
  EXPECT_EQ(rc->resultsButtonState, 1);
  drive.Frame({FrameDriver::Pointer(InputEvent::Pointer::Up, c)});
  // The width falls by 20 in the next frame, from 270 to 250, and the menu load is expected in
  // that same frame.
  EXPECT_EQ(rc->resultsButtonWidth, 270);
  drive.Frame();
  EXPECT_EQ(rc->resultsButtonWidth, 250);
  EXPECT_EQ(eng.loadsThisFrame(), (std::vector<std::string>{lit::menuSceneName}));
}
