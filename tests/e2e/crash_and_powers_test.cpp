// The powers and the crash on the shipped game scene, headless, through the real physics: scripted
// input only, no handler called by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "support/process.h"

namespace {

using nlohmann::json;

struct Trace {
  std::vector<json> frames;
  json value(size_t f, const std::string& key) const { return frames.at(f)["values"][key]; }
  bool sounded(size_t f, const std::string& object, const std::string& clip) const {
    for (auto& s : frames.at(f)["sounds"])
      if (s["object"] == object && s["clip"] == clip) return true;
    return false;
  }
  int first(const std::string& object, const std::string& clip) const {
    for (size_t f = 0; f < frames.size(); ++f)
      if (sounded(f, object, clip)) return static_cast<int>(f);
    return -1;
  }
};

Trace Play(const std::vector<json>& input, int frames, const std::vector<std::string>& watches, int seed = 1) {
  std::string dir = testing_support::MakeTempDir("crash-powers");
  {
    std::ofstream out(dir + "/input.jsonl");
    for (const json& line : input) out << line.dump() << "\n";
  }
  std::vector<std::string> args = {"--headless", "--scene", "game", "--seed", std::to_string(seed), "--frames",
                                   std::to_string(frames), "--prefs", dir + "/prefs.json", "--input",
                                   dir + "/input.jsonl", "--trace", dir + "/trace.jsonl"};
  for (const std::string& w : watches) {
    args.push_back("--watch");
    args.push_back(w);
  }
  auto r = testing_support::RunProgram(TILTWAY_RUNNER, args);
  EXPECT_EQ(r.status, 0) << r.err;
  Trace run;
  std::ifstream in(dir + "/trace.jsonl");
  for (std::string line; std::getline(in, line);) run.frames.push_back(json::parse(line));
  std::filesystem::remove_all(dir);
  EXPECT_EQ(run.frames.size(), static_cast<size_t>(frames));
  return run;
}

json HandOff(const std::string& runner, json extra = json::object()) {
  json set = {{"MainMenu.uiScale", 1}, {"MainMenu.selectedRunner", runner}, {"MainMenu.currentTheme", "themeDay"}};
  set.update(extra);
  return {{"frame", 0}, {"set", set}};
}
const json kFlat = {{"frame", 0}, {"acceleration", {0, 0, -1}}};

}  // namespace

