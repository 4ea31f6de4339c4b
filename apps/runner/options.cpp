/*
 * Turns argv into a filled Options, or into one reason for refusing it, and holds the usage and
 * help texts. ParseOptions walks the arguments once: it splits off an inline value, matches the
 * flag's name, fetches the value through a shared helper and checks its form or range. The number
 * parsers accept a string only when the whole of it is a number. The first fault ends the walk.
 * Rules that join several flags are checked after it, so flags may come in any order. Names of
 * scenes and files are stored here without being looked up.
 */
#include "options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/scene/value_paths.h"

namespace {
// Strict whole-string parse: from_chars must stop exactly at the end, so "12x" and " 12" both
// fail. A number too large for T fails with an error code instead of wrapping, and an unsigned T
// takes no minus sign. On "12x" `out` has already become 12, so callers must not use it after a
// false.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
  const char* end = s.data() + s.size();
  auto r = std::from_chars(s.data(), end, out);
  return r.ec == std::errc() && r.ptr == end && !s.empty();
}

bool ParseFloat(const std::string& s, float& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  double d = std::strtod(s.c_str(), &end);
  // The end check refuses leftovers such as "0.5s". strtod also reads "inf" and "nan" as numbers,
  // which the isfinite test turns away.
  if (end != s.c_str() + s.size() || !std::isfinite(d)) return false;
  // "1/60" reads as a fraction, the way frame times are usually thought of.
  out = static_cast<float>(d);
  return true;
}

// Takes a plain number or a fraction: "1/60" splits into 1 and 60 and gives about 0.0167. The
// split is at the first slash, so "1/2/3" fails because "2/3" is no number, and "/60" fails on its
// empty half. The range is left to the caller.
bool ParseTime(const std::string& s, float& out) {
  auto slash = s.find('/');
  if (slash == std::string::npos) return ParseFloat(s, out);
  float a = 0, b = 0;
  if (!ParseFloat(s.substr(0, slash), a) || !ParseFloat(s.substr(slash + 1), b) || b == 0) return false;
  out = a / b;
  return true;
}
}  // namespace

// Has no newline at its end, unlike HelpText; the caller adds the line breaks between the two.
const char* UsageLine() {
  return "usage: runner [--scene NAME] [--scene-dir DIR] [--headless] [--render] [--frames N] [--dt S] "
         "[--seed N] [--screen WxH] [--device-generation N] [--msaa N] [--anisotropy N] [--prefs FILE] [--input FILE] [--record FILE] "
         "[--trace FILE] [--watch PATH]... [--screenshot FILE@FRAME]... [--autoplay [--runs N] [--shots DIR]] "
         "[--fps N] [--verbose] [--inspector [--inspect PATH]] [--debug-draw] [--frame-stats] [--trace-stats] [--watch-files] [--list-types[=json]] [--help]";
}

// The defaults and exit codes quoted here are plain text, not read from Options or the exit
// constants, so a changed value has to be changed here as well.
const char* HelpText() {
  return "Runs the game, or any scene, in a window or headless.\n"
         "\n"
         "  --scene NAME            start at this scene (default: the launch scene)\n"
         "  --scene-dir DIR         also load scenes by name from DIR/<name>.scene.json, and their\n"
         "                          assets from DIR (manifests, textures/, sounds/, models/) first\n"
         "  --headless              no window: fixed frame time, no audio device\n"
         "  --render                with --headless: render offscreen (for screenshots)\n"
         "  --frames N              stop after N frames\n"
         "  --dt S                  frame time in seconds (default 1/60 headless; accepts 1/60)\n"
         "  --seed N                seed of the random generator (default 1)\n"
         "  --screen WxH            screen size in pixels (default 1024x768)\n"
         "  --device-generation N   the device generation the game sees (default 10)\n"
         "  --msaa N                antialiasing samples per pixel, 0 (off) or 2 to 16 (default 4;\n"
         "                          off in a window that the CPU draws, where it is slow)\n"
         "  --anisotropy N          anisotropic texture filtering, 1 (off) to 16 (default 8 in a\n"
         "                          window; off offscreen or where the CPU draws, as it is slow)\n"
         "  --prefs FILE            saved progress file (default: the user's data directory)\n"
         "  --input FILE            scripted input, JSON lines\n"
         "  --record FILE           write the input of this run as a script\n"
         "  --trace FILE            write one JSON line per frame\n"
         "  --watch PATH            add a value to the trace (Class.field, Obj/Path:Component.field,\n"
         "                          Prefs.key; * matches anything); repeatable\n"
         "  --screenshot FILE@FRAME write a PNG of that frame; repeatable\n"
         "  --autoplay              the autopilot plays, from the launch scene by default; in a\n"
         "                          window a key, click or touch hands the game over to you\n"
         "  --runs N                with --autoplay: quit in the menu after N runs\n"
         "  --shots DIR             with --autoplay: PNGs of the splash, each menu, run and results\n"
         "  --fps N                 in a window, at most N updates per second (default 60; 0: only\n"
         "                          the display's vsync paces it); headless frames are not paced\n"
         "  --verbose               in a window, also print the game's diagnostic lines\n"
         "  --inspector             open the inspector overlay (F1 toggles it in a window)\n"
         "  --inspect PATH          with --inspector: show this object (Root/Child) first\n"
         "  --debug-draw            draw colliders, casts, frusta and lights as lines (F2)\n"
         "  --frame-stats           open the frame statistics panel (F3 toggles it in a window)\n"
         "  --trace-stats           add each frame's timings and counts to the trace (F3 shows them)\n"
         "  --watch-files           reload scenes, asset recipes, the files they name and shaders\n"
         "                          when they are saved\n"
         "  --list-types[=json]     print every component type and its fields (Markdown, or JSON)\n"
         "                          and stop; docs/components.md is this\n"
         "  --help                  this text\n"
         "\n"
         "Exit status: 0 done, 2 bad arguments, 3 bad scene, asset or input file (a scripted set\n"
         "that names no value too), 4 an output file (--trace, --record, --screenshot) could not\n"
         "be made or written.\n";
}

