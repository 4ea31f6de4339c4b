#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "literals.h"
#include "support/needs.h"
#include "support/process.h"

namespace {
const std::string kFixtures = std::string(TILTWAY_TEST_DIR) + "/e2e/fixtures";
}

// The game scene started straight, with nothing handed over, lays its interface out at the
// device's scale; a scale the menu hands over is kept as it is.
TEST(RunEndToEnd, TheGameStartedStraightTakesTheDevicesScale) {
  std::string dir = testing_support::MakeTempDir("run-scale");
  struct Case {
    const char* generation;
    const char* handedOver;  // a set line, or none
    double rowHeight;
  };
  for (const Case& c : {Case{"10", "", 30}, Case{"11", "", 90}, Case{"10", "3", 90}, Case{"11", "1", 30}}) {
    SCOPED_TRACE(std::string("generation ") + c.generation + " handed over " + c.handedOver);
    {
      std::ofstream in(dir + "/in.jsonl");
      if (*c.handedOver) in << "{\"frame\": 0, \"set\": {\"MainMenu.uiScale\": " << c.handedOver << "}}\n";
    }
    auto r = testing_support::RunProgram(
        TILTWAY_RUNNER, {"--headless", "--scene", "game", "--frames", "5", "--device-generation", c.generation,
                         "--prefs", dir + "/prefs.json", "--input", dir + "/in.jsonl", "--trace", dir + "/t.jsonl"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(dir + "/t.jsonl");
    std::string last;
    for (std::string line; std::getline(in, line);) last = line;
    int found = 0;
    const nlohmann::json frame = nlohmann::json::parse(last);
    for (auto& g : frame["gui"]) {
      const std::string text = g["text"];
      if (text.rfind(game::literals::healthLabelPrefix, 0) == 0 || text == game::literals::pauseLabel) {
        EXPECT_EQ(g["rect"][3].get<double>(), c.rowHeight) << text;
        ++found;
      }
    }
    EXPECT_EQ(found, 2);
  }
  std::filesystem::remove_all(dir);
}

// A 20 s run through the runner: steering, two jumps, a crash, the tally, the results button. The
// seed gives no boost in these 20 s, so the distance is the runner's own.
TEST(RunEndToEnd, ARunIsSavedAndLeavesForTheMenu) {
  std::string dir = testing_support::MakeTempDir("run-e2e");
  auto r = testing_support::RunProgram(
      TILTWAY_RUNNER, {"--headless", "--scene", "game", "--seed", "3", "--frames", "1420", "--prefs", dir + "/prefs.json", "--input",
                       kFixtures + "/run_20s.jsonl", "--trace", dir + "/trace.jsonl", "--watch",
                       "RunController.runDistance", "--watch", "RunController.runOver", "--watch", "Prefs.*",
                       "--watch", "Runner:Transform.position"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<nlohmann::json> frames;
  std::ifstream in(dir + "/trace.jsonl");
  for (std::string line; std::getline(in, line);) frames.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(frames.size(), 1420u);

  auto value = [&](int f, const char* key) { return frames[f]["values"][key]; };
  // Steering left, then right, within the course.
  double x0 = value(119, "Runner:Transform.position")[0], xl = value(299, "Runner:Transform.position")[0],
         xr = value(479, "Runner:Transform.position")[0];
  EXPECT_LT(xl, x0 - 20);
  EXPECT_GT(xr, xl + 20);
  // The jumps lift the runner.
  double highest = 0;
  for (int f = 600; f < 1200; ++f) highest = std::max(highest, value(f, "Runner:Transform.position")[1].get<double>());
  EXPECT_GT(highest, 10);
  // Forward at 40 u/s and more, a quarter of it in the air (each jump stays up for seconds).
  int distance = value(1199, "RunController.runDistance");
  EXPECT_GT(distance, 300);
  EXPECT_LT(distance, 1400);
  EXPECT_FALSE(value(1199, "RunController.runOver").get<bool>());
  EXPECT_TRUE(value(1200, "RunController.runOver").get<bool>());
  // The second runner runs at multiplier 2: the tally counts the distance up to the score,
  // which is saved once, with a fifth of it as coins.
  int savedAt = -1;
  for (int f = 1200; f < 1420 && savedAt < 0; ++f)
    if (frames[f]["values"].contains("Prefs.bestScore")) savedAt = f;
  ASSERT_GT(savedAt, 1200);
  int score = value(savedAt, "Prefs.bestScore");
  EXPECT_EQ(value(savedAt, "Prefs.coins"), score / 5);
  EXPECT_GE(score, 2 * distance);
  int steps = 0;
  for (int f = 1260; f < savedAt; ++f)
    steps += value(f, "RunController.runDistance").get<int>() > value(f - 1, "RunController.runDistance").get<int>();
  EXPECT_GE(steps, 5);
  // The results button appears after the save; press and release loads the menu.
  bool button = false;
  for (auto& g : frames[1399]["gui"]) button = button || (g["kind"] == "RepeatButton" && g["text"] == "OK");
  EXPECT_TRUE(button);
  int loadAt = -1;
  for (int f = 1400; f < 1420 && loadAt < 0; ++f)
    if (!frames[f]["loads"].empty()) loadAt = f;
  ASSERT_GT(loadAt, 0);
  EXPECT_EQ(frames[loadAt]["loads"][0], "menu");
  EXPECT_EQ(frames[loadAt + 1]["scene"], "menu");
  std::filesystem::remove_all(dir);
}

// A store that refuses every write (here its temporary file's name is taken by a folder, which
// even root cannot open for writing): the player is told once, still gets the results button
// and the menu, and the progress saved before is untouched.
TEST(RunEndToEnd, ARefusedSaveIsReportedOnceAndTheResultsStillLeadToTheMenu) {
  std::string dir = testing_support::MakeTempDir("run-e2e");
  const std::string prefs = dir + "/prefs.json";
  std::ofstream(dir + "/old.jsonl") << R"({"frame": 0, "set": {"Prefs.bestScore": 5000, "Prefs.coins": 123}})" << "\n";
  ASSERT_EQ(testing_support::RunProgram(TILTWAY_RUNNER, {"--headless", "--scene", "menu", "--frames", "1", "--prefs",
                                                         prefs, "--input", dir + "/old.jsonl"})
                .status,
            0);
  const std::string before = testing_support::ReadFile(prefs);
  ASSERT_NE(before.find("\"coins\": 123"), std::string::npos) << before;
  std::filesystem::create_directory(prefs + ".tmp");

  std::ofstream(dir + "/in.jsonl") << R"({"frame": 0, "set": {"MainMenu.uiScale": 1, "MainMenu.selectedRunner": "sprinter"}}
{"frame": 60, "set": {"RunController.health": 0}}
{"frame": 250, "pointer": "down", "gui": [640, 65]}
{"frame": 251, "pointer": "up", "gui": [640, 65]}
)";
  auto r = testing_support::RunProgram(
      TILTWAY_RUNNER, {"--headless", "--scene", "game", "--frames", "300", "--prefs", prefs, "--input", dir + "/in.jsonl",
                       "--trace", dir + "/trace.jsonl", "--watch", "RunController.runOver"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<nlohmann::json> frames;
  std::ifstream in(dir + "/trace.jsonl");
  for (std::string line; std::getline(in, line);) frames.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(frames.size(), 300u);

  int reports = 0, firstReport = -1, buttonAt = -1, noticeAt = -1, loadAt = -1;
  for (size_t f = 0; f < frames.size(); ++f) {
    for (auto& line : frames[f]["log"])
      if (line.get<std::string>().find(game::literals::resultsNotSavedLogPrefix) != std::string::npos) {
        ++reports;
        if (firstReport < 0) firstReport = static_cast<int>(f);
      }
    for (auto& g : frames[f]["gui"]) {
      if (buttonAt < 0 && g["kind"] == "RepeatButton" && g["text"] == game::literals::okLabel) buttonAt = static_cast<int>(f);
      if (noticeAt < 0 && g["text"] == game::literals::resultsNotSavedText) noticeAt = static_cast<int>(f);
    }
    if (loadAt < 0 && !frames[f]["loads"].empty()) loadAt = static_cast<int>(f);
  }
  EXPECT_EQ(reports, 1);
  ASSERT_GT(firstReport, 60);
  EXPECT_EQ(noticeAt, firstReport);
  EXPECT_EQ(buttonAt, firstReport);
  EXPECT_LT(buttonAt, 250);
  ASSERT_GT(loadAt, 250);
  EXPECT_EQ(frames[loadAt]["loads"][0], game::literals::menuSceneName);
  EXPECT_EQ(frames[loadAt + 1]["scene"], game::literals::menuSceneName);
  EXPECT_EQ(r.err.find(game::literals::resultsNotSavedLogPrefix),
            r.err.rfind(game::literals::resultsNotSavedLogPrefix));
  EXPECT_NE(r.err.find(game::literals::resultsNotSavedLogPrefix), std::string::npos) << r.err;
  EXPECT_EQ(testing_support::ReadFile(prefs), before);
  std::filesystem::remove_all(dir);
}

// On a desktop Escape and P stand for the pause and resume buttons, and a window that loses the
// focus pauses the run as soon as the pause button could (not during a boost).
TEST(RunEndToEnd, KeysAndALostFocusPauseTheRun) {
  struct Check {
    int frame;
    bool paused;
  };
  struct Case {
    const char* name;
    const char* input;
    std::vector<Check> checks;
    int clicks;  // the click sound of the buttons
  };
  const Case cases[] = {
      {"escape twice",
       R"({"frame": 100, "key": 27, "down": true}
{"frame": 101, "key": 27, "down": false}
{"frame": 150, "key": 27, "down": true})",
       {{99, false}, {100, true}, {149, true}, {150, false}, {199, false}},
       2},
      {"focus lost, P resumes",
       R"({"frame": 100, "focus": false}
{"frame": 130, "focus": true}
{"frame": 160, "key": 112, "down": true})",
       {{99, false}, {100, true}, {159, true}, {160, false}},
       1},
      {"focus lost during a boost",
       R"({"frame": 90, "set": {"RunController.speedHeld": true}}
{"frame": 100, "focus": false}
{"frame": 150, "set": {"RunController.speedHeld": false}})",
       {{149, false}, {150, true}, {199, true}},
       0},
  };
  for (const Case& c : cases) {
    std::string dir = testing_support::MakeTempDir("run-e2e");
    std::ofstream(dir + "/in.jsonl")
        << R"({"frame": 0, "set": {"MainMenu.uiScale": 1, "MainMenu.selectedRunner": "sprinter"}})" << "\n"
        << c.input << "\n";
    auto r = testing_support::RunProgram(
        TILTWAY_RUNNER, {"--headless", "--scene", "game", "--frames", "200", "--prefs", dir + "/prefs.json", "--input",
                         dir + "/in.jsonl", "--trace", dir + "/trace.jsonl", "--watch", "RunController.gamePaused",
                         "--watch", "Runner:Transform.position"});
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    std::vector<nlohmann::json> frames;
    std::ifstream in(dir + "/trace.jsonl");
    for (std::string line; std::getline(in, line);) frames.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(frames.size(), 200u) << c.name;
    for (const Check& k : c.checks)
      EXPECT_EQ(frames[k.frame]["values"]["RunController.gamePaused"], k.paused) << c.name << ", frame " << k.frame;
    int clicks = 0;
    for (auto& f : frames)
      for (auto& s : f["sounds"]) clicks += s["clip"] == "click";
    EXPECT_EQ(clicks, c.clicks) << c.name;
    // A paused runner stands still.
    for (size_t f = 1; f < frames.size(); ++f) {
      const nlohmann::json& was = frames[f - 1]["values"];
      const nlohmann::json& now = frames[f]["values"];
      if (was["RunController.gamePaused"] == true && now["RunController.gamePaused"] == true) {
        EXPECT_EQ(now["Runner:Transform.position"][2], was["Runner:Transform.position"][2]) << c.name << ", frame " << f;
      }
    }
    std::filesystem::remove_all(dir);
  }
}

// A run in each theme, drawn offscreen: the theme's music plays, only its hills stay, and its
// sky, track and hills look unlike every other theme's.
TEST(RunEndToEnd, EachThemeRunsWithItsOwnSkyMusicAndHills) {
  struct Theme {
    const char* id;
    const char* name;
  };
  const Theme themes[] = {{"themeDay", "day"}, {"themeDusk", "dusk"}, {"themeNight", "night"}, {"themeNeon", "neon"}};
  struct Look {
    double sky[3], track[3], hills[3];
  };
  std::vector<Look> looks;
  const std::string dir = testing_support::MakeTempDir("theme-e2e");
  for (const Theme& theme : themes) {
    SCOPED_TRACE(theme.id);
    {
      std::ofstream(dir + "/input.jsonl") << R"({"frame": 0, "set": {"MainMenu.uiScale": 1, "MainMenu.selectedRunner": "sprinter", "MainMenu.currentTheme": ")"
                                          << theme.id << "\"}}\n";
    }
    std::vector<std::string> args = {"--headless", "--render", "--scene", "game", "--frames", "12", "--prefs",
                                     dir + "/prefs.json", "--input", dir + "/input.jsonl", "--trace", dir + "/trace.jsonl",
                                     "--screenshot", dir + "/shot.png@10"};
    for (const Theme& t : themes) {
      args.push_back("--watch");
      args.push_back(std::string("Terrain_") + t.name + ":Terrain.material");
    }
    auto r = testing_support::RunProgram(TILTWAY_RUNNER, args);
    if (r.status != 0 && r.err.find("cannot render") != std::string::npos) TILTWAY_SKIP_OR_FAIL_IN_CI(r.err);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<nlohmann::json> frames;
    std::ifstream in(dir + "/trace.jsonl");
    for (std::string line; std::getline(in, line);) frames.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(frames.size(), 12u);

    bool music = false;
    for (const auto& sound : frames[0]["sounds"]) music = music || sound["clip"] == std::string("music_") + theme.name;
    EXPECT_TRUE(music) << frames[0]["sounds"].dump();
    for (const Theme& t : themes) {
      const auto& hills = frames[5]["values"][std::string("Terrain_") + t.name + ":Terrain.material"];
      if (&t == &theme) {
        EXPECT_EQ(hills, std::string("hills_") + t.name);
      } else {
        EXPECT_TRUE(hills.is_null()) << t.name << " should be gone: " << hills;
      }
    }

    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load((dir + "/shot.png").c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr);
    ASSERT_EQ(w, 1024);
    // Mean colour of a block, rows counted from the top.
    auto mean = [&](int x0, int y0, int x1, int y1, double out[3]) {
      double sum[3] = {0, 0, 0};
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
          for (int c = 0; c < 3; ++c) sum[c] += px[(static_cast<size_t>(y) * w + x) * 3 + c];
      for (int c = 0; c < 3; ++c) out[c] = sum[c] / ((x1 - x0) * (y1 - y0));
    };
    Look look{};
    mean(440, 0, 584, 40, look.sky);
    mean(300, 620, 724, 760, look.track);
    mean(0, 120, 60, 220, look.hills);
    stbi_image_free(px);
    looks.push_back(look);
  }
  auto apart = [](const double a[3], const double b[3]) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
  };
  for (size_t i = 0; i < looks.size(); ++i) {
    for (size_t j = i + 1; j < looks.size(); ++j) {
      SCOPED_TRACE(std::string(themes[i].id) + " and " + themes[j].id);
      EXPECT_GT(apart(looks[i].sky, looks[j].sky), 30);
      EXPECT_GT(apart(looks[i].track, looks[j].track), 30);
      EXPECT_GT(apart(looks[i].hills, looks[j].hills), 30);
    }
  }
  std::filesystem::remove_all(dir);
}

