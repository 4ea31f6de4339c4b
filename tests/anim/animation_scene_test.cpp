/*
 * Checks the shipped animation scene from outside: it runs the runner as a separate process, then
 * reads back the trace that run wrote. Each trace line becomes one entry in three parallel series
 * (clip index, leg swing, hip height), so an index into them is a frame number, and the checks
 * pick their moments by that number.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/process.h"

namespace {

// The shipped figure, headless for 8.7 s: idle, walk, run and jump in turn, and idle again.
TEST(AnimationScene, TheFigureCyclesItsClipsAndSwingsItsLegs) {
  const std::string dir = testing_support::MakeTempDir("tiltway-animation");
  auto r = testing_support::RunProgram(
      TILTWAY_RUNNER,
      {"--headless", "--scene", "animation", "--frames", "520", "--prefs", dir + "/prefs.json",
       "--trace", dir + "/trace.jsonl", "--watch", "Figure:AnimationCycler.current", "--watch",
       "Figure/Hips/LegL:Transform.localEulerAngles", "--watch",
       "Figure/Hips:Transform.localPosition"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("Animation"), std::string::npos) << r.err;
  std::vector<int> current;
  std::vector<float> legX, hipsY;
  std::istringstream lines(testing_support::ReadFile(dir + "/trace.jsonl"));
  for (std::string line; std::getline(lines, line);) {
    auto v = nlohmann::json::parse(line)["values"];
    current.push_back(v["Figure:AnimationCycler.current"].get<int>());
    float x = v["Figure/Hips/LegL:Transform.localEulerAngles"][0].get<float>();
    // Angles above 180 are taken as negative, 335 becoming -25, so the backward swing lies below
    // zero and the smallest and largest values mean something.
    legX.push_back(x > 180 ? x - 360 : x);
    hipsY.push_back(v["Figure/Hips:Transform.localPosition"][1].get<float>());
  }
  ASSERT_EQ(current.size(), 520u);
  // Held 2, 2.5, 2.5 and 1.2 s at 60 frames a second.
  EXPECT_EQ(current[0], 0);
  EXPECT_EQ(current[119], 0);
  // 2 s is 120 frames, so 120 is the first frame of the second clip; adding 150, 150 and 72 frames
  // gives 270, 420 and 492.
  EXPECT_EQ(current[120], 1);
  EXPECT_EQ(current[270], 2);
  EXPECT_EQ(current[420], 3);
  EXPECT_EQ(current[492], 0);
  auto range = [](const std::vector<float>& v, int from, int to) {
    auto [lo, hi] = std::minmax_element(v.begin() + from, v.begin() + to);
    return std::pair{*lo, *hi};
  };
  EXPECT_LT(range(legX, 0, 120).second - range(legX, 0, 120).first, 0.01f)
      << "standing, the legs rest";
  // Starts 40 frames after the change at 120, to stay clear of poses that still mix two clips.
  auto walk = range(legX, 160, 270);
  EXPECT_NEAR(walk.first, -25, 1.5f);
  EXPECT_NEAR(walk.second, 25, 1.5f);
  auto run = range(legX, 310, 420);
  EXPECT_LT(run.first, -40);
  EXPECT_GT(run.second, 45);
  EXPECT_NEAR(hipsY[490], 1.35f, 1e-3) << "the jump holds its last key in the air";
  EXPECT_NEAR(hipsY[519], 0.95f, 1e-3) << "back at rest once idle has faded in";
  std::filesystem::remove_all(dir);
}

}  // namespace
