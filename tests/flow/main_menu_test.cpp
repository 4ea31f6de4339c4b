/*
 * Runs the menu frame by frame in a small test scene and checks what it draws, how its slides move
 * and what it hands over to a run. A test builds a menu, lets the panel open, presses buttons by
 * their labels, then reads the menu's public fields, the controls drawn in the last frame and the
 * scene loads asked for. In a frame the menu's update comes before its GUI passes, so a press
 * takes effect on movement from the next update on. The hand-off fields of MainMenu are static and
 * outlive a menu, as do the saved entries, so loops over several cases set them again and destroy
 * the old objects before building new ones.
 */
#include "flow/menu_fixture.h"

#include "engine/core/engine.h"

using namespace engine;
using game::MainMenu;
using testing_support::FrameDriver;
namespace lit = game::literals;

namespace {
struct MainMenuTest : testing_support::MenuFixture {
  // The offsets of the updates that follow, until the slide rests; the screen shown with each.
  std::vector<std::pair<int, std::string>> SlideUntilRest(int limit = 40) {
    std::vector<std::pair<int, std::string>> out;
    for (int i = 0; i < limit; ++i) {
      // The frame runs before the offset is stored, so the first entry belongs to the update after
      // the press and the last one is the resting 0.
      Frame();
      out.emplace_back(menu->slideOffset, menu->currentScreen);
      // State 0 is rest. The limit ends the loop for a slide that never rests; the longest one
      // expected here takes 13 updates.
      if (menu->slideState == 0) break;
    }
    return out;
  }
  static std::vector<int> Offsets(const std::vector<std::pair<int, std::string>>& s) {
    std::vector<int> o;
    for (auto& p : s) o.push_back(p.first);
    return o;
  }
  // Down and Up are separate events so that a test can let frames pass between them while the
  // button is held.
  InputEvent Down(const Rect& r) { return FrameDriver::Pointer(InputEvent::Pointer::Down, Centre(r)); }
  InputEvent Up(const Rect& r) { return FrameDriver::Pointer(InputEvent::Pointer::Up, Centre(r)); }
  // Pointer events need the place on the screen, while rect is relative to the panel. With the
  // panel at x -110, the shop button has rect x 100 but screen x -10.
  Rect PlayRect() { return Shown(lit::playLabel, "RepeatButton")->screen; }
};
}  // namespace

TEST_F(MainMenuTest, StartResetsTheHandOffByDeviceGeneration) {
  // The scale is not a threshold on the generation: 10 gives 1, while its neighbours 9 and 11 both
  // give 3.
  for (int generation : {10, 8, 9, 11}) {
    SCOPED_TRACE(generation);
    Device::setGeneration(generation);
    // These statics get values that differ from the expected ones, so the checks below pass only
    // if the new menu's start overwrites them.
    MainMenu::challengeRun = true;
    MainMenu::currentTheme = MainMenu::pendingTheme = lit::themeTier2;
    Build();
    Frame();
    const int k = generation == 10 ? 1 : 3;
    EXPECT_EQ(MainMenu::uiScale, k);
    EXPECT_EQ(menu->playButtonHeight, 30 * k);
    EXPECT_FALSE(MainMenu::challengeRun);
    EXPECT_EQ(MainMenu::currentTheme, lit::defaultTheme);
    EXPECT_EQ(MainMenu::pendingTheme, lit::defaultTheme);
    EXPECT_EQ(menu->currentScreen, lit::mainScreen);
    eng.DestroyAll();
  }
}

