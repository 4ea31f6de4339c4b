#include "runner_app.h"

#include <cmath>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <SDL2/SDL.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/frame_record.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/audio/audio_source.h"
#include "engine/gui/gui_module.h"
#include "engine/input/device.h"
#include "engine/platform/frame_pacer.h"
#include "engine/platform/window.h"
#include "engine/render/gl_device.h"
#include "engine/render/renderer.h"
#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "engine/input/input_script.h"
#include "engine/input/screen.h"
#include "engine/math/random.h"
#include "engine/io/assets.h"
#include "engine/io/json_file.h"
#include "engine/io/json_value.h"
#include "engine/core/scene_catalog.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/value_paths.h"
#include "engine/storage/prefs.h"
#include "engine/tools/dev_tools.h"
#include "engine/tools/type_reference.h"
#include "autopilot/autopilot.h"
#include "game.h"
#include "literals.h"

namespace {

using nlohmann::ordered_json;
using engine::Value;

}  // namespace

int FailArguments(const std::string& error) {
  std::fprintf(stderr, "runner: %s (runner --help lists the flags)\n", error.c_str());
  return kExitBadArguments;
}

namespace {

std::string ScreenText(const Options& o) { return std::to_string(o.screenWidth) + "x" + std::to_string(o.screenHeight); }

int Fail(int code, const std::string& message) {
  if (code == kExitBadArguments) return FailArguments(message);
  std::fprintf(stderr, "runner: %s\n", message.c_str());
  return code;
}

ordered_json ToJson(const Value& v) { return ordered_json(engine::ValueToJson(v)); }

ordered_json RectJson(const engine::Rect& r) {
  return ordered_json::array({ToJson(Value(r.x)), ToJson(Value(r.y)), ToJson(Value(r.width)), ToJson(Value(r.height))});
}

std::string DataDir() {
  if (const char* d = std::getenv("TILTWAY_DATA_DIR"); d && *d) return d;
  return TILTWAY_SOURCE_DIR;
}

// Writes one JSON line per frame; the same run always writes the same bytes.
class TraceWriter {
 public:
  bool Open(const std::string& path) {
    out_.open(path, std::ios::binary | std::ios::trunc);
    return static_cast<bool>(out_);
  }
  bool isOpen() const { return out_.is_open(); }
  bool failed() const { return out_.fail(); }

  void Write(int frame, const engine::Engine& e, const std::vector<std::string>& watches,
             const std::vector<std::string>& log, const engine::FrameFigures* stats) {
    ordered_json line;
    line["frame"] = frame;
    // Frame times are sums of floats; microseconds are plenty and read as people expect.
    line["time"] = std::round(engine::Time::timeAsDouble() * 1e6) / 1e6;
    line["scene"] = e.loadedSceneName();
    ordered_json values = ordered_json::object();
    for (const std::string& w : watches)
      for (auto& [path, value] : engine::ValuePaths::Read(e, w)) values[path] = ToJson(value);
    line["values"] = std::move(values);
    ordered_json gui = ordered_json::array();
    for (const auto& g : engine::FrameRecord::gui())
      gui.push_back({{"kind", g.kind}, {"text", g.text}, {"rect", RectJson(g.rect)},
                     {"screen", RectJson(g.screen)}, {"clipped", g.clipped}});
    line["gui"] = std::move(gui);
    ordered_json sounds = ordered_json::array();
    for (const auto& s : engine::FrameRecord::sounds())
      sounds.push_back({{"object", s.object}, {"clip", s.clip}, {"oneShot", s.oneShot}});
    line["sounds"] = std::move(sounds);
    line["loads"] = e.loadsThisFrame();
    line["log"] = log;
    if (stats) {
      // Wall-clock figures: the one part of a trace that differs between runs.
      auto ms = [](double v) { return std::round(v * 1e3) / 1e3; };
      line["stats"] = {{"frameMs", ms(stats->frameMs)}, {"scriptsMs", ms(stats->scriptsMs)},
                       {"physicsMs", ms(stats->physicsMs)}, {"animationMs", ms(stats->animationMs)},
                       {"renderingMs", ms(stats->renderingMs)}, {"guiMs", ms(stats->guiMs)},
                       {"audioMs", ms(stats->audioMs)}, {"toolsMs", ms(stats->toolsMs)},
                       {"drawCalls", stats->drawCalls}, {"triangles", stats->triangles},
                       {"objects", stats->objects}, {"gpuTextures", stats->gpuTextures},
                       {"gpuMeshes", stats->gpuMeshes}, {"memoryKb", stats->memoryKb}};
    }
    std::string text;
    Append(line, text);
    out_ << text << '\n';
  }
  void Flush() { out_.flush(); }

