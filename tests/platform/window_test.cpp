// The runner in a real window on a virtual X display (Xvfb, installed by scripts/install-deps):
// the frame cap, and a player's stderr without the game's diagnostics.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "literals.h"
#include "support/process.h"

extern char** environ;

namespace {

// A private X server for this test program; the display number comes back through -displayfd.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "640x480x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "Xvfb", &fa, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (pid_ && poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

struct WindowTest : ::testing::Test {
  static void SetUpTestSuite() { x = new VirtualDisplay(); }
  static void TearDownTestSuite() {
    delete x;
    x = nullptr;
  }
  void SetUp() override {
    ASSERT_FALSE(x->display().empty()) << "no Xvfb: scripts/install-deps installs it";
    ::setenv("DISPLAY", x->display().c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
#ifdef TILTWAY_SANITIZED
    // What the desktop's libraries keep until exit is theirs; our own leaks still fail the run.
    // The tally of what was let off stays off stderr, which some tests read line by line.
    static const std::string leaks = [] {
      const char* given = std::getenv("LSAN_OPTIONS");
      return std::string(given && *given ? std::string(given) + ":" : "") + "print_suppressions=0:suppressions=" +
             TILTWAY_TEST_DIR + "/platform/window.lsan.supp";
    }();
    ::setenv("LSAN_OPTIONS", leaks.c_str(), 1);
#endif
    dir = testing_support::MakeTempDir("window-test");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  testing_support::ProcessResult Run(std::vector<std::string> args) {
    std::vector<std::string> all = {"--screen", "320x240", "--prefs", dir + "/prefs.json", "--trace", dir + "/t.jsonl"};
    all.insert(all.end(), args.begin(), args.end());
    return testing_support::RunProgram(TILTWAY_RUNNER, all);
  }
  std::vector<nlohmann::json> Trace() {
    std::vector<nlohmann::json> out;
    std::ifstream in(dir + "/t.jsonl");
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }
  // Updates per second from the window's measured frame times, past the start-up frames.
  double Rate(const std::vector<nlohmann::json>& t) {
    const size_t from = 30;
    return static_cast<double>(t.size() - 1 - from) /
           (t.back()["time"].get<double>() - t[from]["time"].get<double>());
  }

  static inline VirtualDisplay* x = nullptr;
  std::string dir;
};

TEST_F(WindowTest, AWindowRunsAtMostSixtyUpdatesASecondUnlessToldOtherwise) {
  struct Case {
    std::vector<std::string> flags;
    double most, least;  // updates per second
  };
  const Case cases[] = {
      {{}, 61.5, 30},
      {{"--fps", "25"}, 25.7, 15},
#ifndef TILTWAY_SANITIZED
      // The cap is what holds the window back: without it a small menu runs far faster.
      {{"--fps", "0"}, 1e9, 70},
#endif
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--scene", "menu", "--frames", "100"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    auto t = Trace();
    ASSERT_EQ(t.size(), 100u);
    const double rate = Rate(t);
    EXPECT_LE(rate, c.most) << (c.flags.empty() ? "default" : c.flags[1]);
#ifndef TILTWAY_SANITIZED
    EXPECT_GE(rate, c.least) << (c.flags.empty() ? "default" : c.flags[1]);
#endif
  }
}

TEST_F(WindowTest, TheGamesDiagnosticsStayOffAWindowsStderrUnlessVerbose) {
  const std::string placed = game::literals::obstaclePlacedLogPrefix;
  for (bool verbose : {false, true}) {
    std::vector<std::string> args = {"--scene", "game", "--frames", "5", "--fps", "0"};
    if (verbose) args.push_back("--verbose");
    auto r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find(placed) != std::string::npos, verbose) << r.err;
    // The trace keeps every line either way.
    EXPECT_NE(testing_support::ReadFile(dir + "/t.jsonl").find(placed), std::string::npos);
  }
}

}  // namespace

// A sound device that cannot be opened (here a name no machine has) costs one line of ours on
// stderr, without the sound library's own complaints before it.
TEST_F(WindowTest, ASoundDeviceThatCannotOpenIsOneLine) {
  ::setenv("SDL_AUDIODRIVER", "alsa", 1);
  ::setenv("AUDIODEV", "tiltway_no_such_device", 1);
  auto r = Run({"--scene", "menu", "--frames", "3", "--fps", "0"});
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  ::unsetenv("AUDIODEV");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines;
  std::istringstream err(r.err);
  for (std::string line; std::getline(err, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 1u) << r.err;
  EXPECT_NE(lines[0].find("playing silently"), std::string::npos) << r.err;
}

// F11 on an X server without a window manager: nothing grants the full screen, so the window
// keeps its size, and the game keeps laying out for it (the camera's aspect is the window's,
// 320 × 200, never the desktop's 4:3), on the way in and on the way out.
TEST_F(WindowTest, FullScreenThatNobodyGrantsKeepsTheWindowsSize) {
  const std::string keys = "xdotool search --sync --name Tiltway >/dev/null; sleep 1; xdotool key F11; sleep 1.5; "
                           "xdotool key F11";
  std::vector<std::string> args = {"sh", "-c", keys};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t presser = 0;
  ASSERT_EQ(posix_spawnp(&presser, "sh", nullptr, nullptr, argv.data(), environ), 0);
  auto r = Run({"--scene", "menu", "--screen", "320x200", "--frames", "120", "--fps", "20", "--watch",
                "Main Camera:Camera.aspect"});
  int status = 0;
  waitpid(presser, &status, 0);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "xdotool (scripts/install-deps installs it)";
  int asked = 0;
  for (const nlohmann::json& f : Trace()) {
    for (const auto& line : f["log"]) asked += line.get<std::string>().find("screen asked for") != std::string::npos ||
                                               line.get<std::string>().find("windowed asked for") != std::string::npos;
    ASSERT_NEAR(f["values"]["Main Camera:Camera.aspect"].get<double>(), 1.6, 1e-4) << "frame " << f["frame"];
  }
  EXPECT_EQ(asked, 2) << "both presses of F11 reached the window";
}
