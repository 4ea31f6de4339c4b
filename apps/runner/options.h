#pragma once
// The runner's command line.
#include <optional>
#include <string>
#include <vector>

struct Screenshot {
  std::string file;
  int frame = 0;
};

struct Options {
  std::string scene;                 // empty: the launch scene
  std::vector<std::string> sceneDirs;
  bool headless = false;
  bool render = false;
  std::optional<long> frames;        // unset: until quit
  std::optional<float> dt;           // unset: 1/60 headless, measured in a window
  unsigned seed = 1;
  int screenWidth = 1024, screenHeight = 768;
  int deviceGeneration = 10;
  std::optional<int> msaa;           // samples per pixel; unset: 4, but none in a window drawn in software
  std::optional<int> anisotropy;     // unset: 8 in a window, off offscreen
  std::string prefs;                 // empty: the default location
  std::string input, record, trace;
  std::vector<std::string> watches;
  std::vector<Screenshot> screenshots;
  bool autoplay = false;
  std::optional<int> runs;           // with --autoplay: stop in the menu after this many runs
  std::string shotsDir;              // with --autoplay: pictures of its moments go here
  int fps = 60;                      // most updates per second in a window; 0: no cap of our own
  bool verbose = false;              // a window's stderr also gets the game's diagnostic lines
  bool inspector = false;            // the inspector overlay open from the start
  bool debugDraw = false;            // debug lines from the start
  std::string inspect;               // with --inspector: the object shown first
  bool frameStats = false;           // the frame statistics panel open from the start
  bool traceStats = false;           // frame statistics in the trace
  bool watchFiles = false;           // hot reload of scenes, asset recipes and shaders
  std::string listTypes;             // "markdown" or "json": print the reference of types and stop
  bool help = false;
};

// Parses argv; on a bad argument returns false with the reason in `error`.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error);
const char* UsageLine();
const char* HelpText();
