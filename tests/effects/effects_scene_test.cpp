// The effects gallery played through the runner, rendering offscreen, by scripted keys and a
// press of its on-screen button.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "support/process.h"

namespace {
using nlohmann::json;

// One line of the runner's input script: a key going down or up on the given frame.
std::string Key(int frame, int key, bool down) {
  return "{\"frame\": " + std::to_string(frame) + ", \"key\": " + std::to_string(key) + ", \"down\": " +
         (down ? "true" : "false") + "}";
}

TEST(EffectsScene, KeysAndTheButtonStepThroughTheEffectsAndTheArrowsTuneTheShownOne) {
  const std::string dir = testing_support::MakeTempDir("effects-e2e");
  {
    std::ofstream f(dir + "/input.jsonl");
    for (const std::string& line :
         {Key(5, 9, true), Key(6, 9, false), Key(10, 9, true), Key(11, 9, false),  // to the vignette
          Key(15, 273, true), Key(16, 273, false),                                 // its intensity up
          std::string(R"({"frame": 20, "pointer": "down", "gui": [922, 34]})"),
          std::string(R"({"frame": 21, "pointer": "up", "gui": [922, 34]})")})
      f << line << "\n";
    for (int i = 0; i < 13; ++i) f << Key(30 + 2 * i, 9, true) << "\n" << Key(31 + 2 * i, 9, false) << "\n";
  }
  const std::string name = "Main Camera:EffectGallery.shownName", vignette = "Main Camera:VignetteEffect.intensity";
  auto r = testing_support::RunProgram(
      TILTWAY_RUNNER, {"--headless", "--render", "--scene", "effects", "--frames", "60", "--prefs", dir + "/prefs.json",
                       "--input", dir + "/input.jsonl", "--trace", dir + "/trace.jsonl", "--watch", name, "--watch",
                       vignette, "--watch", "Main Camera:EffectGallery.settingText"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<json> f;
  std::ifstream in(dir + "/trace.jsonl");
  for (std::string line; std::getline(in, line);) f.push_back(json::parse(line));
  std::filesystem::remove_all(dir);
  ASSERT_EQ(f.size(), 60u);
  EXPECT_EQ(f[2]["values"][name], "Bloom and lens flares");
  EXPECT_EQ(f[12]["values"][name], "Vignette");
  EXPECT_DOUBLE_EQ(f[12]["values"][vignette].get<double>(), 0.8);
  EXPECT_DOUBLE_EQ(f[17]["values"][vignette].get<double>(), 0.925);
  EXPECT_EQ(f[17]["values"]["Main Camera:EffectGallery.settingText"], "intensity 0.93");
  EXPECT_EQ(f[22]["values"][name], "Height fog");  // the button
  EXPECT_EQ(f[58]["values"][name], "No effect");        // past the last one
  // The caption counts the effects, and past the last one it says so without a count.
  auto labels = [&](size_t frame) {
    std::vector<std::string> out;
    for (const json& c : f[frame]["gui"])
      if (c["kind"] == "Label") out.push_back(c["text"]);
    return out;
  };
  EXPECT_EQ(labels(2).front(), "1/16  Bloom and lens flares");
  EXPECT_EQ(labels(58).front(), "No effect");
  // Every effect that was shown could run: none turned itself off.
  for (const json& frame : f)
    for (const json& line : frame.value("log", json::array()))
      EXPECT_EQ(line.get<std::string>().find("turned off"), std::string::npos) << line;
}

}  // namespace
