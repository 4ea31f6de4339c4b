// The lake scene played headless and drawn offscreen, with scripted keys stepping the water
// modes and the filters.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support/process.h"

using testing_support::MakeTempDir;
using testing_support::ReadFile;
using testing_support::RunProgram;

namespace {

// Runs the lake scene in a child process for ten frames, feeding it key events from a file, then
// checks the per-frame trace it writes and that the screenshot exists.
TEST(LakeScene, KeysStepTheWaterModesAndTheFilters) {
  const std::string dir = MakeTempDir("lake");
  const std::string input = dir + "/input.jsonl", trace = dir + "/trace.jsonl", shot = dir + "/lake.png";
  // The temporary stream closes at the end of this statement, so the events are on disk before the
  // runner starts.
  std::ofstream(input) << R"({"frame": 3, "key": 109, "down": true}
{"frame": 4, "key": 109, "down": false}
{"frame": 5, "key": 102, "down": true}
{"frame": 6, "key": 102, "down": false}
{"frame": 7, "key": 109, "down": true}
{"frame": 8, "key": 109, "down": false}
)";
  auto r = RunProgram(TILTWAY_RUNNER, {"--scene", "lake", "--headless", "--render", "--frames", "10", "--screen", "320x240",
                                       "--input", input, "--trace", trace, "--screenshot", shot + "@9", "--watch",
                                       "Controls:LakeControls.*"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("samples a texture that the target it draws into"), std::string::npos) << r.err;
  std::vector<nlohmann::json> frames;
  std::istringstream lines(ReadFile(trace));
  for (std::string line; std::getline(lines, line);) frames.push_back(nlohmann::json::parse(line));
  // Guards the indexing below, which reaches frames[9] unchecked.
  ASSERT_EQ(frames.size(), 10u);
  // A field absent from the trace reads as null, and get then throws, failing the test.
  auto value = [&](size_t frame, const char* field) {
    return frames[frame]["values"]["Controls:LakeControls." + std::string(field)].get<std::string>();
  };
  EXPECT_EQ(value(1, "waterModeName"), "refractive");
  EXPECT_EQ(value(1, "filterName"), "no filter");
  // Key 109 went down at frame 3 and again at 7, stepping refractive to reflective to simple; each
  // check reads a later frame than its press.
  EXPECT_EQ(value(4, "waterModeName"), "reflective");
  EXPECT_EQ(value(6, "filterName"), "Colour ramp");
  EXPECT_EQ(value(9, "waterModeName"), "simple");
  EXPECT_TRUE(std::filesystem::exists(shot));
  std::filesystem::remove_all(dir);
}

}  // namespace