// Fields are set as the flags are met, so after a false `o` may be half filled and should not be
// run. A flag given twice keeps its last value, except --scene-dir, --watch and --screenshot,
// which add to a list.
bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    // Both "--flag value" and "--flag=value".
    if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      // The split is at the first '=', so "--prefs=a=b" keeps "a=b" as its value.
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      // Re-insert the value as the next argument so that one code path reads it.
    }
    // "--prefs=" has an empty value but still counts as inline. Without the search for '=', the
    // flag would take the following argument as its value instead of being refused as empty.
    bool inlineValue = !value.empty() || (std::strchr(argv[i], '=') != nullptr);
    // Fetches the flag's value from after its '=' or from the next argument, and sets `error`
    // itself when there is none, so callers just return false.
    auto next = [&](std::string& out) {
      if (inlineValue) { out = value; return true; }
      if (i + 1 >= argc) { error = arg + " needs a value"; return false; }
      // "--scene --prefs x" lost the scene's name; a value that starts with "--" goes after "=".
      if (std::strncmp(argv[i + 1], "--", 2) == 0) {
        // Only a double dash is stopped here. In "--frames -5" the -5 passes through and is
        // refused by the range check, with a message about the number.
        error = arg + " needs a value before " + argv[i + 1];
        return false;
      }
      // Moving `i` on consumes the value; otherwise the loop would read it again as an argument of
      // its own.
      out = argv[++i];
      return true;
    };
    // Switches refuse even an empty inline value, so "--headless=" fails just as "--headless=1"
    // does.
    auto noValue = [&] {
      if (inlineValue) { error = arg + " takes no value"; return false; }
      return true;
    };
    std::string v;
    if (arg == "--help" || arg == "-h") { if (!noValue()) return false; o.help = true; }
    else if (arg == "--list-types") {
      // The form is read only after '='. In "--list-types json" the flag means markdown and "json"
      // is then refused as an unknown argument.
      if (!inlineValue || value == "markdown") o.listTypes = "markdown";
      else if (value == "json") o.listTypes = "json";
      else { error = "--list-types takes markdown (the default) or json: '" + value + "'"; return false; }
    } else if (arg == "--headless") { if (!noValue()) return false; o.headless = true; }
    else if (arg == "--render") { if (!noValue()) return false; o.render = true; }
    else if (arg == "--autoplay") { if (!noValue()) return false; o.autoplay = true; }
    else if (arg == "--verbose") { if (!noValue()) return false; o.verbose = true; }
    else if (arg == "--inspector") { if (!noValue()) return false; o.inspector = true; }
    else if (arg == "--debug-draw") { if (!noValue()) return false; o.debugDraw = true; }
    else if (arg == "--inspect") { if (!next(o.inspect)) return false; }
    else if (arg == "--frame-stats") { if (!noValue()) return false; o.frameStats = true; }
    else if (arg == "--trace-stats") { if (!noValue()) return false; o.traceStats = true; }
    else if (arg == "--watch-files") { if (!noValue()) return false; o.watchFiles = true; }
    else if (arg == "--scene") {
      if (!next(v)) return false;
      if (v.empty()) { error = "--scene needs a scene name"; return false; }
      o.scene = v;
    } else if (arg == "--scene-dir") {
      if (!next(v)) return false;
      if (v.empty()) { error = "--scene-dir needs a folder"; return false; }
      o.sceneDirs.push_back(v);
    } else if (arg == "--frames") {
      long n = 0;
      if (!next(v)) return false;
      // 0 is accepted and differs from leaving the flag out: the optional then holds 0 instead of
      // staying unset, which means run until quit.
      if (!ParseNumber(v, n) || n < 0) { error = "--frames takes a whole number, 0 or more: '" + v + "'"; return false; }
      o.frames = n;
    } else if (arg == "--dt") {
      float dt = 0;
      if (!next(v)) return false;
      // Written as !(dt > 0) so that a NaN is refused too. "1/60" passes, while "3/2" gives 1.5
      // and is out of range.
      if (!ParseTime(v, dt) || !(dt > 0) || dt > 1) { error = "--dt takes seconds above 0 and at most 1: '" + v + "'"; return false; }
      o.dt = dt;
    } else if (arg == "--seed") {
      if (!next(v)) return false;
      // Parsed straight into the unsigned field, whose type sets the limits: "-1" and "4294967296"
      // both fail without a range test.
      if (!ParseNumber(v, o.seed)) { error = "--seed takes a whole number from 0 to 4294967295: '" + v + "'"; return false; }
    } else if (arg == "--screen") {
      if (!next(v)) return false;
      auto x = v.find('x');
      int w = 0, h = 0;
      // "1920x1080" splits at index 4 into 1920 and 1080. A second 'x', as in "800x600x2", leaves
      // "600x2" for the height and fails. Width and height are stored only once both are good.
      if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) || !ParseNumber(v.substr(x + 1), h) ||
          w < 16 || h < 16 || w > 16384 || h > 16384) {
        error = "--screen takes WIDTHxHEIGHT in pixels, 16 to 16384 each: '" + v + "'";
        return false;
      }
      o.screenWidth = w;
      o.screenHeight = h;
    } else if (arg == "--device-generation") {
      if (!next(v)) return false;
      if (!ParseNumber(v, o.deviceGeneration) || o.deviceGeneration < 0) {
        error = "--device-generation takes a whole number, 0 or more: '" + v + "'";
        return false;
      }
    } else if (arg == "--msaa") {
      if (!next(v)) return false;
      int n = 0;
      // 1 is refused because off is spelled 0. Leaving the flag out is a third case: msaa stays
      // unset and the default is chosen later.
      if (!ParseNumber(v, n) || n < 0 || n == 1 || n > 16) {
        error = "--msaa takes 0 (off) or 2 to 16 samples: '" + v + "'";
        return false;
      }
      o.msaa = n;
    } else if (arg == "--anisotropy") {
      int n = 0;
      if (!next(v)) return false;
      // Here off is 1, not 0 as with --msaa.
      if (!ParseNumber(v, n) || n < 1 || n > 16) { error = "--anisotropy takes 1 (off) to 16: '" + v + "'"; return false; }
      o.anisotropy = n;
    } else if (arg == "--prefs" || arg == "--input" || arg == "--record" || arg == "--trace") {
      if (!next(v)) return false;
      // An empty name has to be refused, since an empty string in these fields means the flag was
      // not given.
      if (v.empty()) { error = arg + " needs a file"; return false; }
      (arg == "--prefs" ? o.prefs : arg == "--input" ? o.input : arg == "--record" ? o.record : o.trace) = v;
    } else if (arg == "--watch") {
      if (!next(v)) return false;
      // Only the form of the pattern is checked, as no scene is loaded yet; whether it matches
      // anything is found out during the run.
      if (!engine::ValuePaths::IsValidPattern(v)) {
        error = "--watch takes Class.field, Object/Path:Component.field or Prefs.key: '" + v + "'";
        return false;
      }
      o.watches.push_back(v);
    } else if (arg == "--screenshot") {
      if (!next(v)) return false;
      auto at = v.rfind('@');
      int frame = 0;
      if (at == std::string::npos || at == 0 || !ParseNumber(v.substr(at + 1), frame) || frame < 0) {
        error = "--screenshot takes FILE@FRAME: '" + v + "'";
        return false;
      }
      o.screenshots.push_back({v.substr(0, at), frame});
    } else if (arg == "--runs") {
      int n = 0;
      if (!next(v)) return false;
      if (!ParseNumber(v, n) || n < 1) { error = "--runs takes a whole number, 1 or more: '" + v + "'"; return false; }
      o.runs = n;
    } else if (arg == "--fps") {
      if (!next(v)) return false;
      // 0 is a valid value, meaning no cap, so only negative numbers fall below the range.
      if (!ParseNumber(v, o.fps) || o.fps < 0 || o.fps > 1000) {
        error = "--fps takes a whole number from 0 to 1000: '" + v + "'";
        return false;
      }
    } else if (arg == "--shots") {
      if (!next(v)) return false;
      if (v.empty()) { error = "--shots needs a folder"; return false; }
      o.shotsDir = v;
    } else {
      // Quotes argv[i] rather than `arg`, which has lost its "=value" part by now.
      error = "unknown argument '" + std::string(argv[i]) + "'";
      return false;
    }
  }
  // Waits until every argument is read, so "--runs 3 --autoplay" is as good as the reverse. When
  // both flags lack --autoplay, the message names --runs.
  if (!o.autoplay && (o.runs || !o.shotsDir.empty())) {
    error = std::string(o.runs ? "--runs" : "--shots") + " needs --autoplay";
    return false;
  }
  // Frames count from 0, so a run of N frames never reaches frame N.
  for (const Screenshot& shot : o.screenshots)
    if (o.frames && shot.frame >= *o.frames) {
      // With --frames 60 the last frame is 59: a shot at 59 passes and one at 60 ends here. With
      // --frames 0 no shot can pass.
      error = "--screenshot " + shot.file + "@" + std::to_string(shot.frame) + ": frame " +
              std::to_string(shot.frame) + " is never reached with --frames " + std::to_string(*o.frames);
      return false;
    }
  return true;
}
