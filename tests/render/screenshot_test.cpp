// The runner's offscreen screenshots load back with the pixels that were drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "support/needs.h"
#include "support/process.h"

namespace {

TEST(Screenshot, PngsOfChosenFramesLoadBackWithTheirPixels) {
  const std::string dir = testing_support::MakeTempDir("tiltway-shot");
  auto r = testing_support::RunProgram(
      TILTWAY_RUNNER, {"--headless", "--render", "--scene-dir", std::string(TILTWAY_TEST_DIR) + "/render/fixtures",
                       "--scene", "flat", "--frames", "4", "--prefs", dir + "/prefs.json", "--screenshot",
                       dir + "/a.png@1", "--screenshot", dir + "/sub/b.png@3"});
  if (r.status != 0 && r.err.find("cannot render") != std::string::npos) TILTWAY_SKIP_OR_FAIL_IN_CI(r.err);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* name : {"/a.png", "/sub/b.png"}) {
    SCOPED_TRACE(name);
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load((dir + name).c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    auto at = [&](int x, int yFromTop) { return px + (static_cast<size_t>(yFromTop) * w + x) * 4; };
    // The background (0.2, 0.4, 0.8) and the orange marker at 80% across and 80% up.
    unsigned char* bg = at(10, 10);
    EXPECT_NEAR(bg[0], 51, 2);
    EXPECT_NEAR(bg[1], 102, 2);
    EXPECT_NEAR(bg[2], 204, 2);
    EXPECT_EQ(bg[3], 255);
    unsigned char* mark = at(819, 768 - 614);
    EXPECT_NEAR(mark[0], 255, 2);
    EXPECT_NEAR(mark[1], 128, 2);
    EXPECT_NEAR(mark[2], 0, 2);
    stbi_image_free(px);
  }
  std::filesystem::remove_all(dir);
}

// A square turned 30 degrees: with multisampling its slanted edges blend into the background;
// with it turned off every pixel is one colour or the other.
TEST(Screenshot, MultisamplingSoftensSlantedEdgesUnlessTurnedOff) {
  struct Case {
    std::vector<std::string> flags;
    bool blended;
  };
  const Case cases[] = {{{}, true}, {{"--msaa", "8"}, true}, {{"--msaa", "0"}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags.empty() ? "default" : c.flags[1]);
    const std::string dir = testing_support::MakeTempDir("tiltway-msaa");
    std::vector<std::string> args = {"--headless", "--render", "--scene-dir", std::string(TILTWAY_TEST_DIR) + "/render/fixtures",
                                     "--scene", "tilted", "--frames", "2", "--prefs", dir + "/prefs.json",
                                     "--screenshot", dir + "/t.png@1"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto r = testing_support::RunProgram(TILTWAY_RUNNER, args);
    if (r.status != 0 && r.err.find("cannot render") != std::string::npos) TILTWAY_SKIP_OR_FAIL_IN_CI(r.err);
    ASSERT_EQ(r.status, 0) << r.err;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load((dir + "/t.png").c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    int lit = 0, partly = 0;
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
      const int red = px[i * 4];
      lit += red > 245;
      partly += red > 10 && red <= 245;
    }
    stbi_image_free(px);
    EXPECT_GT(lit, 10000) << "the square is drawn";
    if (c.blended) EXPECT_GT(partly, 500);
    else EXPECT_EQ(partly, 0);
    std::filesystem::remove_all(dir);
  }
}

// A fixture scene's picture at frame 1 with the given --msaa, as RGBA rows from the top.
void Shot(const std::string& scene, const std::string& msaa, std::vector<unsigned char>& out) {
  const std::string dir = testing_support::MakeTempDir("tiltway-shot");
  auto r = testing_support::RunProgram(
      TILTWAY_RUNNER, {"--headless", "--render", "--scene-dir", std::string(TILTWAY_TEST_DIR) + "/render/fixtures",
                       "--scene", scene, "--frames", "2", "--prefs", dir + "/prefs.json", "--msaa", msaa,
                       "--screenshot", dir + "/s.png@1"});
  out.clear();
  if (r.status != 0 && r.err.find("cannot render") != std::string::npos) TILTWAY_SKIP_OR_FAIL_IN_CI(r.err);
  ASSERT_EQ(r.status, 0) << r.err;
  int w = 0, h = 0, n = 0;
  if (unsigned char* px = stbi_load((dir + "/s.png").c_str(), &w, &h, &n, 4)) {
    out.assign(px, px + static_cast<size_t>(w) * h * 4);
    stbi_image_free(px);
  }
  std::filesystem::remove_all(dir);
  ASSERT_EQ(out.size(), size_t{1024} * 768 * 4);
}

// Root mean square difference of the colour channels, in 16-bit steps (0 to 65535).
double Rmse(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  if (a.size() != b.size() || a.empty()) return 1e9;
  double sum = 0;
  for (size_t i = 0; i < a.size(); i += 4)
    for (size_t k = 0; k < 3; ++k) sum += (a[i + k] - b[i + k]) * (a[i + k] - b[i + k]);
  return std::sqrt(sum / (static_cast<double>(a.size()) / 4 * 3)) * 257;
}

// A camera whose picture goes through a texture first (an image effect, a depth texture) keeps
// the antialiasing of one that draws straight to the screen: an effect that changes nothing
// leaves the picture as it was, edges included.
TEST(Screenshot, EffectAndDepthCamerasAreMultisampledLikeThePlainOne) {
  for (const char* msaa : {"4", "0"}) {
    SCOPED_TRACE(std::string("--msaa ") + msaa);
    std::vector<unsigned char> plain, shot;
    Shot("tilted", msaa, plain);
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* scene : {"tilted_still_vignette", "tilted_depth"}) {
      SCOPED_TRACE(scene);
      Shot(scene, msaa, shot);
      if (HasFatalFailure()) return;
      EXPECT_LT(Rmse(plain, shot), 100);
    }
  }
}

// The depth an effect reads comes from the resolved picture: the fog covers the black
// background and the square, and the square's edges are softened like the rest of the picture.
TEST(Screenshot, ADepthReadingEffectSeesTheResolvedDepth) {
  std::vector<unsigned char> hard, soft;
  Shot("tilted_fog", "0", hard);
  if (IsSkipped() || HasFatalFailure()) return;
  Shot("tilted_fog", "4", soft);
  if (HasFatalFailure()) return;
  const size_t corner = (static_cast<size_t>(700) * 1024 + 10) * 4;
  EXPECT_GT(soft[corner], 150) << "fogged background";
  EXPECT_GT(Rmse(hard, soft), 50) << "edges antialiased";
  EXPECT_LT(Rmse(hard, soft), 1000) << "and nothing else changed";
}

TEST(Showcase, RunsHeadlessAndItsButtonClicksWithATouch) {
  const std::string dir = testing_support::MakeTempDir("tiltway-showcase");
  {
    // Touch 0 on "Press me" (bottom-left origin on a 768-pixel-high screen).
    std::ofstream in(dir + "/press.jsonl");
    in << R"({"frame": 1, "touch": 0, "phase": "began", "pos": [100, 700]})" << "\n"
       << R"({"frame": 2, "touch": 0, "phase": "ended"})" << "\n";
  }
  auto r = testing_support::RunProgram(
      TILTWAY_RUNNER, {"--headless", "--scene", "showcase", "--frames", "4", "--prefs", dir + "/prefs.json", "--input",
                       dir + "/press.jsonl", "--trace", dir + "/trace.jsonl", "--watch", "Panel:ShowcasePanel.presses"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
  std::vector<nlohmann::json> frames;
  std::istringstream lines(testing_support::ReadFile(dir + "/trace.jsonl"));
  for (std::string line; std::getline(lines, line);) frames.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(frames.size(), 4u);
  std::vector<int> presses;
  for (const auto& f : frames) presses.push_back(f["values"]["Panel:ShowcasePanel.presses"].get<int>());
  EXPECT_EQ(presses, (std::vector<int>{0, 0, 1, 1}));  // released in frame 2
  ASSERT_EQ(frames[2]["sounds"].size(), 1u);
  EXPECT_EQ(frames[2]["sounds"][0]["clip"], "blip");
  std::vector<std::string> kinds;
  for (const auto& g : frames[0]["gui"]) kinds.push_back(g["kind"]);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "Button"), 3);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "Box"), 3);  // the two skins' panels and the legend
  std::filesystem::remove_all(dir);
}

}  // namespace