 private:
  // JSON with a space after every colon and comma, as the trace is documented and read.
  static void Append(const ordered_json& j, std::string& out) {
    if (j.is_object()) {
      out += '{';
      bool first = true;
      for (auto& [key, value] : j.items()) {
        if (!first) out += ", ";
        first = false;
        out += ordered_json(key).dump();
        out += ": ";
        Append(value, out);
      }
      out += '}';
    } else if (j.is_array()) {
      out += '[';
      for (size_t i = 0; i < j.size(); ++i) {
        if (i) out += ", ";
        Append(j[i], out);
      }
      out += ']';
    } else {
      out += j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
  }

  std::ofstream out_;
};

// A watch that names nothing is said once, at the end of the first frame (the first scene's
// objects are all in by then), with the names it may have meant.
class WatchCheck {
 public:
  explicit WatchCheck(const std::vector<std::string>& watches) : watches_(watches) {}
  void AfterFrame(const engine::Engine& e, int frame) {
    if (done_) return;
    done_ = true;
    for (const std::string& w : watches_)
      if (const std::string why = engine::ValuePaths::WhyNothing(e, w); !why.empty())
        engine::Log::Warning("--watch '" + w + "' matches nothing in scene '" + e.loadedSceneName() + "' at frame " +
                             std::to_string(frame) + ": " + why);
  }

