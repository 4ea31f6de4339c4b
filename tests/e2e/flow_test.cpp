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

struct Play {
  std::vector<json> frames;

  // Runs `count` frames of the launch scene with these input lines.
  static Play Run(const std::vector<std::string>& input, int count, const std::string& name) {
    std::string dir = testing_support::MakeTempDir("flow-e2e-" + name);
    {
      std::ofstream f(dir + "/input.jsonl");
      for (const auto& line : input) f << line << "\n";
    }
    auto r = testing_support::RunProgram(
        TILTWAY_RUNNER,
        {"--headless", "--frames", std::to_string(count), "--prefs", dir + "/prefs.json", "--input",
         dir + "/input.jsonl", "--trace", dir + "/trace.jsonl", "--watch", "Prefs.*", "--watch", "MainMenu.*",
         "--watch", "RunController.multiplier", "--watch", "RunController.runOver", "--watch", "Cover:ScreenImage.color", "--watch", "Menu:MainMenu.themeFadeState"});
    EXPECT_EQ(r.status, 0) << r.err;
    Play p;
    std::ifstream in(dir + "/trace.jsonl");
    for (std::string line; std::getline(in, line);) p.frames.push_back(json::parse(line));
    std::filesystem::remove_all(dir);
    return p;
  }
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
  bool Shows(int f, const std::string& kind, const std::string& text) const {
    for (const auto& g : frames[f]["gui"])
      if (g["kind"] == kind && g["text"] == text) return true;
    return false;
  }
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
constexpr int kConfirmOk[] = {314, 359};
constexpr int kGuardian[] = {652, 259};
constexpr int kFirstTheme[] = {294, 259};
// The run's results button, once its panel has come in.
constexpr int kResults[] = {637, 65};
// The splash is over and the menu open by this frame.
constexpr int kMenuReady = 340;

std::string SetLine(int frame, const std::string& what) {
  return "{\"frame\": " + std::to_string(frame) + ", \"set\": " + what + "}";
}
std::string Far(int frame, int z) {
  return SetLine(frame, "{\"Runner:Transform.position\": [-17.5, 1.2, " + std::to_string(z) + "]}");
}
}  // namespace

TEST(FlowEndToEnd, AFreshInstallPlaysARunAndTheMenuShowsItsCoinsAndBest) {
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
  EXPECT_LE(game, kMenuReady + 4);
  EXPECT_EQ(p.Value(game, "MainMenu.selectedRunner"), "sprinter");
  const int back = p.FirstIn("menu", game);
  ASSERT_GT(back, 640);
  const int best = p.Value(back, "Prefs.bestScore").get<int>();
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
  EXPECT_TRUE(p.Value(479, "Prefs.rewardUnlocked").is_null());
  EXPECT_EQ(p.Value(482, "Prefs.rewardUnlocked"), 1);
  EXPECT_EQ(p.Value(482, "RunController.runOver"), true);
  const int back = p.FirstIn("menu", game);
  ASSERT_GT(back, 620);
  EXPECT_EQ(p.Value(back, "MainMenu.challengeRun"), false);
  EXPECT_TRUE(p.Value(back, "Prefs.coins").is_null()) << "a challenge earns no coins";
  EXPECT_GE(p.Value(back, "Prefs.bestScore").get<int>(), 7500);
  const int next = p.FirstIn("game", back);
  ASSERT_GT(next, 700);
  EXPECT_TRUE(p.Shows(next + 5, "Button", "Throw: 20"));
}

TEST(FlowEndToEnd, AHighScoreUnlocksTheFirstThemeWhichIsChosenBehindTheCover) {
  auto p = Play::Run({Play::Press(kMenuReady, kPlay[0], kPlay[1]), Far(420, 7100),
                      SetLine(425, "{\"RunController.health\": 0}"), Play::Press(560, kResults[0], kResults[1]),
                      Play::Press(600, kFirstTheme[0], kFirstTheme[1])},
                     640, "theme");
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
  EXPECT_NEAR(p.Value(607, "Cover:ScreenImage.color")[3].get<double>(), 1.2, 1e-5);
  EXPECT_NEAR(p.Value(639, "Cover:ScreenImage.color")[3].get<double>(), -0.2, 1e-5);
  EXPECT_EQ(p.Value(639, "Menu:MainMenu.themeFadeState"), 0);
}