TEST_F(MainMenuTest, TheMainScreenShowsBalanceBestScoreAndTheHint) {
  for (int k : {1, 3}) {
    Device::setGeneration(k == 1 ? 10 : 8);
    Prefs::SetInt(lit::coinsKey, 1234);
    Prefs::SetInt(lit::bestScoreKey, 9876);
    Open();
    const float u = 30.0f * k;
    struct Expect {
      const char* kind;
      std::string text;
      Rect rect;
    };
    // Listed in drawing order. Heights grow with the scale, 30 to 90, but widths by only 4 a step:
    // the coins box is 144 wide at scale 1 and 152 at scale 3.
    const Expect expected[] = {
        {"RepeatButton", lit::playLabel, Rect(100, 200, 100, u)},
        {"Button", lit::shopLabel, Rect(100, 110, 100, u)},
        {"Box", lit::coinsPrefix + std::string("1234") + lit::coinsSuffix, Rect(200, 110, 4.0f * k + 140, u)},
        {"Box", lit::bestPrefix + std::string("9876"), Rect(300, 200, 4.0f * k + 235, u)},
        {"Box", lit::themeHintText, Rect(140, 10, 250, u)},
    };
    ASSERT_EQ(shown.size(), 6u) << "the panel and five controls";
    EXPECT_TRUE(shown[0].rect == Rect(162, 234, 700, 300));
    // Entry 0 of shown is the panel, so control i is found at i + 1.
    for (size_t i = 0; i < std::size(expected); ++i) {
      EXPECT_EQ(shown[i + 1].kind, expected[i].kind) << i;
      EXPECT_EQ(shown[i + 1].text, expected[i].text) << i;
      EXPECT_TRUE(shown[i + 1].rect == expected[i].rect) << i << " k " << k;
    }
    eng.DestroyAll();
  }
}

TEST_F(MainMenuTest, ThePanelOpensOverSevenUpdatesAndClipsWhatIsNotYetOpen) {
  // Build is used instead of Open, which would already have spent the seven updates to be watched.
  Build();
  std::vector<int> widths;
  std::vector<bool> playClipped;
  for (int i = 0; i < 8; ++i) {
    Frame();
    widths.push_back(static_cast<int>(shown[0].rect.width));
    playClipped.push_back(Shown(lit::playLabel)->clipped);
  }
  // The panel gains 100 a frame up to 700, and the eighth frame shows that it stops there. The
  // play button spans 100 to 200 inside the panel, so at width 100 it lies wholly outside and at
  // width 200 it just fits.
  EXPECT_EQ(widths, (std::vector<int>{100, 200, 300, 400, 500, 600, 700, 700}));
  EXPECT_EQ(playClipped, (std::vector<bool>{true, false, false, false, false, false, false, false}));
}

TEST_F(MainMenuTest, OnANarrowScreenThePanelStartsLeftOfTheEdge) {
  Screen::SetResolution(480, 320);
  Open();
  // The panel stays centred even when it is wider than the screen: (480 - 700) / 2 is -110 and
  // (320 - 300) / 2 is 10.
  EXPECT_TRUE(shown[0].rect == Rect(-110, 10, 700, 300));
  EXPECT_FLOAT_EQ(Shown(lit::shopLabel)->screen.x, -110 + 100);
}

TEST_F(MainMenuTest, SlidesMoveByTheirStepsAndSwitchTheScreenWhenTheOldOneIsAside) {
  Open();
  Press(lit::shopLabel);
  EXPECT_EQ(sounds, 1);
  // State 1 is a slide forward with the old screen still leaving, 2 has the new screen coming in,
  // and 3 is a slide back whose old screen is leaving.
  EXPECT_EQ(menu->slideState, 1);
  auto forward = SlideUntilRest();
  // The old screen leaves by 125 an update. After -500 the new one appears at 844, comes in by 180
  // down to 484 and then by 100. The step past zero, -16, is shown for one frame before the offset
  // is set to 0.
  EXPECT_EQ(Offsets(forward), (std::vector<int>{-125, -250, -375, -500, 844, 664, 484, 384, 284, 184, 84, -16, 0}));
  // The screen's name changes in the same update as the jump from -500 to 844, so the two screens
  // never share a side.
  EXPECT_EQ(forward[3].second, lit::mainScreen);
  EXPECT_EQ(forward[4].second, lit::shopScreen);
  Press(lit::backLabel);
  EXPECT_EQ(sounds, 2);
  auto back = SlideUntilRest();
  // Going back mirrors this with other steps: out to the right by 180, then in from -320 by 100,
  // with 80 as the overshoot before rest.
  EXPECT_EQ(Offsets(back), (std::vector<int>{180, 360, 540, 720, 900, 1080, -320, -220, -120, -20, 80, 0}));
  EXPECT_EQ(back[5].second, lit::shopScreen);
  EXPECT_EQ(back[6].second, lit::mainScreen);
}

