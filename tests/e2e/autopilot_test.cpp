// The autopilot through the runner: whole games from the launch scene, played by input alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include <nlohmann/json.hpp>

#include "support/process.h"

namespace {
using nlohmann::json;
using testing_support::RunProgram;

struct Report {
  int number, distance, score, coins;
  bool challenge;
};

std::vector<Report> Reports(const std::string& out) {
  std::vector<Report> reports;
  static const std::regex line(R"(run (\d+): distance (\d+), score (\d+), coins (\d+)( \(the challenge, which earns no coins\))?\n)");
  for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it)
    reports.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4]),
                       (*it)[5].matched});
  return reports;
}

int GameMinutes(const std::string& out) {
  std::smatch m;
  return std::regex_search(out, m, std::regex(R"(in (\d+) min \d+ s of game time)")) ? std::stoi(m[1]) : -1;
}

testing_support::ProcessResult Autoplay(const std::string& dir, int runs, std::vector<std::string> more = {}) {
  std::vector<std::string> args = {"--autoplay", "--headless", "--runs", std::to_string(runs),
                                   "--prefs", dir + "/prefs-" + std::to_string(runs) + ".json"};
  args.insert(args.end(), more.begin(), more.end());
  return RunProgram(TILTWAY_RUNNER, args);
}

std::vector<json> ReadTrace(const std::string& path) {
  std::vector<json> frames;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) frames.push_back(json::parse(line));
  return frames;
}

// Fifty runs, a hundred scene loads, about an hour of game time: no error, every run saved with
// the coins it earned, and the process no bigger than after five runs. The sanitizers are slow
// and keep freed memory aside, so under them a few runs show what they can.
TEST(Autopilot, PlaysOnAndOnWithoutAnErrorOrGrowing) {
#ifdef TILTWAY_SANITIZED
  const int runs = 3, minutes = 2;
#else
  const int runs = 50, minutes = 30;
#endif
  std::string dir = testing_support::MakeTempDir("autopilot-soak");
  auto r = Autoplay(dir, runs);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err.find("error:"), std::string::npos) << r.err.substr(r.err.find("error:"), 400);
  std::vector<Report> reports = Reports(r.out);
  ASSERT_EQ(static_cast<int>(reports.size()), runs) << r.out;
  for (size_t i = 0; i < reports.size(); ++i) {
    SCOPED_TRACE("run " + std::to_string(i + 1));
    EXPECT_EQ(reports[i].number, static_cast<int>(i) + 1);
    EXPECT_GT(reports[i].distance, 0);
    // It never spends: each run adds a fifth of its score, or nothing when its line says it was
    // the challenge (every second run at most).
    const int earned = reports[i].coins - (i > 0 ? reports[i - 1].coins : 0);
    EXPECT_EQ(earned, reports[i].challenge ? 0 : reports[i].score / 5) << "score " << reports[i].score;
    if (i % 2 == 0) {
      EXPECT_FALSE(reports[i].challenge);
    }
  }
  EXPECT_GE(GameMinutes(r.out), minutes) << r.out;
#ifndef TILTWAY_SANITIZED
  auto few = Autoplay(dir, 5);
  ASSERT_EQ(few.status, 0);
  EXPECT_LE(r.peakMemoryKb - few.peakMemoryKb, 5 * 1024)
      << "5 runs: " << few.peakMemoryKb << " KB, " << runs << " runs: " << r.peakMemoryKb << " KB";
#endif
  std::filesystem::remove_all(dir);
}

// Two runs, the second through the shop's challenge: it dodges while it is fresh, blasts in the
// challenge, presses the results and is back in the menu. Its recording, played back as a
// script, gives the very same trace: everything it did went through input.
TEST(Autopilot, PlaysThroughInputAloneAndItsRecordingReplaysTheSame) {
  std::string dir = testing_support::MakeTempDir("autopilot-replay");
  const std::vector<std::string> watches = {"--watch", "RunController.health", "--watch", "MainMenu.challengeRun",
                                            "--watch", "RunController.runOver", "--watch", "Prefs.*"};
  std::vector<std::string> live = {"--record", dir + "/rec.jsonl", "--trace", dir + "/live.jsonl"};
  live.insert(live.end(), watches.begin(), watches.end());
  auto r = Autoplay(dir, 2, live);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<Report> reports = Reports(r.out);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_FALSE(reports[0].challenge);
  EXPECT_TRUE(reports[1].challenge) << r.out;  // its line says why its coins did not grow

  std::vector<json> frames = ReadTrace(dir + "/live.jsonl");
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.front()["scene"], "launch");
  EXPECT_EQ(frames.back()["scene"], "menu");
  std::vector<int> runStarts;
  int blasts = 0, smashes = 0, resultsPresses = 0;
  for (size_t f = 0; f < frames.size(); ++f) {
    if (frames[f]["scene"] == "game" && (f == 0 || frames[f - 1]["scene"] != "game")) runStarts.push_back(static_cast<int>(f));
    for (const auto& line : frames[f]["log"]) blasts += line == "Blast";
    // The challenge's runner has no shields, so a smash there is a blast meeting an obstacle.
    if (runStarts.size() == 2 && frames[f]["scene"] == "game" &&
        !frames[f]["values"]["RunController.runOver"].get<bool>())
      for (const auto& sound : frames[f]["sounds"]) smashes += sound["clip"] == "smash";
    if (frames[f]["scene"] == "game")
      for (const auto& load : frames[f]["loads"]) resultsPresses += load == "menu";
  }
  ASSERT_EQ(runStarts.size(), 2u);
  EXPECT_EQ(resultsPresses, 2);
  EXPECT_EQ(frames[runStarts[0]]["values"]["MainMenu.challengeRun"], false);
  EXPECT_EQ(frames[runStarts[1]]["values"]["MainMenu.challengeRun"], true);
  EXPECT_GT(blasts, 0);
  EXPECT_GT(smashes, 0) << "no blast smashed an obstacle";
  // Fresh, it keeps clear of every obstacle for its first half minute.
  for (int start : runStarts) EXPECT_EQ(frames[start + 30 * 60]["values"]["RunController.health"], 100);

  std::vector<std::string> replay = {"--headless", "--prefs", dir + "/replay-prefs.json", "--input",
                                     dir + "/rec.jsonl", "--frames", std::to_string(frames.size()),
                                     "--trace", dir + "/replay.jsonl"};
  replay.insert(replay.end(), watches.begin(), watches.end());
  auto again = RunProgram(TILTWAY_RUNNER, replay);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(testing_support::ReadFile(dir + "/live.jsonl") == testing_support::ReadFile(dir + "/replay.jsonl"));
  std::filesystem::remove_all(dir);
}

}  // namespace
