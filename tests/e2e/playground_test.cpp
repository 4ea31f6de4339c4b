#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "support/process.h"

namespace {

const std::string kFixtures = std::string(TILTWAY_TEST_DIR) + "/e2e/fixtures";

// Frames of the walk in playground_walk.jsonl, as plan_playground_walk.py printed them.
constexpr int kDragEnd = 201, kStairsStart = 359, kOnPlateau = 559, kSlideStart = 594, kSlideEnd = 744;
constexpr int kLiftOn = 1255, kLiftTop = 1471, kLiftDown = 1771, kMoverOn = 2443, kMoverFar = 2713;
constexpr int kTurnerOn = 3130, kTurnerEnd = 3370, kGateOpen = 4107, kThroughGate = 4217;

struct Trace {
  std::vector<nlohmann::json> frames;
  double At(int f, const char* key, int axis) const { return frames[f]["values"][key][axis].get<double>(); }
  double At(int f, const char* key) const { return frames[f]["values"][key].get<double>(); }
  bool Flag(int f, const char* key) const { return frames[f]["values"][key].get<bool>(); }
};

Trace ReadTrace(const std::string& path) {
  Trace t;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) t.frames.push_back(nlohmann::json::parse(line));
  return t;
}

const char* const kExplorer = "Explorer:Transform.position";
const char* const kYaw = "Explorer:Transform.eulerAngles";
const char* const kNormal = "Explorer:CapsuleMotor.groundNormal";
const char* const kGrounded = "Explorer:CapsuleMotor.isGrounded";
const char* const kInput = "Explorer:CapsuleMotor.moveInput";
const char* const kCrate = "Crate 2:Transform.position";
const char* const kTurner = "Turner:Transform.eulerAngles";

std::vector<std::string> Watches() {
  std::vector<std::string> out;
  for (const char* w : {kExplorer, kYaw, kNormal, kGrounded, kInput, kCrate, kTurner, "Views:ViewSwitcher.current",
                        "Lift:Transform.position", "Mover:Transform.position", "Crate*:Rigidbody.drag",
                        "Gate switch:ActivationTrigger.remaining"}) {
    out.push_back("--watch");
    out.push_back(w);
  }
  return out;
}

}  // namespace

// The explorer, on keyboard and mouse input, drags a crate, climbs the low stairs onto the
// plateau, walks off its east side onto the 60° slope and slides down, rides the lift, the mover
// and the turner, and opens the gate from its pad. The recording of that play replays to the
// same trace.
TEST(PlaygroundEndToEnd, AWalkThroughThePlaygroundAndItsReplay) {
  std::string dir = testing_support::MakeTempDir("playground-e2e");
  std::vector<std::string> live = {"--headless", "--scene", "playground", "--input", kFixtures + "/playground_walk.jsonl",
                                   "--trace", dir + "/live.jsonl", "--record", dir + "/rec.jsonl"};
  for (auto& w : Watches()) live.push_back(w);
  auto r = testing_support::RunProgram(TILTWAY_RUNNER, live);
  ASSERT_EQ(r.status, 0) << r.err;
  Trace t = ReadTrace(dir + "/live.jsonl");
  ASSERT_GT(t.frames.size(), static_cast<size_t>(kTurnerEnd));
  EXPECT_EQ(t.At(30, "Views:ViewSwitcher.current"), 0);  // four presses of V: orbit, rover, tower, explorer

  // The drag: the crate is lifted off the floor while held, its drag raised, and put back.
  double crateTop = 0;
  for (int f = 40; f < 160; ++f) crateTop = std::max(crateTop, t.At(f, kCrate, 1));
  EXPECT_GT(crateTop, 1.0);
  EXPECT_GT(t.At(kDragEnd, kCrate, 0), -2.0);  // carried to the right of where it stood (-2.6)
  EXPECT_EQ(t.frames[100]["values"]["Crate 2:Rigidbody.drag"], 10);
  EXPECT_EQ(t.frames[kDragEnd]["values"]["Crate 2:Rigidbody.drag"], 0);
  EXPECT_NEAR(t.At(kDragEnd, kCrate, 1), 0.5, 0.05);  // resting on the floor again

  // The stairs of 0.25 steps lead up onto the plateau, 3 high.
  EXPECT_NEAR(t.At(kStairsStart, kExplorer, 1), 1.02, 0.02);
  EXPECT_NEAR(t.At(kOnPlateau, kExplorer, 1), 4.02, 0.02);
  for (int f = kStairsStart; f < kOnPlateau; ++f) {
    ASSERT_GE(t.At(f, kExplorer, 1) + 1e-3, t.At(f - 1, kExplorer, 1) - 0.05) << "slid back down at frame " << f;
  }

  // Off the east edge the slope is too steep: with no input it slides to the foot.
  int sliding = 0;
  for (int f = kSlideStart; f < kSlideEnd; ++f) {
    if (t.Flag(f, kGrounded) && std::abs(t.At(f, kNormal, 1) - 0.5) < 0.01) ++sliding;
    if (f > kSlideStart + 3) {
      EXPECT_NEAR(t.At(f, kInput, 0), 0, 1e-6);
    }
  }
  EXPECT_GT(sliding, 5);
  EXPECT_GT(t.At(kSlideEnd, kExplorer, 0), 13.9);  // the slope's foot is at 13.73
  EXPECT_NEAR(t.At(kSlideEnd, kExplorer, 1), 1.02, 0.02);

  // The lift carries it up 3 and down again.
  EXPECT_NEAR(t.At(kLiftOn + 10, kExplorer, 1), 1.14, 0.03);
  EXPECT_NEAR(t.At(kLiftTop + 30, kExplorer, 1), 4.14, 0.03);
  EXPECT_NEAR(t.At(kLiftDown + 45, kExplorer, 1), 1.14, 0.05);

  // The mover carries it 16 along x while it stands still on it.
  EXPECT_NEAR(t.At(kMoverFar, kExplorer, 0) - t.At(kMoverOn, kExplorer, 0),
              t.At(kMoverFar, "Mover:Transform.position", 0) - t.At(kMoverOn, "Mover:Transform.position", 0), 0.2);
  EXPECT_GT(t.At(kMoverFar, kExplorer, 0) - t.At(kMoverOn, kExplorer, 0), 15);

  // The turner turns it with itself.
  auto turned = [&](const char* key) {
    double a = t.At(kTurnerEnd - 1, key, 1) - t.At(kTurnerOn + 20, key, 1);
    return std::fmod(a + 720, 360);
  };
  EXPECT_NEAR(turned(kYaw), turned(kTurner), 2);
  EXPECT_GT(turned(kTurner), 90);

  // Stepping onto the pad opens the gate, and the way through it is clear.
  EXPECT_EQ(t.At(kTurnerEnd, "Gate switch:ActivationTrigger.remaining"), 1);
  EXPECT_EQ(t.At(kGateOpen, "Gate switch:ActivationTrigger.remaining"), 0);
  EXPECT_GT(t.At(kThroughGate, kExplorer, 2), 12.5);  // the gate stood at z = 10
  EXPECT_NEAR(t.At(kThroughGate, kExplorer, 0), -20, 0.3);

  // The recording replays to the same trace.
  std::vector<std::string> replay = {"--headless", "--scene", "playground", "--input", dir + "/rec.jsonl",
                                     "--trace", dir + "/replay.jsonl"};
  for (auto& w : Watches()) replay.push_back(w);
  auto again = testing_support::RunProgram(TILTWAY_RUNNER, replay);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(testing_support::ReadFile(dir + "/live.jsonl"), testing_support::ReadFile(dir + "/replay.jsonl"));
  std::filesystem::remove_all(dir);
}

