// The touch scenes played through the runner headless, by scripted touches and keys.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "support/process.h"

namespace {
using nlohmann::json;

// Writes the input lines to a script, runs the scene in the runner and returns its trace, one JSON
// object per frame. A failed run is recorded but does not stop here, since ASSERT needs a void
// function, so callers must check the size before indexing.
std::vector<json> Play(const std::string& scene, const std::vector<std::string>& input, int frames,
                       const std::vector<std::string>& watches) {
  const std::string dir = testing_support::MakeTempDir("controls-e2e");
  {
    // The inner block closes the file, so the script is fully written before the runner opens it.
    std::ofstream f(dir + "/input.jsonl");
    for (const auto& line : input) f << line << "\n";
  }
  std::vector<std::string> args = {"--headless", "--scene", scene, "--frames", std::to_string(frames),
                                   "--prefs", dir + "/prefs.json", "--input", dir + "/input.jsonl",
                                   "--trace", dir + "/trace.jsonl"};
  // Each watch string comes back as the key of its value under "values" in a frame.
  for (const auto& w : watches) {
    args.push_back("--watch");
    args.push_back(w);
  }
  auto r = testing_support::RunProgram(TILTWAY_RUNNER, args);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<json> out;
  std::ifstream in(dir + "/trace.jsonl");
  for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
  std::filesystem::remove_all(dir);
  return out;
}

// Sets a key's state from the given frame on, so a press needs a second line to end it: Key(300,
// 113, true) with Key(330, 113, false) holds the key for 30 frames.
std::string Key(int frame, int key, bool down) {
  return "{\"frame\": " + std::to_string(frame) + ", \"key\": " + std::to_string(key) + ", \"down\": " +
         (down ? "true" : "false") + "}";
}
double At(const json& v, int i) { return v[i].get<double>(); }
}  // namespace

// A quick tap walks the character to the ground point under it; the jump button lifts it; the
// twist keys turn the view.
TEST(ControlsEndToEnd, TouchWalkGoesWhereTappedJumpsAndTurnsTheView) {
  const std::string pos = "Character:Transform.position", target = "Character:TouchWalkControl.walkTarget";
  // The tap lasts 3 frames, too short for a hold, while the button is held for 40. The last 90
  // frames leave the view time to settle after the key is released.
  auto f = Play("touch_walk",
                {R"({"frame": 10, "touch": 0, "phase": "began", "pos": [700, 450]})",
                 R"({"frame": 13, "touch": 0, "phase": "ended"})",
                 R"({"frame": 200, "touch": 0, "phase": "began", "pos": [934, 90]})",
                 R"({"frame": 240, "touch": 0, "phase": "ended"})", Key(300, 113, true), Key(330, 113, false)},
                420, {pos, target, "Character:TouchWalkControl.state", "ViewRig/ViewPivot:Transform.eulerAngles"});
  ASSERT_EQ(f.size(), 420u);
  const json& goal = f[13]["values"][target];
  EXPECT_EQ(f[13]["values"]["Character:TouchWalkControl.state"], 2) << "walking from the lifted tap";
  // The start is at x 0, z -12. Without this distance the arrival check below, within 1 unit,
  // could pass with no walking at all.
  EXPECT_GT(std::hypot(At(goal, 0) - 0, At(goal, 2) + 12), 3) << "the tap is away from the start";
  const json& arrived = f[190]["values"][pos];
  EXPECT_LT(std::hypot(At(arrived, 0) - At(goal, 0), At(arrived, 2) - At(goal, 2)), 1.0);
  double top = 0;
  for (int i = 200; i < 260; ++i) top = std::max(top, At(f[i]["values"][pos], 1));
  EXPECT_GT(top, At(arrived, 1) + 1.5) << "the jump button jumps";
  EXPECT_EQ(f[260]["values"][target], goal) << "and never sets a walk target";
  const double yaw = At(f[419]["values"]["ViewRig/ViewPivot:Transform.eulerAngles"], 1);
  // The remainder folds the yaw into -180 to 180, so 300 counts as -60 and a turn either way can
  // pass.
  EXPECT_GT(std::abs(std::remainder(yaw, 360.0)), 30) << "the view turned by the twist keys";
}

// The move stick walks the first-person character ahead, the look stick turns it, a double tap
// jumps; in the third-person view the same stick moves it by the camera's heading.
TEST(ControlsEndToEnd, TwoSticksMoveTurnAndJumpTheCharacterInEachView) {
  const std::string pos = "Character:Transform.position", rot = "Character:Transform.eulerAngles";
  auto f = Play("sticks",
                {Key(10, 119, true), Key(70, 119, false), Key(80, 275, true), Key(110, 275, false),
                 Key(130, 101, true), Key(131, 101, false), Key(200, 9, true), Key(201, 9, false),
                 Key(210, 119, true), Key(270, 119, false)},
                300, {pos, rot, "Modes:ControlModeSwitch.mode"});
  ASSERT_EQ(f.size(), 300u);
  auto p = [&](int i, int c) { return At(f[i]["values"][pos], c); };
  // Frames 5 and 75 bracket the key held from 10 to 70: 60 frames at 5 units a second give about 5
  // units, and the limit of 4 leaves slack.
  EXPECT_GT(p(75, 2) - p(5, 2), 4.0) << "ahead at 5 units a second for a second";
  EXPECT_NEAR(p(75, 0), p(5, 0), 0.05);
  EXPECT_GT(At(f[115]["values"][rot], 1), 10) << "turned right by the look stick";
  double top = p(125, 1);
  for (int i = 130; i < 190; ++i) top = std::max(top, p(i, 1));
  EXPECT_GT(top, p(125, 1) + 1.0) << "a double tap on the look stick jumps";
  EXPECT_EQ(f[205]["values"]["Modes:ControlModeSwitch.mode"], 1);
  // The heading need not be along z by now, so the distance over the ground is measured instead of
  // z alone.
  EXPECT_GT(std::hypot(p(275, 0) - p(205, 0), p(275, 2) - p(205, 2)), 4.0) << "third person moves too";
}