// The runner's shadow through the real physics of the shipped course: it lies on the floor right
// under the chosen runner's model all the way, stays there while it jumps, and knows how high it
// is; the other model is gone and so is its shadow.
TEST(RunEndToEnd, TheShadowStaysOnTheFloorUnderTheRunnerThroughTheJumps) {
  std::string dir = testing_support::MakeTempDir("shadow-e2e");
  auto r = testing_support::RunProgram(
      TILTWAY_RUNNER, {"--headless", "--scene", "game", "--seed", "3", "--frames", "1200", "--prefs", dir + "/prefs.json",
                       "--input", kFixtures + "/run_20s.jsonl", "--trace", dir + "/trace.jsonl", "--watch",
                       "Runner/Models/SecondModel:Transform.position", "--watch", "SecondModelShadow:Transform.position",
                       "--watch", "SecondModelShadow:GroundShadow.height", "--watch", "FirstModelShadow:GroundShadow.height"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<nlohmann::json> frames;
  std::ifstream in(dir + "/trace.jsonl");
  for (std::string line; std::getline(in, line);) frames.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(frames.size(), 1200u);
  double highest = 0;
  for (size_t f = 1; f < frames.size(); ++f) {
    SCOPED_TRACE(f);
    const auto& v = frames[f]["values"];
    const auto& runner = v["Runner/Models/SecondModel:Transform.position"];
    const auto& shadow = v["SecondModelShadow:Transform.position"];
    const double height = v["SecondModelShadow:GroundShadow.height"];
    EXPECT_EQ(v["FirstModelShadow:GroundShadow.height"], 16) << "no model, no shadow";
    if (height >= 16) continue;  // out of reach: no shadow is drawn
    EXPECT_NEAR(shadow[0].get<double>(), runner[0].get<double>(), 1e-3);
    EXPECT_NEAR(shadow[2].get<double>(), runner[2].get<double>(), 1e-3);
    EXPECT_NEAR(shadow[1].get<double>(), 0.04, 1e-3) << "on the floor's top";
    EXPECT_NEAR(height, runner[1].get<double>(), 0.01);
    highest = std::max(highest, height);
  }
  EXPECT_GT(highest, 5) << "the jumps were seen from the ground";
  std::filesystem::remove_all(dir);
}
