// Whole plays through the runner, each from the launch scene with its own saved progress: the
// splash, the menu, a run and back. Pointer positions are the menu's controls on the default
// 1024×768 screen (the panel's corner is at 162, 234).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "support/process.h"

namespace {
using nlohmann::json;

// Runs the TILTWAY_RUNNER program on scripted input and checks the trace it writes, one JSON
// object per frame. Play::Run writes the input lines, starts the runner and parses the trace into
// frames; FirstIn, Played, Shows and Value then query those frames by index, which the tests use
// as the frame number. The input is fixed before the program starts, so a test picks its press
// frames in advance and checks with FirstIn that each scene came up around them. Presses act on
// whatever panel is open at that frame, so their order and spacing matter.
struct Play {
  std::vector<json> frames;

  // Runs `count` frames of the launch scene with these input lines, on a saved store of its own
  // or on `store` when given (which then outlives the play).
  static Play Run(const std::vector<std::string>& input, int count, const std::string& name,
                  const std::string& store = "") {
    // Holds the input, the trace and, when no `store` is given, the saved progress. It is deleted
    // before Run returns, so a store meant to survive must lie outside it.
    std::string dir = testing_support::MakeTempDir("flow-e2e-" + name);
    {
      // The inner block closes the stream, so the input is fully written before the runner opens
      // it.
      std::ofstream f(dir + "/input.jsonl");
      for (const auto& line : input) f << line << "\n";
    }
    // Value() can only find what is watched here, so a check on a new key needs its own --watch
    // entry.
    auto r = testing_support::RunProgram(
        TILTWAY_RUNNER,
        {"--headless", "--frames", std::to_string(count), "--prefs", store.empty() ? dir + "/prefs.json" : store,
         "--input", dir + "/input.jsonl", "--trace", dir + "/trace.jsonl", "--watch", "Prefs.*", "--watch",
         "MainMenu.*", "--watch", "RunController.multiplier", "--watch", "RunController.runOver", "--watch",
         "RunController.health", "--watch", "RunController.shields", "--watch", "Cover:ScreenImage.color",
         "--watch", "Menu:MainMenu.themeFadeState"});
    // An EXPECT, since gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns a Play.
    EXPECT_EQ(r.status, 0) << r.err;
    Play p;
    std::ifstream in(dir + "/trace.jsonl");
    for (std::string line; std::getline(in, line);) p.frames.push_back(json::parse(line));
    std::filesystem::remove_all(dir);
    return p;
  }
  // Gives two input lines in one string, the release one frame after the press: Press(340, 312,
  // 449) is a "down" in frame 340 and an "up" in frame 341, both at [312, 449].
  static std::string Press(int frame, int x, int y) {
    auto at = "\"gui\": [" + std::to_string(x) + ", " + std::to_string(y) + "]}";
    return "{\"frame\": " + std::to_string(frame) + ", \"pointer\": \"down\", " + at + "\n{\"frame\": " +
           std::to_string(frame + 1) + ", \"pointer\": \"up\", " + at;
  }
  // The first frame at or after `from` in this scene; -1 when none.
  int FirstIn(const std::string& scene, int from = 0) const {
    for (int f = from; f < static_cast<int>(frames.size()); ++f)
      if (frames[f]["scene"] == scene) return f;
    return -1;
  }
  bool Played(int f, const std::string& clip) const {
    for (const auto& sound : frames[f]["sounds"])
      if (sound["clip"] == clip) return true;
    return false;
  }
  // Both kind and text must match exactly, so a label with a different number in it does not
  // count.
  bool Shows(int f, const std::string& kind, const std::string& text) const {
    for (const auto& g : frames[f]["gui"])
      if (g["kind"] == kind && g["text"] == text) return true;
    return false;
  }
  // A key absent from the frame gives null rather than an error, which is how the tests see that a
  // preference has not been stored yet. Comparing null with a number simply fails, but calling
  // get<int>() on it throws.
  json Value(int f, const std::string& key) const {
    const auto& v = frames[f]["values"];
    return v.contains(key) ? v[key] : json();
  }
};

// Menu controls, screen centres.
constexpr int kPlay[] = {312, 449};
constexpr int kShop[] = {312, 359};
constexpr int kShopBack[] = {289, 259};
constexpr int kShopRunner[] = {448, 259};
constexpr int kShopReward[] = {508, 359};
// Almost the same spot as kShop (312, 359): the open panel decides which of the two controls a
// press hits.
constexpr int kConfirmOk[] = {314, 359};
constexpr int kGuardian[] = {652, 259};
constexpr int kSprinter[] = {538, 259};
constexpr int kShopShields[] = {662, 259};
constexpr int kShopBlast[] = {304, 359};
constexpr int kUpgradeBack[] = {443, 359};
constexpr int kYes[] = {512, 259};
constexpr int kFirstTheme[] = {294, 259};
// The run's results button, once its panel has come in.
constexpr int kResults[] = {637, 65};
// The splash is over and the menu open by this frame.
constexpr int kMenuReady = 340;

// `what` is pasted in as raw JSON, so the caller supplies the braces and quotes.
std::string SetLine(int frame, const std::string& what) {
  return "{\"frame\": " + std::to_string(frame) + ", \"set\": " + what + "}";
}
// Moves the runner straight to distance z, so a test can reach a high score without playing the
// whole way.
std::string Far(int frame, int z) {
  return SetLine(frame, "{\"Runner:Transform.position\": [-17.5, 1.2, " + std::to_string(z) + "]}");
}
}  // namespace