TEST_F(MainMenuTest, ANavigationPressDuringASlideTurnsItFromWhereItIs) {
  Open();
  Press(lit::shopLabel);
  Frames(6);  // the shop is coming in from the right
  ASSERT_EQ(menu->currentScreen, lit::shopScreen);
  ASSERT_EQ(menu->slideState, 2);
  EXPECT_EQ(menu->slideOffset, 664);  // -125, -250, -375, -500, 844, 664
  // The frame's update moves the content 180 further in before its GUI passes see the press.
  Rect back = Shown(lit::backLabel)->screen;
  back.x -= 180;
  Frame({Down(back), Up(back)});
  // The press turns the direction but moves nothing itself: 484 is still the step from 664 made by
  // this frame's update. The next update goes the other way, 484 + 180 = 664.
  EXPECT_EQ(menu->slideOffset, 484);
  EXPECT_EQ(menu->slideState, 3);
  auto s = SlideUntilRest();
  // The way out continues from 484 instead of starting at 0, so it needs three updates to reach
  // 1024 before the main screen enters at -320.
  EXPECT_EQ(Offsets(s), (std::vector<int>{664, 844, 1024, -320, -220, -120, -20, 80, 0}));
  EXPECT_EQ(menu->currentScreen, lit::mainScreen);
}

TEST_F(MainMenuTest, WithoutAnAudioSourceNoSlideStarts) {
  // Open cannot be used, since it builds the menu with an audio source. The seven frames that
  // follow open the panel in its place.
  Build(false);
  Frames(7);
  Press(lit::shopLabel);
  // Twenty frames are more than a whole slide takes, so a slide that began late would show as
  // well.
  Frames(20);
  EXPECT_EQ(menu->slideState, 0);
  EXPECT_EQ(menu->currentScreen, lit::mainScreen);
}

TEST_F(MainMenuTest, ThePlayButtonGrowsAboutItsCentreWhileHeldAndNeverStartsARunUntilReleased) {
  for (int k : {1, 3}) {
    SCOPED_TRACE(k);
    Device::setGeneration(k == 1 ? 10 : 9);
    Open();
    const Rect rest = Shown(lit::playLabel)->rect;
    EXPECT_TRUE(rest == Rect(100, 200, 100, 30.0f * k));
    Frame({Down(PlayRect())});
    // Sixty frames are far more than the growth needs: at 20 a step the width goes from 100 to 200
    // in five. The rest show that it stops at double size and that holding starts nothing.
    Frames(60);
    // Both sizes double about a fixed centre. At scale 3 the button goes from y 200, height 90 to
    // y 155, height 180, and the middle stays at 245.
    EXPECT_TRUE(Shown(lit::playLabel)->rect == Rect(50, 200 - 15.0f * k, 200, 60.0f * k));
    EXPECT_EQ(menu->playButtonState, 1);
    EXPECT_EQ(menu->currentScreen, lit::mainScreen);
    EXPECT_TRUE(eng.loadsThisFrame().empty());
    Frame({Up(PlayRect())});
    EXPECT_EQ(menu->playButtonState, 2);
    // Stops in the very frame that shows the loading screen, because the checks below read that
    // frame's controls and loads.
    for (int i = 0; i < 60 && menu->currentScreen != lit::loadingScreen; ++i) Frame();
    EXPECT_EQ(menu->currentScreen, lit::loadingScreen);
    EXPECT_TRUE(Shown(lit::playLabel) == std::nullopt);
    EXPECT_TRUE(menu->playButtonWidth == 100 && menu->playButtonHeight == 30 * k);
    // One frame can hold several GUI passes and each may ask for the load, so the count is left
    // open and just the names are compared. An empty list would pass too, which the next check
    // rules out.
    EXPECT_EQ(eng.loadsThisFrame(), std::vector<std::string>(eng.loadsThisFrame().size(), lit::gameSceneName));
    EXPECT_FALSE(eng.loadsThisFrame().empty());
    EXPECT_EQ(sounds, 0);
    EXPECT_EQ(MainMenu::selectedRunner, lit::firstRunnerId);
    eng.DestroyAll();
    // The click count belongs to the fixture and not to the menu, so it carries over into the next
    // pass unless cleared.
    sounds = 0;
  }
}