 private:
  const std::vector<std::string>& watches_;
  bool done_ = false;
};

// A press of the player's own, as opposed to the pointer merely passing over the window.
bool PersonTookOver(const std::vector<engine::InputEvent>& events) {
  using Kind = engine::InputEvent::Kind;
  for (const engine::InputEvent& e : events)
    if ((e.kind == Kind::Key || e.kind == Kind::MouseButton || e.kind == Kind::Button) ? e.down
        : e.kind == Kind::Touch ? e.phase == engine::TouchPhase::Began
                                : false)
      return true;
  return false;
}

}  // namespace

int ListTypes(const std::string& form) {
  // Class-wide values held by an engine read as they start in a fresh one.
  engine::Engine eng;
  const std::string text = form == "json" ? engine::TypeReference::Json().dump(2) + "\n" : engine::TypeReference::Markdown();
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? kExitOk : Fail(kExitOutputFailed, std::string("--list-types: ") + std::strerror(errno));
}

int RunApp(const Options& options) {
  const std::string data = DataDir();
  // Screenshots need pictures: headless they imply offscreen rendering.
  const bool rendering =
      !options.headless || options.render || !options.screenshots.empty() || !options.shotsDir.empty();

  // Modules outlive the engine, which still calls them while it shuts the scene down.
  engine::GuiModule gui;
  engine::RenderModule renderer;
  engine::AudioModule audio(options.headless);
  engine::Engine eng;
  eng.AddModule(&renderer);
  eng.AddModule(&gui);
  eng.AddModule(&audio);
  if (!eng.scenes().AddFolder(data + "/scenes")) return Fail(kExitBadFile, data + "/scenes: cannot be read");
  for (const std::string& dir : options.sceneDirs)
    if (!eng.scenes().AddFolder(dir)) return Fail(kExitBadArguments, "--scene-dir " + dir + ": cannot be read");

  const std::string start = options.scene.empty() ? game::literals::launchSceneName : options.scene;
  if (!eng.scenes().Has(start)) return Fail(kExitBadArguments, "--scene: no scene named '" + start + "'");

  std::vector<engine::ScriptEvent> script;
  try {
    engine::Assets::AddFolder(data + "/assets");
    // A folder of one's own scenes is also a folder of their assets, searched before the shipped ones.
    for (const std::string& dir : options.sceneDirs) engine::Assets::AddFolder(dir);
    if (std::filesystem::exists(data + "/assets/input.json")) engine::Input::LoadConfig(data + "/assets/input.json");
    if (!options.input.empty()) script = engine::InputScript::ReadFile(options.input);
  } catch (const std::exception& e) {
    return Fail(kExitBadFile, e.what());
  }

  TraceWriter trace;
  if (!options.trace.empty() && !trace.Open(options.trace))
    return Fail(kExitOutputFailed, "--trace " + options.trace + ": cannot be written: " + std::strerror(errno));
  std::ofstream record;
  if (!options.record.empty()) {
    record.open(options.record, std::ios::binary | std::ios::trunc);
    if (!record) return Fail(kExitOutputFailed, "--record " + options.record + ": cannot be written: " + std::strerror(errno));
  }

  try {
    engine::Prefs::Open(options.prefs.empty() ? engine::Prefs::DefaultPath() : options.prefs);
  } catch (const engine::PrefsError& e) {
    if (options.prefs.empty()) return Fail(kExitBadFile, e.what());
    return Fail(kExitBadArguments, std::string("--prefs: ") + e.what());
  }
  engine::Random::InitState(options.seed);
  engine::Screen::SetResolution(options.screenWidth, options.screenHeight);
  engine::Device::setGeneration(options.deviceGeneration);
  engine::Input::Reset();

  // A player's window keeps the game's diagnostics (where each obstacle went, …) off stderr.
  if (!options.headless && !options.verbose) engine::Log::SetEchoLevel(engine::LogLevel::Warning);

  std::unique_ptr<engine::Window> window;
  if (rendering) {
    // Colour and depth for each sample and for the resolved picture. Past an eighth of the
    // machine's memory a run only swaps, or is killed, for a picture nobody can use.
    const int samples = std::max(1, options.msaa.value_or(4));
    const double bytes = 8.0 * options.screenWidth * options.screenHeight * (samples + 1);
    const double memory = static_cast<double>(sysconf(_SC_PHYS_PAGES)) * static_cast<double>(sysconf(_SC_PAGESIZE));
    if (memory > 0 && bytes > memory / 8)
      return FailArguments("--screen " + ScreenText(options) + ": its frame buffers (" + std::to_string(int(bytes / (1 << 20))) +
                           " MiB with " + std::to_string(samples) + " sample(s) per pixel) exceed an eighth of this machine's memory");
    engine::WindowConfig wc;
    wc.title = game::Title();
    wc.width = options.screenWidth;
    wc.height = options.screenHeight;
    wc.offscreen = options.headless;
    wc.samples = options.msaa.value_or(4);
    std::string why;
    window = engine::Window::Open(wc, why);
    if (!window) return Fail(kExitBadFile, "cannot render: " + why);
    if (!engine::GlDevice::Create()) return Fail(kExitBadFile, "cannot render: OpenGL 3.3 is not available");
    if (const int most = engine::GlDevice::current()->maxTargetSize();
        options.screenWidth > most || options.screenHeight > most)
      return FailArguments("--screen " + ScreenText(options) + ": this device draws at most " + std::to_string(most) + "x" +
                           std::to_string(most));
    // Mesa's software rasteriser takes several times the frame for anisotropic filtering, and
    // about ten times for resolving a multisampled picture into a window (offscreen it does not);
    // a GPU does both for next to nothing.
    const bool software = engine::GlDevice::current()->software();
    engine::GlDevice::maxAnisotropy = options.anisotropy.value_or(options.headless || software ? 1 : 8);
    if (!options.headless && !options.msaa && software) window->SetSamples(0);
  }
  // GPU objects go before the context that holds them.
  struct DeviceRelease {
    ~DeviceRelease() { engine::GlDevice::Destroy(); }
  } deviceRelease;
  bool screenshotFailed = false;

  // The authors' tools: always at hand in a window, headless only when asked for.
  std::unique_ptr<engine::DevTools> tools;
  const bool toolsAsked = options.inspector || options.frameStats || options.debugDraw || options.traceStats || options.watchFiles;
  if (!options.headless || toolsAsked) {
    engine::DevToolsConfig tc;
    tc.inspector = options.inspector;
    tc.stats = options.frameStats;
    tc.select = options.inspect;
    tc.debugDraw = options.debugDraw;
    tc.watchFiles = options.watchFiles;
    tc.sampleEveryFrame = options.traceStats;
    // Headless, the overlay draws only when asked for (into the screenshots).
    engine::Window* overlayWindow =
        !options.headless || options.inspector || options.frameStats ? window.get() : nullptr;
    tools = std::make_unique<engine::DevTools>(eng, overlayWindow, tc);
    if (window) window->eventFilter = [&tools](const engine::OverlayEvent& e) { return tools && tools->TakeEvent(e); };
  }
  struct ToolsRelease {  // the tools leave the engine before it shuts the scene down
    std::unique_ptr<engine::DevTools>& tools;
    engine::Window* window;
    ~ToolsRelease() {
      if (window) window->eventFilter = nullptr;
      tools.reset();
    }
  } toolsRelease{tools, window.get()};

  float dt = options.dt.value_or(1.0f / 60.0f);
  float recordedDt = 1.0f / 60.0f;
  size_t next = 0;
  int frame = 0;
  std::unique_ptr<game::Autopilot> pilot;
  if (options.autoplay) pilot = std::make_unique<game::Autopilot>(options.seed);
  size_t reported = 0;
  std::vector<engine::InputEvent> liveEvents;
  // Headless frames run as fast as they can on the fixed frame time.
  engine::FramePacer pacer(options.headless ? 0 : options.fps);
  bool quitRecorded = false;
  WatchCheck watchCheck(options.watches);
  std::string scriptFault;
  double now = 0;
  uint64_t lastCounter = 0;

  eng.onInputStep = [&] {
    while (next < script.size() && script[next].frame <= frame) {
      const engine::ScriptEvent& e = script[next++];
      switch (e.kind) {
        case engine::ScriptEvent::Kind::Input: engine::Input::Queue(e.input); break;
        case engine::ScriptEvent::Kind::Set: {
          std::string why;
          // A value that names nothing is a fault of the script, like a malformed line.
          if (!engine::ValuePaths::Write(eng, e.path, e.value, &why) && scriptFault.empty())
            scriptFault = e.where + ": set " + e.path + ": " + why;
          break;
        }
        case engine::ScriptEvent::Kind::Quit: eng.RequestQuit(); break;
        case engine::ScriptEvent::Kind::FrameTime: break;  // taken before the frame starts
      }
      if (record.is_open() && e.kind != engine::ScriptEvent::Kind::FrameTime) {
        engine::ScriptEvent copy = e;
        copy.frame = frame;
        record << engine::InputScript::Format(copy) << '\n';
        if (e.kind == engine::ScriptEvent::Kind::Quit) quitRecorded = true;
      }
    }
    // Live input: every source's events land in the recording like scripted ones.
    liveEvents.clear();
    if (window) window->Poll(liveEvents);
    if (pilot && !pilot->handedOver() && PersonTookOver(liveEvents)) {
      pilot->HandOver();
      std::printf("The autopilot hands the game over to you.\n");
    }
    // The attract mode plays on in the background: the focus is the player's business only.
    if (pilot && !pilot->handedOver())
      std::erase_if(liveEvents, [](const engine::InputEvent& e) { return e.kind == engine::InputEvent::Kind::Focus; });
    if (pilot) pilot->Poll(liveEvents);
    for (const engine::InputEvent& in : liveEvents) {
      engine::Input::Queue(in);
      if (record.is_open()) {
        engine::ScriptEvent e;
        e.frame = frame;
        e.input = in;
        record << engine::InputScript::Format(e) << '\n';
      }
    }
    engine::Input::BeginFrame(now, dt);
  };

  try {
    eng.LoadScene(start);
    while (!eng.quitRequested() && (!options.frames || frame < *options.frames)) {
      // A scripted frame time holds from its frame on, as a recording of a window gives it.
      for (size_t k = next; k < script.size() && script[k].frame <= frame; ++k)
        if (script[k].kind == engine::ScriptEvent::Kind::FrameTime) dt = script[k].dt;
      if (record.is_open() && dt != recordedDt) {
        engine::ScriptEvent d;
        d.frame = frame;
        d.kind = engine::ScriptEvent::Kind::FrameTime;
        d.dt = dt;
        record << engine::InputScript::Format(d) << '\n';
        recordedDt = dt;
      }
      if (window && !window->PumpEvents()) eng.RequestQuit();
      eng.RunFrame(tools ? tools->BeforeFrame(dt) : dt);
      if (!scriptFault.empty()) return Fail(kExitBadFile, scriptFault);
      std::vector<std::string> shots;
      for (const Screenshot& shot : options.screenshots)
        if (shot.frame == frame) shots.push_back(shot.file);
      if (pilot) {
        pilot->Observe(eng);
        for (const std::string& name : pilot->TakeShots())
          if (!options.shotsDir.empty()) shots.push_back(options.shotsDir + "/" + name + ".png");
        for (; reported < pilot->reports().size(); ++reported) {
          const game::Autopilot::RunReport& r = pilot->reports()[reported];
          std::printf("run %d: distance %d, score %d, coins %d%s\n", r.number, r.distance, r.score, r.coins,
                      r.challenge ? " (the challenge, which earns no coins)" : "");
          std::fflush(stdout);
        }
        if (options.runs && pilot->runsBackInMenu() >= *options.runs) eng.RequestQuit();
      }
      // The overlay is in the screenshots only when it was asked for on the command line.
      const bool overlayInShots = options.inspector || options.frameStats;
      if (tools && overlayInShots) tools->AfterFrame();
      if (window) {
        for (const std::string& file : shots) {
          std::string why;
          if (!engine::Window::WritePng(file, window->width(), window->height(), window->ReadPixels(), &why)) {
            std::fprintf(stderr, "runner: screenshot %s: cannot be written: %s\n", file.c_str(), why.c_str());
            screenshotFailed = true;
          }
        }
        if (tools && !overlayInShots) tools->AfterFrame();
        window->Present();
        pacer.Wait();
        if (!options.headless && !options.dt) {
          // A window runs on measured time, capped so a stall does not become a leap.
          uint64_t t = SDL_GetPerformanceCounter();
          if (lastCounter) dt = std::min(1.0f / 3.0f, static_cast<float>(t - lastCounter) / SDL_GetPerformanceFrequency());
          lastCounter = t;
        }
      }
      if (trace.isOpen()) watchCheck.AfterFrame(eng, frame);
      std::vector<std::string> log = engine::Log::TakeFrameLines();
      if (tools && !window && !overlayInShots) tools->AfterFrame();
      if (trace.isOpen())
        trace.Write(frame, eng, options.watches, log, options.traceStats && tools ? &tools->stats().last() : nullptr);
      // A full disk is found as soon as a buffer is written out, not left for the end.
      if (trace.isOpen() && trace.failed())
        return Fail(kExitOutputFailed, "--trace " + options.trace + ": cannot be written: " + std::strerror(errno));
      if (record.is_open() && record.fail())
        return Fail(kExitOutputFailed, "--record " + options.record + ": cannot be written: " + std::strerror(errno));
      engine::FrameRecord::Clear();
      now = engine::Time::timeAsDouble() + dt;
      ++frame;
    }
  } catch (const engine::SceneError& e) {
    return Fail(kExitBadFile, e.what());
  } catch (const engine::AssetError& e) {
    return Fail(kExitBadFile, e.what());
  }
  // The replay of a recording stops where this run stopped, however it stopped (--frames, a
  // closed window, the autopilot's runs): a quit at a frame still runs that frame.
  if (record.is_open() && frame > 0 && !quitRecorded) {
    engine::ScriptEvent end;
    end.frame = frame - 1;
    end.kind = engine::ScriptEvent::Kind::Quit;
    record << engine::InputScript::Format(end) << '\n';
  }
  trace.Flush();
  if (trace.isOpen() && trace.failed())
    return Fail(kExitOutputFailed, "--trace " + options.trace + ": cannot be written: " + std::strerror(errno));
  if (record.is_open() && !record.flush())
    return Fail(kExitOutputFailed, "--record " + options.record + ": cannot be written: " + std::strerror(errno));
  if (pilot) {
    const int seconds = static_cast<int>(engine::Time::timeAsDouble());
    const size_t runs = pilot->reports().size();
    std::printf("The autopilot played %zu run%s in %d min %d s of game time.\n", runs, runs == 1 ? "" : "s",
                seconds / 60, seconds % 60);
  }
  return screenshotFailed ? kExitOutputFailed : kExitOk;
}