TEST(FlowEndToEnd, AFreshInstallPlaysARunAndTheMenuShowsItsCoinsAndBest) {
  // Setting the health to 0 in frame 500 ends the run at a known time, well before the results
  // button is pressed in frame 640.
  auto p = Play::Run({Play::Press(kMenuReady, kPlay[0], kPlay[1]), SetLine(500, "{\"RunController.health\": 0}"),
                      Play::Press(640, kResults[0], kResults[1])},
                     720, "fresh");
  const int menu = p.FirstIn("menu");
  ASSERT_GT(menu, 300);
  EXPECT_EQ(p.frames[menu - 1]["scene"], "launch");
  EXPECT_TRUE(p.Shows(kMenuReady - 1, "Box", "Coins: 0"));
  EXPECT_TRUE(p.Shows(kMenuReady - 1, "Box", "Best score: 0"));
  EXPECT_TRUE(p.Shows(kMenuReady - 1, "Box", "Score 7000 for a new theme"));
  const int game = p.FirstIn("game", menu);
  ASSERT_GT(game, kMenuReady);
  // The press is released in frame 341, so the game must load within about three frames of that.
  EXPECT_LE(game, kMenuReady + 4);
  EXPECT_EQ(p.Value(game, "MainMenu.selectedRunner"), "sprinter");
  const int back = p.FirstIn("menu", game);
  ASSERT_GT(back, 640);
  const int best = p.Value(back, "Prefs.bestScore").get<int>();
  // A score above 50 makes the coins check below mean something: 51 already gives 10 coins by
  // integer division, while a score near zero would give none.
  EXPECT_GT(best, 50);
  EXPECT_EQ(p.Value(back, "Prefs.coins"), best / 5);
  EXPECT_TRUE(p.Shows(719, "Box", "Coins: " + std::to_string(best / 5)));
  EXPECT_TRUE(p.Shows(719, "Box", "Best score: " + std::to_string(best)));
}

