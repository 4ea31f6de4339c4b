#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "support/process.h"

namespace {
const std::string kFixtures = std::string(TILTWAY_TEST_DIR) + "/e2e/fixtures";
}

// Three minutes on the course with seed 1. The steering in course_run.jsonl is real tilt input,
// planned between the obstacles by plan_course_run.py after an opening stretch that runs straight
// into a few of them; two scripted health top-ups only add a safety margin.
TEST(CourseEndToEnd, AThreeMinuteRunOnTheEndlessCourse) {
  std::string dir = testing_support::MakeTempDir("course-e2e");
  std::vector<std::string> args = {"--headless", "--scene", "game", "--seed", "1", "--frames", "10800",
                                   "--prefs", dir + "/prefs.json", "--input", kFixtures + "/course_run.jsonl",
                                   "--trace", dir + "/trace.jsonl"};
  for (const char* w : {"RunController.health", "RunController.flashState", "RunController.multiplier",
                        "RunController.runDistance", "RunController.runOver", "RunController.speedHeld",
                        "SegmentRecycler.recycledSegmentName", "BoostZoneStart.boostActive",
                        "TiltRunControl.heldRunSpeed", "TiltRunControl.runSpeed", "Runner:Transform.position",
                        "SegmentB/Obstacle2:Transform.position"}) {
    args.push_back("--watch");
    args.push_back(w);
  }
  auto r = testing_support::RunProgram(TILTWAY_RUNNER, args);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<nlohmann::json> frames;
  std::ifstream in(dir + "/trace.jsonl");
  for (std::string line; std::getline(in, line);) frames.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(frames.size(), 10800u);
  auto value = [&](size_t f, const char* key) { return frames[f]["values"][key]; };
  auto logged = [&](size_t f, const std::string& prefix) {
    for (auto& l : frames[f]["log"])
      if (l.get<std::string>().rfind(prefix, 0) == 0) return true;
    return false;
  };

  int hits = 0, flashes = 0, pickups = 0, recycles = 0, replacedB = 0, boosts = 0;
  size_t boostOn = 0, boostOff = 0;
  int peakHeld = 0;
  double lowestY = 1e9;
  for (size_t f = 1; f < frames.size(); ++f) {
    int health = value(f, "RunController.health"), before = value(f - 1, "RunController.health");
    if (health < before) {
      ++hits;
      EXPECT_EQ(before - health, 10) << f;
      flashes += value(f, "RunController.flashState") == 1 || value(f + 1, "RunController.flashState") == 1;
    }
    pickups += value(f, "RunController.multiplier") > value(f - 1, "RunController.multiplier");
    if (value(f, "SegmentRecycler.recycledSegmentName") != value(f - 1, "SegmentRecycler.recycledSegmentName")) {
      ++recycles;
      // The moved segment's obstacles take new places in the next update, until they slide.
      if (value(f, "SegmentRecycler.recycledSegmentName") == "SegmentB" && value(f, "RunController.runDistance") < 6900) {
        double x0 = value(f, "SegmentB/Obstacle2:Transform.position")[0];
        double x1 = value(f + 1, "SegmentB/Obstacle2:Transform.position")[0];
        replacedB += x0 != x1 && logged(f + 1, "Obstacle placed at x ");
      }
    }
    bool on = value(f, "BoostZoneStart.boostActive"), was = value(f - 1, "BoostZoneStart.boostActive");
    if (on && !was) {
      ++boosts;
      boostOn = f;
      EXPECT_TRUE(logged(f, "Boost roll 18") || logged(f, "Boost roll 19"));
      EXPECT_TRUE(value(f, "RunController.speedHeld").get<bool>());
    }
    if (!on && was) boostOff = f;
    if (on) peakHeld = std::max(peakHeld, value(f, "TiltRunControl.heldRunSpeed").get<int>());
    lowestY = std::min(lowestY, value(f, "Runner:Transform.position")[1].get<double>());
  }
  // Hits cost health and flash; the planned steering takes no hit after the opening stretch.
  EXPECT_GE(hits, 3);
  EXPECT_EQ(flashes, hits);
  EXPECT_FALSE(value(10799, "RunController.runOver").get<bool>());
  EXPECT_GE(pickups, 20);
  // Segments leap-frog all the way, and B's obstacles move on its passes.
  EXPECT_GE(recycles, 150);
  EXPECT_GE(replacedB, 10);
  // One boost: the held speed climbs to 260 and, past the end, winds down one per update to the
  // run speed while the hold lasts; the hold is released only once it has caught up.
  EXPECT_EQ(boosts, 1);
  ASSERT_GT(boostOff, boostOn);
  EXPECT_EQ(peakHeld, 260);
  size_t caughtUp = 0;
  for (size_t f = boostOff + 1; f < frames.size() && !caughtUp; ++f) {
    ASSERT_TRUE(value(f, "RunController.speedHeld").get<bool>()) << "released before the wind-down ended, frame " << f;
    int held = value(f, "TiltRunControl.heldRunSpeed"), before = value(f - 1, "TiltRunControl.heldRunSpeed");
    EXPECT_EQ(before - held, 1) << f;
    if (held <= value(f, "TiltRunControl.runSpeed").get<int>()) caughtUp = f;
  }
  ASSERT_GT(caughtUp, boostOff + 100);
  size_t released = caughtUp;
  while (released < frames.size() && value(released, "RunController.speedHeld").get<bool>()) ++released;
  EXPECT_LT(released, frames.size());
  // The course never runs out under the runner.
  EXPECT_GT(lowestY, 0.5);
  EXPECT_GE(value(10799, "RunController.runDistance").get<int>(), 15000);
  std::filesystem::remove_all(dir);
}

// The thrown object sounds its impact when it lands on the course.
TEST(CourseEndToEnd, TheThrownObjectSoundsWhenItLandsOnTheCourse) {
  std::string dir = testing_support::MakeTempDir("throw-e2e");
  auto r = testing_support::RunProgram(
      TILTWAY_RUNNER, {"--headless", "--scene", "game", "--seed", "3", "--frames", "200", "--prefs", dir + "/prefs.json",
                       "--input", kFixtures + "/throw_lands.jsonl", "--trace", dir + "/trace.jsonl"});
  ASSERT_EQ(r.status, 0) << r.err;
  int thrownAt = -1, impactAt = -1, impacts = 0;
  std::ifstream in(dir + "/trace.jsonl");
  for (std::string line; std::getline(in, line);) {
    auto f = nlohmann::json::parse(line);
    for (auto& s : f["sounds"]) {
      if (s["clip"] == "power" && thrownAt < 0) thrownAt = f["frame"];
      if (s["clip"] == "impact") {
        EXPECT_EQ(s["object"], "ThrowObject");
        if (impactAt < 0) impactAt = f["frame"];
        ++impacts;
      }
    }
  }
  ASSERT_GT(thrownAt, 0);
  EXPECT_GT(impactAt, thrownAt);
  EXPECT_LT(impactAt, thrownAt + 60);
  EXPECT_GE(impacts, 1);
  std::filesystem::remove_all(dir);
}
