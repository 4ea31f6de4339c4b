// The demo scenes' on-screen legends and contact shadows, through the runner and the shipped
// scenes: the legend names the view or clip being shown, and each shadow lies on the ground the
// physics finds under its object.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/process.h"

namespace {

using nlohmann::json;

std::vector<json> RunScene(const std::string& scene, int frames, const std::string& input,
                      const std::vector<std::string>& watches) {
  const std::string dir = testing_support::MakeTempDir("legend");
  std::ofstream(dir + "/input.jsonl") << input;
  std::vector<std::string> args = {"--headless", "--scene", scene, "--frames", std::to_string(frames), "--prefs",
                                   dir + "/prefs.json", "--input", dir + "/input.jsonl", "--trace", dir + "/trace.jsonl"};
  for (const std::string& w : watches) args.insert(args.end(), {"--watch", w});
  auto r = testing_support::RunProgram(TILTWAY_RUNNER, args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("arning"), std::string::npos) << r.err;
  std::vector<json> out;
  std::ifstream in(dir + "/trace.jsonl");
  for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
  std::filesystem::remove_all(dir);
  return out;
}

bool ShowsLabel(const json& frame, const std::string& text) {
  for (const json& c : frame["gui"])
    if (c["kind"] == "Label" && c["text"] == text) return true;
  return false;
}

TEST(ControlsLegend, NamesTheViewAndTheClipBeingShown) {
  struct Case {
    const char* scene;
    std::string input;
    int frames;
    std::vector<std::pair<int, std::string>> shown;  // frame, last line of the legend
  };
  const Case cases[] = {
      {"playground",
       R"({"frame": 10, "key": 118, "down": true})" "\n" R"({"frame": 11, "key": 118, "down": false})" "\n",
       20,
       {{5, "View: Walker, follow camera"}, {15, "View: Orbit view"}}},
      {"animation", "", 135, {{5, "Clip: idle"}, {130, "Clip: walk"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    const std::vector<json> f = RunScene(c.scene, c.frames, c.input, {"Legend:ControlsLegend.status"});
    ASSERT_EQ(f.size(), static_cast<size_t>(c.frames));
    for (const auto& [frame, text] : c.shown) {
      EXPECT_EQ(f[frame]["values"]["Legend:ControlsLegend.status"], text) << "frame " << frame;
      EXPECT_TRUE(ShowsLabel(f[frame], text)) << "frame " << frame;
    }
  }
}

// The character walks across the sticks room; its shadow follows it on the floor.
TEST(ControlsLegend, TheSticksCharactersShadowFollowsItOnTheFloor) {
  const std::vector<json> f =
      RunScene("sticks", 90, R"({"frame": 5, "key": 119, "down": true})" "\n",
          {"Character:Transform.position", "Character shadow:Transform.position"});
  ASSERT_EQ(f.size(), 90u);
  const json& last = f.back()["values"];
  const json& body = last["Character:Transform.position"];
  const json& shadow = last["Character shadow:Transform.position"];
  EXPECT_GT(std::abs(body[2].get<double>() - f[1]["values"]["Character:Transform.position"][2].get<double>()), 1.0)
      << "the character walked";
  EXPECT_NEAR(shadow[0].get<double>(), body[0].get<double>(), 1e-3);
  EXPECT_NEAR(shadow[2].get<double>(), body[2].get<double>(), 1e-3);
  EXPECT_NEAR(shadow[1].get<double>(), 0.04, 1e-3);  // the floor's top, lifted a little
}

}  // namespace