TEST(FlowEndToEnd, ThePreparedBalanceBuysTheSecondRunnerWhoThenRuns) {
  auto p = Play::Run({SetLine(0, "{\"Prefs.coins\": 6000}"), Play::Press(kMenuReady, kShop[0], kShop[1]),
                      Play::Press(370, kShopRunner[0], kShopRunner[1]), Play::Press(400, kConfirmOk[0], kConfirmOk[1]),
                      Play::Press(430, kShopBack[0], kShopBack[1]), Play::Press(460, kPlay[0], kPlay[1]),
                      Play::Press(490, kGuardian[0], kGuardian[1])},
                     540, "second-runner");
  EXPECT_TRUE(p.Shows(369, "Button", "Guardian: 5000 coins"));
  // Frame 399 is the last before OK is pressed: opening the confirmation must not take any coins.
  // By the release in frame 401 the price is gone, 6000 - 5000 = 1000.
  EXPECT_EQ(p.Value(399, "Prefs.coins"), 6000);
  EXPECT_EQ(p.Value(401, "Prefs.coins"), 1000);
  EXPECT_EQ(p.Value(401, "Prefs.secondRunnerOwned"), 1);
  EXPECT_TRUE(p.Shows(429, "Button", "Guardian: owned"));
  EXPECT_TRUE(p.Shows(489, "Box", "Choose your runner"));
  const int game = p.FirstIn("game");
  ASSERT_GT(game, 490);
  EXPECT_EQ(p.Value(game, "MainMenu.selectedRunner"), "guardian");
  EXPECT_EQ(p.Value(539, "RunController.multiplier"), 2);
}

TEST(FlowEndToEnd, AChallengeRunToItsGoalEarnsTheRewardAndTheNextRunCanThrow) {
  auto p = Play::Run({Play::Press(kMenuReady, kShop[0], kShop[1]), Play::Press(370, kShopReward[0], kShopReward[1]),
                      Play::Press(400, kConfirmOk[0], kConfirmOk[1]), Far(480, 7500),
                      Play::Press(620, kResults[0], kResults[1]), Play::Press(700, kPlay[0], kPlay[1])},
                     760, "challenge");
  EXPECT_TRUE(p.Shows(399, "Box", "Reach 7500 with the Sprinter to earn the throw"));
  const int game = p.FirstIn("game");
  ASSERT_GT(game, 400);
  EXPECT_EQ(p.Value(game, "MainMenu.challengeRun"), true);
  EXPECT_EQ(p.Value(game, "MainMenu.useAbility"), true);
  EXPECT_TRUE(p.Shows(game + 5, "Box", "Blasts: 20"));
  // Null means never stored, as this play began with an empty store. The move to 7500 comes in
  // frame 480, and by frame 482 the reward is saved and the run is over without the health being
  // touched.
  EXPECT_TRUE(p.Value(479, "Prefs.rewardUnlocked").is_null());
  EXPECT_EQ(p.Value(482, "Prefs.rewardUnlocked"), 1);
  EXPECT_EQ(p.Value(482, "RunController.runOver"), true);
  const int back = p.FirstIn("menu", game);
  ASSERT_GT(back, 620);
  EXPECT_EQ(p.Value(back, "MainMenu.challengeRun"), false);
  EXPECT_TRUE(p.Value(back, "Prefs.coins").is_null()) << "a challenge earns no coins";
  EXPECT_GE(p.Value(back, "Prefs.bestScore").get<int>(), 7500);
  // Searching from `back` skips the challenge run, which a search from frame 0 would find again.
  const int next = p.FirstIn("game", back);
  ASSERT_GT(next, 700);
  EXPECT_TRUE(p.Shows(next + 5, "Button", "Throw: 20"));
}