TEST_F(MainMenuTest, AOneFrameTapCompletesOnceTheButtonHasShrunkBack) {
  Open();
  MainMenu::selectedRunner = lit::secondRunnerId;
  Frame({Down(PlayRect())});
  // The first frame's press is seen after its update, so the button grows once in this frame, to
  // 120, and then sees the release. playPressed keeps the press alive until the next update has
  // shrunk the button back to 100, where it completes.
  Frame({Up(PlayRect())});
  EXPECT_EQ(menu->playButtonWidth, 120);  // grew once
  EXPECT_TRUE(menu->playPressed);
  EXPECT_EQ(menu->currentScreen, lit::mainScreen);
  Frame();
  EXPECT_EQ(menu->playButtonWidth, 100);
  EXPECT_EQ(menu->currentScreen, lit::loadingScreen);
  EXPECT_EQ(MainMenu::selectedRunner, lit::firstRunnerId);
}

struct PlayPath {
  const char* name;
  std::vector<const char*> owned;
  const char* screen;
  // True when the screen is reached by a slide, false when it is swapped in at once.
  bool slides;
};

TEST_F(MainMenuTest, ACompletedPressLeadsByWhatIsOwned) {
  // With both items owned the runner choice comes first; the question about the ability follows
  // from there.
  const PlayPath cases[] = {
      {"nothing", {}, lit::loadingScreen, false},
      {"ability", {lit::abilityOwnedKey}, lit::useAbilityScreen, true},
      {"second runner", {lit::secondRunnerOwnedKey}, lit::runnerSelectScreen, true},
      {"both", {lit::secondRunnerOwnedKey, lit::abilityOwnedKey}, lit::runnerSelectScreen, true},
  };
  for (const PlayPath& c : cases) {
    SCOPED_TRACE(c.name);
    // Saved entries survive the old menu, so each case clears them and writes its own before the
    // new menu is built.
    Prefs::DeleteAll();
    for (const char* key : c.owned) Prefs::SetInt(key, 1);
    Rebuild();
    Frame({Down(PlayRect())});
    Frame({Up(PlayRect())});
    Frame();
    // A slide names its goal in targetScreen while currentScreen still holds the old screen; the
    // loading screen replaces currentScreen directly.
    EXPECT_EQ(c.slides ? menu->targetScreen : menu->currentScreen, c.screen);
    EXPECT_EQ(menu->slideState, c.slides ? 1 : 0);
    EXPECT_EQ(menu->playPressed, !c.slides);
  }
}

struct RunStart {
  const char* name;
  std::vector<const char*> owned;
  const char* screen;
  std::vector<const char*> presses;
  // Empty for the cases that begin at a question: the runner is cleared first, and answering must
  // leave it untouched.
  const char* runner;
  int upgrade, ability;  // -1: not asked
};