// Quick taps, each key pressed and released between the same two frames, as a fast typist or a
// synthetic key press gives them: each tap of V moves on one view, three of them reach the
// walker's, and a tap of space makes the walker jump.
TEST(PlaygroundEndToEnd, KeysTappedWithinOneFrameSwitchTheViewAndJump) {
  std::string dir = testing_support::MakeTempDir("playground-taps");
  {
    std::ofstream in(dir + "/taps.jsonl");
    for (int f : {2, 4, 6}) in << "{\"frame\": " << f << ", \"key\": 118, \"down\": true}\n"
                               << "{\"frame\": " << f << ", \"key\": 118, \"down\": false}\n";
    in << "{\"frame\": 60, \"key\": 32, \"down\": true}\n{\"frame\": 60, \"key\": 32, \"down\": false}\n";
  }
  const char* const walker = "Walker:Transform.position";
  auto r = testing_support::RunProgram(TILTWAY_RUNNER, {"--headless", "--scene", "playground", "--input",
                                                        dir + "/taps.jsonl", "--frames", "100", "--trace",
                                                        dir + "/t.jsonl", "--watch", "Views:ViewSwitcher.current",
                                                        "--watch", walker});
  ASSERT_EQ(r.status, 0) << r.err;
  Trace t = ReadTrace(dir + "/t.jsonl");
  ASSERT_EQ(t.frames.size(), 100u);
  for (int f : {1, 2, 4, 6}) EXPECT_EQ(t.At(f, "Views:ViewSwitcher.current"), f == 1 ? 1 : 1 + f / 2) << f;
  double top = 0;
  for (int f = 60; f < 100; ++f) top = std::max(top, t.At(f, walker, 1));
  EXPECT_GT(top, t.At(59, walker, 1) + 0.3);
  std::filesystem::remove_all(dir);
}

// The same walk rendered offscreen: the drag, the stairs and the slide as the player sees them,
// and the pictures change nothing of the play.
TEST(PlaygroundEndToEnd, TheWalkRenderedShowsEachStepAndPlaysTheSame) {
  std::string dir = testing_support::MakeTempDir("playground-shots");
  std::vector<std::string> args = {"--headless", "--scene", "playground", "--frames", "620",
                                   "--input", kFixtures + "/playground_walk.jsonl", "--trace", dir + "/shown.jsonl",
                                   "--screenshot", dir + "/drag.png@120", "--screenshot", dir + "/stairs.png@400",
                                   "--screenshot", dir + "/slide.png@600"};
  for (auto& w : Watches()) args.push_back(w);
  auto r = testing_support::RunProgram(TILTWAY_RUNNER, args);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* shot : {"drag", "stairs", "slide"}) {
    EXPECT_GT(std::filesystem::file_size(dir + "/" + shot + ".png"), 10000u) << shot;
  }
  Trace shown = ReadTrace(dir + "/shown.jsonl");
  ASSERT_EQ(shown.frames.size(), 620u);
  EXPECT_NEAR(shown.At(kOnPlateau, kExplorer, 1), 4.02, 0.02);
  std::vector<std::string> unseen = {"--headless", "--scene", "playground", "--frames", "620",
                                     "--input", kFixtures + "/playground_walk.jsonl", "--trace", dir + "/unseen.jsonl"};
  for (auto& w : Watches()) unseen.push_back(w);
  ASSERT_EQ(testing_support::RunProgram(TILTWAY_RUNNER, unseen).status, 0);
  EXPECT_EQ(testing_support::ReadFile(dir + "/shown.jsonl"), testing_support::ReadFile(dir + "/unseen.jsonl"));
  std::filesystem::remove_all(dir);
}