TEST(FlowEndToEnd, AHighScoreUnlocksTheFirstThemeWhichIsChosenBehindTheCover) {
  // 7100 is past the 7000 the first theme needs, and the run is ended five frames later.
  auto p = Play::Run({Play::Press(kMenuReady, kPlay[0], kPlay[1]), Far(420, 7100),
                      SetLine(425, "{\"RunController.health\": 0}"), Play::Press(560, kResults[0], kResults[1]),
                      Play::Press(600, kFirstTheme[0], kFirstTheme[1])},
                     640, "theme");
  // The menu was also open before the run, so the search starts at the game's first frame.
  const int back = p.FirstIn("menu", p.FirstIn("game"));
  ASSERT_GT(back, 560);
  EXPECT_EQ(p.Value(back, "Prefs.themeDusk"), 1);
  EXPECT_GE(p.Value(back, "Prefs.bestScore").get<int>(), 7000);
  EXPECT_TRUE(p.Shows(599, "Button", "Dusk"));
  EXPECT_TRUE(p.Shows(599, "Button", "Sunset"));
  EXPECT_FALSE(p.Shows(599, "Box", "Score 7000 for a new theme"));
  // Pressed in frame 601: six updates cover, the seventh switches.
  for (int f = 601; f <= 607; ++f) EXPECT_EQ(p.Value(f, "MainMenu.currentTheme"), "themeDay") << f;
  EXPECT_EQ(p.Value(608, "MainMenu.currentTheme"), "themeDusk");
  // Index 3 is the alpha. It goes past 1 when covering and below 0 when clearing, and in frame 607
  // the cover is already full while the old theme is still set, so the switch in frame 608 is
  // hidden.
  EXPECT_NEAR(p.Value(607, "Cover:ScreenImage.color")[3].get<double>(), 1.2, 1e-5);
  EXPECT_NEAR(p.Value(639, "Cover:ScreenImage.color")[3].get<double>(), -0.2, 1e-5);
  EXPECT_EQ(p.Value(639, "Menu:MainMenu.themeFadeState"), 0);
}

