/*
 * Starts the built runner headless as a separate program and judges it from outside, by its exit
 * status, its error output and the files it leaves behind. A shared fixture gives each test its
 * own temporary folder, adds the common flags to a run, and reads a trace or recording back as one
 * JSON value per line. Frames count from 0 and a trace has one line per frame, so the element at
 * index n of a trace is frame n. Saved progress lives in the test's folder and outlasts a single
 * run, so tests that compare two traces byte for byte delete it between the runs. A parameterised
 * test covers the refusals, with a table of bad arguments, inputs and outputs and the status and
 * message each must give.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "support/process.h"

using testing_support::ReadFile;
using testing_support::RunProgram;

namespace {
// Must stay above kProbeRun, which is built from it: constants in one source file are initialised
// in the order they are written.
const std::string kFixtures = std::string(TILTWAY_TEST_DIR) + "/e2e/fixtures";

// GoogleTest makes a new instance for each test, and for each row of the table below, so no file
// carries over from one test to the next.
struct RunnerTest : ::testing::Test {
  void SetUp() override { dir = testing_support::MakeTempDir("runner-test"); }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // The common flags come first and the caller's after them. Some tests repeat --scene-dir or
  // --prefs in their own arguments and count on the later one taking effect, so this order
  // matters.
  testing_support::ProcessResult Run(std::vector<std::string> args) {
    std::vector<std::string> all = {"--headless", "--scene-dir", kFixtures, "--prefs", dir + "/prefs.json"};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram(TILTWAY_RUNNER, all);
  }
  // A file that cannot be opened gives an empty vector rather than an error, which is why callers
  // check the size before they index. A blank or malformed line makes the parser throw, which
  // fails the test.
  std::vector<nlohmann::json> Lines(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }
  std::string dir;
};

// The order is relied on: the path after --input is element 5 (--scene, probe, --frames, 100,
// --input, path), and the replay test overwrites that element by index. --frames 100 is just an
// upper limit, as the script quits at frame 12.
const std::vector<std::string> kProbeRun = {"--scene", "probe", "--frames", "100", "--input",
                                            kFixtures + "/probe_input.jsonl", "--watch", "Probe*:Transform.position",
                                            "--watch", "Prefs.*"};
}  // namespace

// Besides comparing two runs with each other, this pins a few values from the script, so two
// traces that are equally wrong do not pass.
TEST_F(RunnerTest, TraceIsByteIdenticalAcrossRunsAndShowsTheScriptedValues) {
  auto args1 = kProbeRun, args2 = kProbeRun;
  args1.insert(args1.end(), {"--trace", dir + "/a.jsonl"});
  args2.insert(args2.end(), {"--trace", dir + "/b.jsonl"});
  ASSERT_EQ(Run(args1).status, 0);
  // The script gives Prefs.best the value 7 during the run. Were that progress still there, the
  // second run could show it from frame 0 and the traces would differ for a reason that has
  // nothing to do with repeatability.
  std::filesystem::remove(dir + "/prefs.json");
  ASSERT_EQ(Run(args2).status, 0);
  std::string a = ReadFile(dir + "/a.jsonl");
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, ReadFile(dir + "/b.jsonl"));

  auto lines = Lines(dir + "/a.jsonl");
  ASSERT_EQ(lines.size(), 13u);  // frames 0..12; the quit at 12 ends the run after that frame
  EXPECT_EQ(lines[12]["frame"], 12);
  // Time is counted in fixed steps and not read from a clock: frame 12 at 1/60 s a frame is 12 /
  // 60 = 0.2, and frame 0 is at time 0.
  EXPECT_DOUBLE_EQ(lines[12]["time"].get<double>(), 0.2);
  EXPECT_EQ(lines[0]["scene"], "probe");
  // Frames 5 and 6 lie on either side of the scripted move, so the new position must show in the
  // very frame it is set. Tip is a child one unit above Probe: when Probe goes to y = 2, Tip is
  // traced at y = 3, which shows that traced positions are in world space. The one pattern
  // "Probe*" matches both objects.
  EXPECT_EQ(lines[5]["values"]["Probe:Transform.position"], nlohmann::json::parse("[0.0, 0.0, 0.0]"));
  EXPECT_EQ(lines[6]["values"]["Probe:Transform.position"], nlohmann::json::parse("[1.0, 2.0, 3.0]"));
  EXPECT_EQ(lines[6]["values"]["Probe/Tip:Transform.position"], nlohmann::json::parse("[1.0, 3.0, 3.0]"));
  EXPECT_EQ(lines[6]["values"]["Prefs.best"], 7);
  // The keys must be there even in a frame that has nothing to report under them, so that readers
  // of a trace can index them without asking first.
  for (const char* key : {"frame", "time", "scene", "values", "gui", "sounds", "loads", "log"})
    EXPECT_TRUE(lines[0].contains(key)) << key;
}

TEST_F(RunnerTest, ARecordingReplaysToTheSameTrace) {
  // Both runs share every argument but the input and the output paths: the first takes the script
  // and records it, the second takes the recording in the script's place.
  auto live = kProbeRun, replay = kProbeRun;
  live.insert(live.end(), {"--trace", dir + "/live.jsonl", "--record", dir + "/rec.jsonl"});
  ASSERT_EQ(Run(live).status, 0);
  std::filesystem::remove(dir + "/prefs.json");
  replay[5] = dir + "/rec.jsonl";  // the --input value
  replay.insert(replay.end(), {"--trace", dir + "/replay.jsonl"});
  ASSERT_EQ(Run(replay).status, 0);
  EXPECT_EQ(ReadFile(dir + "/live.jsonl"), ReadFile(dir + "/replay.jsonl"));
  // Equal traces alone would not show that touches are recorded, since the watched values might
  // come out the same without them.
  EXPECT_NE(ReadFile(dir + "/rec.jsonl").find("\"touch\":0"), std::string::npos);
}

// However a run stops, its recording stops the replay at the same frame, with no --frames.
TEST_F(RunnerTest, ARecordingEndsItsReplayWhereTheRunEnded) {
  // Twenty frames are frames 0 to 19, so the recording has to close with a quit at frame 19, and a
  // replay that has nothing else to stop it has to write 20 trace lines.
  ASSERT_EQ(Run({"--scene", "probe", "--frames", "20", "--trace", dir + "/live.jsonl", "--record", dir + "/rec.jsonl"}).status, 0);
  std::filesystem::remove(dir + "/prefs.json");
  auto rec = Lines(dir + "/rec.jsonl");
  ASSERT_FALSE(rec.empty());
  EXPECT_EQ(rec.back(), nlohmann::json::parse(R"({"frame": 19, "quit": true})"));
  ASSERT_EQ(Run({"--scene", "probe", "--input", dir + "/rec.jsonl", "--trace", dir + "/replay.jsonl"}).status, 0);
  EXPECT_EQ(Lines(dir + "/replay.jsonl").size(), 20u);
  EXPECT_EQ(ReadFile(dir + "/live.jsonl"), ReadFile(dir + "/replay.jsonl"));

  // A scripted quit is the end already: it is not written twice.
  auto probe = kProbeRun;
  probe.insert(probe.end(), {"--record", dir + "/rec2.jsonl"});
  ASSERT_EQ(Run(probe).status, 0);
  std::string rec2 = ReadFile(dir + "/rec2.jsonl");
  // The first and the last match fall on the same position when the text has no more than one
  // quit.
  EXPECT_EQ(rec2.find("\"quit\""), rec2.rfind("\"quit\""));
}

// Headless frames are never paced: a cap of one update per second changes neither the time
// taken nor a byte of the trace.
TEST_F(RunnerTest, TheFrameCapLeavesHeadlessRunsAlone) {
  auto plain = kProbeRun, capped = kProbeRun;
  plain.insert(plain.end(), {"--trace", dir + "/plain.jsonl"});
  capped.insert(capped.end(), {"--trace", dir + "/capped.jsonl", "--fps", "1"});
  ASSERT_EQ(Run(plain).status, 0);
  std::filesystem::remove(dir + "/prefs.json");
  // The clock starts after the uncapped run, so the limit applies to the capped run alone.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Run(capped).status, 0);
  // The script runs 13 frames, so a run paced at one update per second would need about 12
  // seconds. Five seconds is well below that and still leaves room for a slow start of the
  // program.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(ReadFile(dir + "/plain.jsonl"), ReadFile(dir + "/capped.jsonl"));
}

// One row of the table of refusals. The strings are held as bare pointers, so whatever they point
// to has to live until the test has run; literals and the constant below do.
struct BadRun {
  std::vector<std::string> args;
  const char* input;  // written to bad.jsonl when set
  // 2 is for a command line that cannot be carried out, 3 for a scene or input file whose content
  // or path is no good, and 4 for output that cannot be written.
  int status;
  // Just a part of the expected line, so a row can leave out the temporary folder's path, which
  // differs from run to run.
  const char* message;
};

// 300 nested arrays inside two objects, beyond the limit of 256 levels. Every bracket is closed
// again, so depth is the one thing wrong with it and the message cannot be about bad syntax. It is
// a named constant because its row keeps no more than a pointer to the text.
const std::string kDeepInput = "{\"frame\": 0, \"set\": {\"a\": " + std::string(300, '[') + std::string(300, ']') + "}}\n";

// Takes the temporary folder and Run from the fixture, and GetParam from the parameter interface
// that TEST_P needs.
class RunnerBadInputTest : public RunnerTest, public ::testing::WithParamInterface<BadRun> {};

TEST_P(RunnerBadInputTest, GivesOneClearLineAndTheRightStatus) {
  const BadRun& c = GetParam();
  std::vector<std::string> args = c.args;
  if (c.input) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the runner is started. The same form is used for the input files of later tests.
    std::ofstream(dir + "/bad.jsonl") << c.input;
    args.insert(args.end(), {"--input", dir + "/bad.jsonl"});
  }
  auto r = Run(args);
  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  // One line each; a bad argument points to --help rather than printing the usage.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  if (c.status == 2) {
    EXPECT_NE(r.err.find("runner --help"), std::string::npos) << r.err;
  }
  // This covers the rows that get as far as playing frames before their output fails, too: a run
  // that ends in an error must not leave progress behind.
  EXPECT_FALSE(std::filesystem::exists(dir + "/prefs.json")) << "saved progress was written";
}

// Some rows sit right at a limit. With --frames 5 the last frame is 4, so a screenshot at 5 can
// never be taken. 1e400 is too large for a double and is refused by the JSON reader, which counts
// columns from 1 and so finds the number at 45; 1e39 is a valid double but beyond a float's
// 3.4e38, and is refused as a vector component. /dev/full opens normally and fails when written
// to, while paths under /nonexistent already fail to open, so both moments of failure are covered.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunnerBadInputTest,
    ::testing::Values(
        BadRun{{"--frobnicate"}, nullptr, 2, "unknown argument '--frobnicate'"},
        BadRun{{"--frames", "ten"}, nullptr, 2, "--frames takes a whole number"},
        BadRun{{"--frames"}, nullptr, 2, "--frames needs a value"},
        BadRun{{"--dt", "0"}, nullptr, 2, "--dt takes seconds"},
        BadRun{{"--screen", "1024x"}, nullptr, 2, "--screen takes"},
        BadRun{{"--seed", "-1"}, nullptr, 2, "--seed takes"},
        BadRun{{"--msaa", "1"}, nullptr, 2, "--msaa takes 0 (off) or 2 to 16"},
        BadRun{{"--msaa", "32"}, nullptr, 2, "--msaa takes 0 (off) or 2 to 16"},
        BadRun{{"--anisotropy", "0"}, nullptr, 2, "--anisotropy takes 1 (off) to 16"},
        BadRun{{"--watch", "nothing"}, nullptr, 2, "--watch takes"},
        BadRun{{"--runs", "2"}, nullptr, 2, "--runs needs --autoplay"},
        BadRun{{"--scene", "--prefs", "x.json"}, nullptr, 2, "--scene needs a value before --prefs"},
        BadRun{{"--scene", "probe", "--frames", "5", "--screenshot", "s.png@5"}, nullptr, 2,
               "frame 5 is never reached with --frames 5"},
        BadRun{{"--fps", "fast"}, nullptr, 2, "--fps takes a whole number"},
        BadRun{{"--autoplay", "--runs", "0"}, nullptr, 2, "--runs takes a whole number, 1 or more"},
        BadRun{{"--scene", "nowhere"}, nullptr, 2, "no scene named 'nowhere'"},
        BadRun{{"--scene", "broken"}, nullptr, 3, "broken.scene.json: /objects/0/position: expected an array of 3 numbers"},
        BadRun{{"--scene", "probe", "--input", "/nonexistent/in.jsonl"}, nullptr, 3, "/nonexistent/in.jsonl: cannot be read"},
        BadRun{{"--scene", "probe"}, "{\"frame\": 0, \"quit\": true}\n{\"frame\": 1, \"touch\": 0,\n", 3, "bad.jsonl:2: malformed JSON"},
        BadRun{{"--scene", "probe"}, "{\"frame\": -1, \"quit\": true}\n", 3, "bad.jsonl:1: \"frame\" must be"},
        BadRun{{"--scene", "probe"}, "{\"frame\": 1, \"touch\": 0, \"phase\": \"wiggle\", \"pos\": [1, 1]}\n", 3, "unknown phase 'wiggle'"},
        BadRun{{"--scene", "probe"}, "{\"frame\": 1, \"jump\": true}\n", 3, "bad.jsonl:1: expected one of"},
        BadRun{{"--scene", "probe"}, "{\"frame\": 1, \"axis\": \"Horizontal\", \"value\": 1e400}\n", 3,
               "bad.jsonl:1: malformed JSON: number 1e400 is beyond the range of a double (column 45)"},
        BadRun{{"--scene", "probe"}, "{\"frame\": 1, \"acceleration\": [1e39, 0, 0]}\n", 3, "\"acceleration\" must be [x, y, z]"},
        BadRun{{"--scene", "probe"}, kDeepInput.c_str(), 3, "bad.jsonl:1: nested more than 256 levels deep"},
        BadRun{{"--scene", "fine_terrain"}, nullptr, 3, "resolutionX 65536 by resolutionZ 65537 is too fine"},
        // Nothing but a regular file is taken for saved progress, and nothing else is moved aside.
        BadRun{{"--scene", "probe", "--prefs", "/dev/null"}, nullptr, 2, "--prefs: '/dev/null' is a device, not a regular file"},
        BadRun{{"--scene", "probe", "--prefs", kFixtures}, nullptr, 2, "is a folder, not a regular file; it is left as it is"},
        // Output that cannot be written is an error, not an empty file and success.
        BadRun{{"--scene", "probe", "--frames", "3", "--trace", "/dev/full"}, nullptr, 4, "--trace /dev/full: cannot be written"},
        BadRun{{"--scene", "probe", "--frames", "3", "--record", "/dev/full"}, "{\"frame\": 1, \"key\": 32, \"down\": true}\n", 4,
               "--record /dev/full: cannot be written"},
        BadRun{{"--scene", "probe", "--frames", "1", "--screenshot", "/dev/full@0"}, nullptr, 4,
               "screenshot /dev/full: cannot be written"},
        BadRun{{"--scene", "probe", "--frames", "3", "--trace", "/nonexistent/t.jsonl"}, nullptr, 4,
               "--trace /nonexistent/t.jsonl: cannot be written: No such file or directory"},
        BadRun{{"--scene", "probe", "--frames", "3", "--record", "/nonexistent/r.jsonl"}, nullptr, 4,
               "--record /nonexistent/r.jsonl: cannot be written: No such file or directory"},
        BadRun{{"--scene", "probe", "--frames", "1", "--screenshot", "/dev/null/shots/s.png@0"}, nullptr, 4,
               "screenshot /dev/null/shots/s.png: cannot be written: folder /dev/null/shots cannot be made: Not a directory"},
        // A set that names nothing stops the run at its line, as a malformed line would.
        BadRun{{"--scene", "probe", "--frames", "5"}, "{\"frame\": 0, \"quit\": false}\n{\"frame\": 2, \"set\": {\"Probe:Transform.positon\": 1}}\n", 3,
               "bad.jsonl:2: set Probe:Transform.positon: Transform has no field 'positon'"},
        BadRun{{"--scene", "probe", "--frames", "5"}, "{\"frame\": 1, \"set\": {\"Nobody.field\": 1}}\n", 3,
               "bad.jsonl:1: set Nobody.field: no class named 'Nobody'"},
        BadRun{{"--scene", "probe", "--frames", "1", "--render", "--screen", "16384x16384"}, nullptr, 2,
               "--screen 16384x16384: its frame buffers"}));

// Progress that cannot be parsed is not fatal and not thrown away: the run goes on with status 0,
// and the old bytes are kept unchanged under a new name for the player to recover.
TEST_F(RunnerTest, AnUnreadablePrefsFileIsMovedAsideAndTheRunStartsFresh) {
  std::ofstream(dir + "/prefs.json") << "{ not json";
  auto r = Run({"--scene", "probe", "--frames", "2", "--trace", dir + "/t.jsonl", "--watch", "Prefs.*"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir + "/prefs.json.broken-1"));
  EXPECT_EQ(ReadFile(dir + "/prefs.json.broken-1"), "{ not json");
  EXPECT_NE(r.err.find("prefs.json"), std::string::npos) << r.err;
  auto lines = Lines(dir + "/t.jsonl");
  ASSERT_EQ(lines.size(), 2u);
  // The pattern "Prefs.*" matches no key in the first frame, so nothing was taken over from the
  // broken file.
  EXPECT_TRUE(lines[0]["values"].empty());
  EXPECT_FALSE(lines[0]["log"].empty());  // the warning reaches the trace too
}

// The launch scene written here is valid and empty, so the manifest, whose "a" has no value, is
// the one file that can stop the start.
TEST_F(RunnerTest, ABadAssetManifestStopsTheStartWithStatusThree) {
  std::filesystem::create_directories(dir + "/data/scenes");
  std::filesystem::create_directories(dir + "/data/assets");
  std::ofstream(dir + "/data/scenes/launch.scene.json") << R"({"objects": []})";
  std::ofstream(dir + "/data/assets/broken.assets.json") << "{\"texture\": {\"a\": }";
  ::setenv("TILTWAY_DATA_DIR", (dir + "/data").c_str(), 1);
  // No --scene is given, so the runner begins with the launch scene from this data folder. The
  // variable is set around this one call and cleared before the checks, because it would otherwise
  // stay in the test process and reach the runs of later tests.
  auto r = Run({"--frames", "1"});
  ::unsetenv("TILTWAY_DATA_DIR");
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("broken.assets.json:1:"), std::string::npos) << r.err;
}

// Files whose reader once took what it should have refused: junk after a NUL byte in a scene,
// and a misspelt key in the input configuration that dropped its binding.
TEST_F(RunnerTest, ASceneOrInputFileThatHoldsWhatItShouldNotStopsTheStartWithStatusThree) {
  struct Case {
    const char* file;
    // A std::string and not a char pointer, because the first text has a NUL byte in the middle
    // and must be written in full. The valid scene before it is 15 characters long, so the NUL is
    // column 16, as the expected message says.
    std::string text;
    const char* says;
  } cases[] = {
      {"scenes/launch.scene.json", std::string(R"({"objects": []})") + '\0' + R"(, "junk": [)",
       "launch.scene.json:1:16: a NUL byte"},
      {"assets/input.json", R"({"axes": {"Horizontal": {"negative": [276], "positve": [275]}}})",
       "input.json: /axes/Horizontal/positve: unknown key (negative, positive,"},
      {"assets/input.json", R"({"axes": {}, "buton": {"Jump": [32]}})", "input.json: /buton: unknown key (axes, buttons)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Each case starts from an empty data folder, so a bad file from the case before cannot be the
    // one that is reported.
    std::filesystem::remove_all(dir + "/data");
    std::filesystem::create_directories(dir + "/data/scenes");
    std::filesystem::create_directories(dir + "/data/assets");
    // A valid scene is always put down first. The first case then replaces it with its own text,
    // while the input.json cases need it so that their own file is all there is to refuse.
    std::ofstream(dir + "/data/scenes/launch.scene.json") << R"({"objects": []})";
    std::ofstream(dir + "/data/" + c.file, std::ios::binary | std::ios::trunc) << c.text;
    ::setenv("TILTWAY_DATA_DIR", (dir + "/data").c_str(), 1);
    auto r = Run({"--frames", "1"});
    ::unsetenv("TILTWAY_DATA_DIR");
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

// The launch scene asks for the menu every frame once its splash is done: a bad menu is refused
// with one line and the launch scene runs on; the same file as the first scene stops the start.
TEST_F(RunnerTest, ABadSceneIsRefusedWholeAtRunTimeAndStopsTheStartAsTheFirst) {
  // This folder has a menu scene but no launch scene, so the launch scene comes from elsewhere and
  // just the scene it asks for is bad.
  const std::string bad = dir + "/bad";
  std::filesystem::create_directories(bad);
  std::ofstream(bad + "/menu.scene.json")
      << R"({"objects": [{"name": "Menu", "children": [{"name": "Panel", "components": [{"type": "ScreenImage", "color": [1, 1]}]}]}]})";
  // The fault is two levels down, a colour with two numbers, and the message has to give the full
  // path to it. Both runs below must name the same place.
  const std::string where = "menu.scene.json: /objects/0/children/0/components/0/color: expected an array";
  // 420 frames are 7 seconds at 1/60 s a frame, enough for the splash to end and for the menu to
  // be asked for many times over.
  auto r = Run({"--scene-dir", bad, "--scene", "launch", "--frames", "420", "--trace", dir + "/t.jsonl"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The comparisons below are added up as 0 or 1. All 420 frames must still be in the launch
  // scene, which shows that a refused load leaves the running scene in place, and the refusal must
  // be logged once although the request is repeated.
  int refusals = 0, launchFrames = 0;
  for (const auto& line : Lines(dir + "/t.jsonl")) {
    launchFrames += line["scene"] == "launch";
    for (const auto& l : line["log"]) refusals += l.get<std::string>().find("LoadLevel 'menu' refused") != std::string::npos;
  }
  EXPECT_EQ(launchFrames, 420);
  EXPECT_EQ(refusals, 1);
  EXPECT_NE(r.err.find(where), std::string::npos) << r.err;

  // With the bad scene asked for first there is no running scene to fall back on, so the same
  // fault ends the program.
  auto first = Run({"--scene-dir", bad, "--scene", "menu", "--frames", "2"});
  EXPECT_EQ(first.status, 3);
  EXPECT_NE(first.err.find(where), std::string::npos) << first.err;
}

TEST_F(RunnerTest, HelpPrintsTheFlags) {
  // Calls the program directly, without the fixture's common flags, so --help has to work by
  // itself. The text is expected on standard output, not among the errors.
  auto r = RunProgram(TILTWAY_RUNNER, {"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--scene-dir"), std::string::npos);
}

// A reference is traced as what it names, a null one as null, and a scripted set takes the
// traced form back.
TEST_F(RunnerTest, ReferencesAreTracedByPathAndSetInTheSameForm) {
  // The raw string spans several lines on purpose: every line break in it ends one input record.
  // The three records set the reference to null, to a path with its type, and to a path alone.
  std::ofstream(dir + "/in.jsonl") << R"({"frame": 2, "set": {"Character:PivotRelativeControl.lookStick": null}}
{"frame": 4, "set": {"Character:PivotRelativeControl.lookStick": "LookStick:TouchJoystick"}}
{"frame": 5, "set": {"Character:PivotRelativeControl.lookStick": "MoveStick"}}
)";
  auto r = Run({"--scene", "sticks", "--frames", "6", "--input", dir + "/in.jsonl", "--trace", dir + "/t.jsonl", "--watch",
                "Character:PivotRelativeControl.lookStick", "--watch", "Character:PivotRelativeControl.body"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto lines = Lines(dir + "/t.jsonl");
  ASSERT_EQ(lines.size(), 6u);
  const std::string stick = "Character:PivotRelativeControl.lookStick";
  // Frame 0 comes before any record, so these are the references the scene itself sets up. Each
  // later check looks at the very frame of its record, since a set shows in the trace of its own
  // frame.
  EXPECT_EQ(lines[0]["values"][stick], "LookStick:TouchJoystick");
  EXPECT_EQ(lines[0]["values"]["Character:PivotRelativeControl.body"], "Character:Transform");
  EXPECT_TRUE(lines[2]["values"][stick].is_null());
  EXPECT_EQ(lines[4]["values"][stick], "LookStick:TouchJoystick");
  EXPECT_EQ(lines[5]["values"][stick], "MoveStick:TouchJoystick");  // a path alone takes its first joystick

  // A path to an object that does not exist must stop the run with the file and line, and not
  // quietly become null, which is a valid value here.
  std::ofstream(dir + "/bad.jsonl") << R"({"frame": 1, "set": {"Character:PivotRelativeControl.lookStick": "Nowhere:TouchJoystick"}})";
  auto bad = Run({"--scene", "sticks", "--frames", "3", "--input", dir + "/bad.jsonl"});
  EXPECT_EQ(bad.status, 3);
  EXPECT_NE(bad.err.find("bad.jsonl:1: set Character:PivotRelativeControl.lookStick"), std::string::npos) << bad.err;
}

// The showcase's large buttons leave it: Go for the game, Menu for the game's menu.
TEST_F(RunnerTest, TheShowcaseButtonsLoadTheGameAndTheMenu) {
  struct Case {
    int x;  // the button's middle in GUI pixels on the default 1024x768 screen
    const char* loads;
  };
  // Each round rewrites the input file and the trace, as opening a file for output empties it
  // first.
  for (const Case& c : {Case{634, "game"}, Case{874, "menu"}}) {
    std::ofstream(dir + "/in.jsonl") << "{\"frame\": 3, \"pointer\": \"down\", \"gui\": [" << c.x << ", 690]}\n"
                                     << "{\"frame\": 4, \"pointer\": \"up\", \"gui\": [" << c.x << ", 690]}\n";
    auto r = Run({"--scene", "showcase", "--frames", "8", "--input", dir + "/in.jsonl", "--trace", dir + "/t.jsonl"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto lines = Lines(dir + "/t.jsonl");
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[3]["loads"], nlohmann::json::array()) << "a press alone does not leave";
    // The release in frame 4 asks for the scene and plays the sound in that same frame. The new
    // scene comes up after that, so its name is checked in the last frame, 7.
    EXPECT_EQ(lines[4]["loads"], nlohmann::json::array({c.loads}));
    EXPECT_EQ(lines[4]["sounds"][0]["clip"], "blip");
    EXPECT_EQ(lines[7]["scene"], c.loads);
  }
}

// A watch that names nothing is said once, in the first frame, with the names it may have meant.
TEST_F(RunnerTest, AMistypedWatchIsSaidOnceWithTheNearNames) {
  struct Case {
    const char* watch;
    const char* says;  // empty: the watch names something and nothing is said
  };
  // The first six rows each go wrong in another part of the name: object, field, component type, a
  // missing object, class, and class-wide value. The last three must stay silent, including a
  // Prefs key that is not stored yet, since a key can be added later in the run.
  const std::vector<Case> cases = {
      {"Prob:Transform.position", "no object 'Prob'; near: Probe"},
      {"Probe:Transform.positon", "'Transform' has no field 'positon'; near: position"},
      {"Probe:Transfrom.position", "no component type 'Transfrom'; near: Transform"},
      {"Transform.position", "'Transform' has no class-wide value 'position'"},
      {"Nope.field", "no class 'Nope'"},
      {"MainMenu.uiScal", "near: uiScale"},
      {"Probe*:Transform.position", ""},
      {"MainMenu.uiScale", ""},
      {"Prefs.never", ""},
  };
  // All watches go into a single run, so each one has to be reported by itself and a bad one must
  // not hold back the others.
  std::vector<std::string> args = {"--scene", "probe", "--frames", "4", "--trace", dir + "/t.jsonl"};
  for (const Case& c : cases) args.insert(args.end(), {"--watch", c.watch});
  auto r = Run(args);
  ASSERT_EQ(r.status, 0) << r.err;
  auto lines = Lines(dir + "/t.jsonl");
  ASSERT_EQ(lines.size(), 4u);
  for (const Case& c : cases) {
    // The fixed start of the message has the watch's own text in quotes, so a line is counted for
    // the right case even though several cases are logged in the same frame.
    const std::string head = std::string("--watch '") + c.watch + "' matches nothing in scene 'probe' at frame 0: ";
    int said = 0;
    for (const auto& line : lines)
      for (const auto& l : line["log"]) {
        const std::string text = l.get<std::string>();
        if (text.find(head) == std::string::npos) continue;
        ++said;
        EXPECT_EQ(line["frame"], 0) << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
      }
    // An empty expectation means no line at all. Otherwise there is one in four frames, so the
    // warning is not repeated while the watch goes on matching nothing.
    EXPECT_EQ(said, *c.says ? 1 : 0) << c.watch;
  }
}

// docs/components.md is what the runner prints from the type table, so a field added, renamed
// or given another default without the page made again fails here.
TEST_F(RunnerTest, TheComponentReferenceIsTheTypeTable) {
  auto md = RunProgram(TILTWAY_RUNNER, {"--list-types"});
  ASSERT_EQ(md.status, 0) << md.err;
  const std::string page = ReadFile(std::string(TILTWAY_TEST_DIR) + "/../docs/components.md");
  // Compared inside EXPECT_TRUE so that a failure shows the command that makes the page again, and
  // not two whole pages of text.
  EXPECT_TRUE(md.out == page) << "docs/components.md is out of date: build/runner --list-types > docs/components.md";

  auto js = RunProgram(TILTWAY_RUNNER, {"--list-types=json"});
  ASSERT_EQ(js.status, 0) << js.err;
  const nlohmann::json types = nlohmann::json::parse(js.out);
  // Gives back a copy of the entry, or a JSON null when no type has that name; the is_object check
  // below turns the null into a failure that names the type.
  auto find = [&](const std::string& name) {
    for (const auto& t : types)
      if (t["name"] == name) return t;
    return nlohmann::json();
  };
  for (const char* name : {"TouchJoystick", "PivotRelativeControl", "VignetteEffect", "ScreenImage", "ParticleSystem", "BoxCollider"}) {
    const nlohmann::json t = find(name);
    ASSERT_TRUE(t.is_object()) << name;
    EXPECT_FALSE(t["summary"].get<std::string>().empty()) << name;
    for (const auto& f : t["fields"]) {
      EXPECT_FALSE(f["kind"].get<std::string>().empty()) << name << "." << f["name"];
      EXPECT_FALSE(f["doc"].get<std::string>().empty()) << name << "." << f["name"];
      EXPECT_TRUE(f["role"] == "setting" || f["role"] == "state") << name << "." << f["name"];
    }
    // The line break is part of the search, so a heading that merely begins with this name does
    // not count.
    EXPECT_NE(page.find("## " + std::string(name) + "\n"), std::string::npos) << name;
  }
  // Defaults come from a fresh instance, kinds from the field's own type.
  const nlohmann::json stick = find("TouchJoystick");
  for (const auto& f : stick["fields"]) {
    if (f["name"] == "value") {
      EXPECT_EQ(f["range"], "-1..1");
      EXPECT_EQ(f["kind"], "Vector2");
    }
    if (f["name"] == "ownerFinger") {
      EXPECT_EQ(f["default"], -1);
    }
  }
  for (const auto& f : find("PivotRelativeControl")["fields"])
    if (f["name"] == "lookStick") {
      EXPECT_EQ(f["kind"], "ref TouchJoystick");
    }

  // A format that is not known is refused as a bad argument, with the choices listed, and does not
  // fall back to the default.
  auto bad = RunProgram(TILTWAY_RUNNER, {"--list-types=yaml"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--list-types takes markdown (the default) or json"), std::string::npos) << bad.err;
}

// A folder of one's own scenes is also their asset folder: files found there by name, manifests
// read there, and both taken before the shipped ones of the same name.
TEST_F(RunnerTest, ASceneFolderHoldsItsOwnAssets) {
  const std::string mine = dir + "/mine";
  std::filesystem::create_directories(mine + "/textures");
  {
    // A 2 x 2 picture as uncompressed 32-bit TGA.
    std::ofstream tga(mine + "/textures/dot.tga", std::ios::binary);
    const unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 8};
    tga.write(reinterpret_cast<const char*>(header), sizeof header);
    for (int i = 0; i < 4; ++i) tga.write("\x20\x40\xff\xff", 4);
  }
  // The two textures take different routes: "ring" goes through this recipe, whose path is
  // relative to the folder, while "dot" has no recipe and is found by its file name. The trace
  // shows the asset's name, so "ring" is traced as "ring" although its picture comes from dot.tga.
  std::ofstream(mine + "/mine.assets.json") << R"({"texture": {"ring": {"file": "textures/dot.tga"}}})";
  std::ofstream(mine + "/dots.scene.json") << R"({"objects": [
    {"name": "Dot", "components": [{"type": "ScreenImage", "texture": {"asset": "texture/dot"}}]},
    {"name": "Ring", "components": [{"type": "ScreenImage", "texture": {"asset": "texture/ring"}}]}]})";
  auto r = Run({"--scene-dir", mine, "--scene", "dots", "--frames", "2", "--trace", dir + "/t.jsonl", "--watch", "*:ScreenImage.texture"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto lines = Lines(dir + "/t.jsonl");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["values"]["Dot:ScreenImage.texture"], "dot");
  EXPECT_EQ(lines[1]["values"]["Ring:ScreenImage.texture"], "ring");

  // The folder's recipe for a shipped name is the one taken: here it names a file that is not there.
  std::ofstream(mine + "/mine.assets.json") << R"({"texture": {"star": {"file": "textures/missing.png"}}})";
  std::ofstream(mine + "/dots.scene.json") << R"({"objects": [
    {"name": "Star", "components": [{"type": "ScreenImage", "texture": {"asset": "texture/star"}}]}]})";
  // The failure is the proof here: had the shipped "star" been taken, the missing file would never
  // have been looked for and the run would have succeeded.
  auto shadowed = Run({"--scene-dir", mine, "--scene", "dots", "--frames", "1"});
  EXPECT_EQ(shadowed.status, 3);
  EXPECT_NE(shadowed.err.find("missing.png"), std::string::npos) << shadowed.err;
}

// A reference a scene leaves out fails its handler every frame: the line is said once, and how
// many more times it came when the run ends.
TEST_F(RunnerTest, AReferenceLeftOutIsLoggedOnceWithItsCount) {
  const std::string mine = dir + "/mine";
  std::filesystem::create_directories(mine);
  // The control is given the CharacterController next to it but neither of its sticks, so its
  // Update fails on moveStick in every frame while the run itself goes on.
  std::ofstream(mine + "/lone.scene.json")
      << R"({"objects": [{"name": "Hero", "components": [{"type": "CharacterController"}, {"type": "PivotRelativeControl"}]}]})";
  auto r = Run({"--scene-dir", mine, "--scene", "lone", "--frames", "30", "--trace", dir + "/t.jsonl"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string line = "exception in Update of 'Hero' (PivotRelativeControl): MissingReferenceError: the reference 'moveStick' is null";
  int logged = 0;
  for (const auto& frame : Lines(dir + "/t.jsonl"))
    for (const auto& l : frame["log"]) logged += l.get<std::string>().find(line) != std::string::npos;
  EXPECT_EQ(logged, 1);
  // Two lines in all: the exception when it first comes, in frame 0, and the count at the end.
  // Thirty frames with one failure each leave 29 more after the first, the last of them in frame
  // 29.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
  EXPECT_NE(r.err.find("(29 more times, the last in frame 29)"), std::string::npos) << r.err;
}