// Each way into a run: the buttons that lead straight to loading change the screen at once.
TEST_F(MainMenuTest, EveryPathIntoARunWritesTheRunnerAndTheAnswers) {
  const RunStart cases[] = {
      {"first runner, nothing owned", {lit::secondRunnerOwnedKey}, lit::runnerSelectScreen, {lit::firstRunnerLabel},
       lit::firstRunnerId, -1, -1},
      {"second runner, no upgrade", {lit::secondRunnerOwnedKey}, lit::runnerSelectScreen, {lit::secondRunnerLabel},
       lit::secondRunnerId, -1, -1},
      {"upgrade yes", {lit::secondRunnerOwnedKey}, lit::useUpgradeScreen, {lit::yesLabel}, "", 1, -1},
      {"upgrade no", {lit::secondRunnerOwnedKey}, lit::useUpgradeScreen, {lit::noLabel}, "", 0, -1},
      {"ability yes", {lit::abilityOwnedKey}, lit::useAbilityScreen, {lit::yesLabel}, "", -1, 1},
      {"ability no", {lit::abilityOwnedKey}, lit::useAbilityScreen, {lit::noLabel}, "", -1, 0},
  };
  for (const RunStart& c : cases) {
    SCOPED_TRACE(c.name);
    Prefs::DeleteAll();
    for (const char* key : c.owned) Prefs::SetInt(key, 1);
    Rebuild();
    MainMenu::selectedRunner.clear();
    // Both answers start as the opposite of what the case expects, so a value left over cannot
    // pass. Where the case expects -1 the value goes unchecked.
    MainMenu::useUpgrade = c.upgrade != 1;
    MainMenu::useAbility = c.ability != 1;
    Show(c.screen);
    for (const char* p : c.presses) Press(p);
    EXPECT_EQ(menu->currentScreen, lit::loadingScreen);
    EXPECT_EQ(sounds, 0);
    EXPECT_FALSE(eng.loadsThisFrame().empty());
    EXPECT_EQ(MainMenu::selectedRunner, c.runner);
    if (c.upgrade >= 0) {
      EXPECT_EQ(MainMenu::useUpgrade, c.upgrade == 1);
    }
    if (c.ability >= 0) {
      EXPECT_EQ(MainMenu::useAbility, c.ability == 1);
    }
    EXPECT_TRUE(Shown(lit::loadingText)->rect == Rect(100, 10, 224, 30));
    sounds = 0;
  }
}

struct Branch {
  const char* name;
  std::vector<const char*> owned;
  const char* screen;
  const char* press;
  const char* target;
  // Gives the direction: 1 for a step forward, 3 for a step back.
  int slideState;
};

TEST_F(MainMenuTest, TheRunnerChoiceAndTheQuestionsAskOrGoBack) {
  // The ability question goes back to the runner choice only if the second runner is owned;
  // otherwise there was no choice to return to and it leads to the main screen.
  const Branch cases[] = {
      {"first runner asks for the ability", {lit::abilityOwnedKey}, lit::runnerSelectScreen, lit::firstRunnerLabel,
       lit::useAbilityScreen, 1},
      {"second runner asks for the upgrade", {lit::upgradeLevelKey}, lit::runnerSelectScreen, lit::secondRunnerLabel,
       lit::useUpgradeScreen, 1},
      {"back from the runner choice", {}, lit::runnerSelectScreen, lit::backLabel, lit::mainScreen, 3},
      {"back from the upgrade question", {}, lit::useUpgradeScreen, lit::backLabel, lit::runnerSelectScreen, 3},
      {"back from the ability question, one runner", {}, lit::useAbilityScreen, lit::backLabel, lit::mainScreen, 3},
      {"back from the ability question, two runners", {lit::secondRunnerOwnedKey}, lit::useAbilityScreen,
       lit::backLabel, lit::runnerSelectScreen, 3},
  };
  for (const Branch& c : cases) {
    SCOPED_TRACE(c.name);
    Prefs::DeleteAll();
    for (const char* key : c.owned) Prefs::SetInt(key, 1);
    Rebuild();
    Show(c.screen);
    Press(c.press);
    EXPECT_EQ(menu->targetScreen, c.target);
    EXPECT_EQ(menu->slideState, c.slideState);
    EXPECT_EQ(sounds, 1);
    sounds = 0;
  }
}