// Bought in the menu, used on the course: shields from the upgrade take the first real hits, the
// hits that follow drain the health and end the run; after a relaunch on the same store the menu
// shows what that run earned, and the bought blast smashes what is ahead without a cost.
TEST(FlowEndToEnd, PurchasesServeTheNextRunsAndTheProgressOutlivesARelaunch) {
  // A folder of the test's own, because Run deletes the one it makes; both launches below share
  // this store.
  const std::string dir = testing_support::MakeTempDir("flow-e2e-relaunch");
  const std::string store = dir + "/prefs.json";
  // The three kConfirmOk presses in frames 470, 480 and 490 each buy one shield level on the same
  // open panel, which gives the level 3 checked below.
  const std::pair<int, const int*> presses[] = {
      {340, kShop},         {370, kShopRunner},   {400, kConfirmOk}, {430, kShopShields}, {470, kConfirmOk},
      {480, kConfirmOk},    {490, kConfirmOk},    {500, kUpgradeBack}, {530, kShopBlast}, {560, kConfirmOk},
      {590, kShopBack},     {620, kPlay},         {650, kGuardian},  {680, kYes}};
  std::vector<std::string> buy = {SetLine(0, "{\"Prefs.coins\": 20000}")};
  for (const auto& [frame, at] : presses) buy.push_back(Play::Press(frame, at[0], at[1]));
  auto first = Play::Run(buy, 9000, "buy-and-run", store);

  // Comes to 2800, the balance to which the run's coins are added further down.
  EXPECT_EQ(first.Value(600, "Prefs.coins"), 20000 - 5000 - 10000 - 2 * 100 - 2000);
  EXPECT_EQ(first.Value(600, "Prefs.upgradeLevel"), 3);
  EXPECT_EQ(first.Value(600, "Prefs.abilityOwned"), 1);
  const int game = first.FirstIn("game");
  ASSERT_GT(game, 680);
  EXPECT_EQ(first.Value(game, "MainMenu.selectedRunner"), "guardian");
  EXPECT_EQ(first.Value(game, "RunController.shields"), 6.0);  // level 3 + 3
  int absorbed = 0, hurt = 0, end = -1;
  // Each frame is compared with the one before, so the loop starts one after the game's first
  // frame. `end` is set last in the body, so the hit that ends the run is still counted.
  for (int f = game + 1; f < static_cast<int>(first.frames.size()) && end < 0; ++f) {
    const double shields = first.Value(f, "RunController.shields").get<double>();
    const int health = first.Value(f, "RunController.health").get<int>();
    const double shieldsBefore = first.Value(f - 1, "RunController.shields").get<double>();
    const int healthBefore = first.Value(f - 1, "RunController.health").get<int>();
    if (shields < shieldsBefore) {
      ++absorbed;
      // Health must still be full at each absorbed hit, so no shield may be spent after health was
      // first lost.
      EXPECT_EQ(health, 100) << f;
      EXPECT_TRUE(first.Played(f, "smash")) << f;
    }
    if (health < healthBefore) {
      ++hurt;
      EXPECT_EQ(healthBefore - health, 10) << f;
      EXPECT_EQ(shields, 0.0) << "health paid while a shield was left, frame " << f;
      EXPECT_TRUE(first.Played(f, "hurt")) << f;
    }
    if (first.Value(f, "RunController.runOver") == true) end = f;
  }
  // Six shields take one hit each, then ten hits of 10 use up the 100 health. Two hits within one
  // frame would be counted once and fail these totals.
  EXPECT_EQ(absorbed, 6);
  EXPECT_EQ(hurt, 10);
  ASSERT_GT(end, 0) << "the hits never ended the run";
  EXPECT_EQ(first.Value(end, "RunController.health"), 0);
  // Nobody presses the results button in this play, so the last frame also shows that the score
  // and coins are saved without it.
  const json& last = first.frames.back()["values"];
  const int best = last["Prefs.bestScore"].get<int>();
  EXPECT_GT(best, 1000);
  EXPECT_EQ(last["Prefs.coins"], 2800 + best / 5);

  // A second launch on the same store: the menu shows the first run's balance and best score.
  // Then the bought blast: a short swipe whenever the last blast is over (a held finger would
  // jump the runner over everything).
  std::vector<std::string> blast = {Play::Press(kMenuReady, kPlay[0], kPlay[1]),
                                    Play::Press(370, kSprinter[0], kSprinter[1]), Play::Press(400, kYes[0], kYes[1])};
  // Gives 22 swipes, in frames 420, 512 and so on to 2352, each four frames long and 120 to the
  // right.
  for (int f = 420; f < 2400; f += 92) {
    const std::string at = "{\"frame\": ";
    blast.push_back(at + std::to_string(f) + R"(, "touch": 0, "phase": "began", "pos": [300, 300]})");
    blast.push_back(at + std::to_string(f + 1) + R"(, "touch": 0, "phase": "moved", "pos": [360, 310]})");
    blast.push_back(at + std::to_string(f + 2) + R"(, "touch": 0, "phase": "moved", "pos": [420, 320]})");
    blast.push_back(at + std::to_string(f + 3) + R"(, "touch": 0, "phase": "ended"})");
  }
  auto second = Play::Run(blast, 2500, "relaunch", store);
  EXPECT_TRUE(second.Shows(kMenuReady - 1, "Box", "Coins: " + last["Prefs.coins"].dump()));
  EXPECT_TRUE(second.Shows(kMenuReady - 1, "Box", "Best score: " + std::to_string(best)));
  const int run = second.FirstIn("game");
  ASSERT_GT(run, 400);
  EXPECT_EQ(second.Value(run, "MainMenu.selectedRunner"), "sprinter");
  EXPECT_EQ(second.Value(run, "MainMenu.useAbility"), true);
  EXPECT_TRUE(second.Shows(run + 5, "Box", "Blasts: 20"));
  int smashes = 0;
  bool blasted = false;
  for (int f = run + 1; f < 2500 && second.Value(f, "RunController.runOver") == false; ++f) {
    // Latched, because the count shows 19 only until the next blast; seeing it once proves that a
    // blast was spent.
    blasted = blasted || second.Shows(f, "Box", "Blasts: 19");
    if (!second.Played(f, "smash")) continue;
    ++smashes;
    // Health equal to the previous frame's shows that the smash cost the runner nothing.
    EXPECT_EQ(second.Value(f, "RunController.health"), second.Value(f - 1, "RunController.health")) << f;
  }
  EXPECT_TRUE(blasted);
  EXPECT_GT(smashes, 0) << "no blast smashed an obstacle";
  // Removed only here, since the second launch reads what the first one saved.
  std::filesystem::remove_all(dir);
}