// A blast started a little before an obstacle straight ahead smashes it before the runner gets
// there: smash sound, no hurt, no health or shield lost. During a boost too, at 260 per second,
// where the runner's own contact does nothing, so only the blast can have smashed it.
TEST(CrashAndPowers, TheBlastSmashesTheObstacleAheadWithoutDamage) {
  struct Case {
    const char* name;
    const char* obstacle;
    double obstacleZ;  // world z of the obstacle
    json boost;
    int blastFrame;
  } cases[] = {
      {"running", "SegmentA/Obstacle3", 27, json::object(), 26},
      {"boost", "SegmentB/Obstacle2", 99, {{"RunController.speedHeld", true}, {"TiltRunControl.heldRunSpeed", 260}}, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string obstacle = c.obstacle;
    json place = {{"frame", 2}, {"set", {{obstacle + ":Transform.localPosition", {-17.5, 2, obstacle.back() == '3' ? 47 : 11}}}}};
    std::vector<json> input = {HandOff("sprinter", {{"MainMenu.useAbility", true}, {"Prefs.abilityOwned", 1}}), kFlat, place,
                               {{"frame", c.blastFrame - 1}, {"touch", 0}, {"phase", "began"}, {"pos", {512, 384}}},
                               {{"frame", c.blastFrame}, {"touch", 0}, {"phase", "moved"}, {"pos", {540, 384}}},
                               {{"frame", c.blastFrame + 1}, {"touch", 0}, {"phase", "ended"}}};
    // After the run start, which clears the hold.
    if (!c.boost.empty()) input.push_back({{"frame", 1}, {"set", c.boost}});
    Trace run = Play(input, c.blastFrame + 60,
                   {"RunController.health", "RunController.shields", "Runner:Transform.position",
                    obstacle + ":CourseObstacle.isHit", obstacle + ":Transform.position"});
    int smashed = run.first(obstacle.substr(obstacle.find('/') + 1), "smash");
    ASSERT_GE(smashed, c.blastFrame) << "the blast never smashed the obstacle";
    EXPECT_TRUE(run.value(smashed, obstacle + ":CourseObstacle.isHit").get<bool>());
    EXPECT_EQ(run.value(smashed, obstacle + ":Transform.position")[0].get<double>(), -17.5);
    // Smashed ahead of the runner's capsule, which then runs through where it stood.
    EXPECT_LT(run.value(smashed, "Runner:Transform.position")[2].get<double>(), c.obstacleZ - 1.5);
    EXPECT_GT(run.value(run.frames.size() - 1, "Runner:Transform.position")[2].get<double>(), c.obstacleZ + 2);
    EXPECT_EQ(run.first(obstacle.substr(obstacle.find('/') + 1), "hurt"), -1);
    for (size_t f = 0; f < run.frames.size(); ++f) {
      ASSERT_EQ(run.value(f, "RunController.health"), 100) << f;
      ASSERT_EQ(run.value(f, "RunController.shields"), 0) << f;
    }
  }
}

// The second runner's crash: its model gets a body and falls, while the runner runs on for 1.5 s
// at its speed, level, and the camera rides along without a jolt; then the runner halts.
TEST(CrashAndPowers, TheSecondRunnerRunsOnAfterItsCrashAndTheCameraStaysSteady) {
  const int crash = 30;
  Trace run = Play({HandOff("guardian"), kFlat, {{"frame", crash}, {"set", {{"RunController.health", 0}}}}}, 200,
                 {"RunController.runOver", "RunController.runHalted", "TiltRunControl.runSpeed", "Runner:Transform.position",
                  "Runner/PitchPivot/Main Camera:Transform.position"});
  ASSERT_TRUE(run.value(crash, "RunController.runOver").get<bool>());
  int halted = crash;
  while (halted < 200 && !run.value(halted, "RunController.runHalted").get<bool>()) ++halted;
  EXPECT_NEAR(halted - crash, 90, 2);  // 1.5 s at 60 frames per second
  const double z0 = run.value(crash, "Runner:Transform.position")[2], z1 = run.value(halted, "Runner:Transform.position")[2];
  const double expected = run.value(crash, "TiltRunControl.runSpeed").get<double>() * (halted - crash) / 60.0;
  EXPECT_NEAR(z1 - z0, expected, 0.05 * expected);
  double low = 1e9, high = -1e9;
  for (int f = crash - 5; f < 200; ++f) {
    double y = run.value(f, "Runner/PitchPivot/Main Camera:Transform.position")[1];
    low = std::min(low, y);
    high = std::max(high, y);
    EXPECT_NEAR(run.value(f, "Runner:Transform.position")[1].get<double>(), 1.02, 0.01) << f;
  }
  EXPECT_LT(high - low, 0.01);
  // Halted: the runner stays where the crash ended.
  EXPECT_NEAR(run.value(199, "Runner:Transform.position")[2].get<double>(), z1, 0.7);
}

// The first runner's crash pushes its model forward; it trips, falls over and slides on.
TEST(CrashAndPowers, TheFirstRunnersModelFallsOverAfterTheCrash) {
  const int crash = 30;
  const std::string model = "Runner/Models/FirstModel:Transform.";
  Trace run = Play({HandOff("sprinter"), kFlat, {{"frame", crash}, {"set", {{"RunController.health", 0}}}}}, 180,
                 {model + "eulerAngles", model + "position", "Runner:Transform.position"});
  auto tilt = [&](size_t f) {
    json e = run.value(f, model + "eulerAngles");
    engine::Vector3 up = engine::Quaternion::Euler(e[0], e[1], e[2]) * engine::Vector3::up();
    return std::acos(std::clamp(up.y, -1.0f, 1.0f)) * 180.0 / 3.14159265;
  };
  EXPECT_LT(tilt(crash), 1.0);
  double most = 0;
  for (size_t f = crash; f < run.frames.size(); ++f) most = std::max(most, tilt(f));
  EXPECT_GT(most, 60.0) << "the model glides upright";
  EXPECT_GT(tilt(run.frames.size() - 1), 60.0);
  // It went ahead of the halted runner and lies on the course, not under or above it.
  EXPECT_GT(run.value(179, model + "position")[2].get<double>(), run.value(179, "Runner:Transform.position")[2].get<double>() + 5);
  EXPECT_GT(run.value(179, model + "position")[1].get<double>(), 0.2);
  EXPECT_LT(run.value(179, model + "position")[1].get<double>(), 1.0);
}

// Either runner's throw drops the crate onto the course ahead of the runner, where it sounds its
// impact and comes to rest on the floor.
TEST(CrashAndPowers, BothRunnersThrowsLandOnTheCourseWithTheirImpact) {
  for (const char* runner : {"sprinter", "guardian"}) {
    SCOPED_TRACE(runner);
    Trace run = Play({HandOff(runner, {{"Prefs.rewardUnlocked", 1}}), kFlat,
                    {{"frame", 60}, {"pointer", "down"}, {"gui", {150, 225}}},
                    {{"frame", 61}, {"pointer", "up"}, {"gui", {150, 225}}}},
                   180, {"ThrowObject:Transform.position", "Runner:Transform.position"}, 3);
    int thrown = run.first("RunController", "power");
    int impact = run.first("ThrowObject", "impact");
    ASSERT_GT(thrown, 0);
    ASSERT_GT(impact, thrown) << "no impact";
    EXPECT_LT(impact, thrown + 60);
    json crate = run.value(impact + 20, "ThrowObject:Transform.position");
    ASSERT_FALSE(crate.is_null());
    EXPECT_NEAR(crate[1].get<double>(), 1.0, 0.15);  // a 2-unit crate resting on the floor's top at 0
    EXPECT_GT(crate[2].get<double>(), run.value(thrown, "Runner:Transform.position")[2].get<double>() + 20);
  }
}
