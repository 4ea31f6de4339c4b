#include "runner_app.h"

#include <cmath>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/frame_record.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/app.h"
#include "engine/platform/window.h"
#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "engine/input/input_script.h"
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

namespace {

// One run of the runner: the scripted and live input, the recording, the trace, the screenshots
// and the autopilot, around the frames the app runs.
class RunnerSession {
 public:
  RunnerSession(const Options& options, engine::App& app) : o_(options), app_(app), eng_(app.engine()), watchCheck_(options.watches) {}
  ~RunnerSession() { eng_.onInputStep = nullptr; }

  // Everything the run needs before its first frame; nonzero: the exit code it failed with.
  int Open(const std::string& data) {
    if (!eng_.scenes().AddFolder(data + "/scenes")) return Fail(kExitBadFile, data + "/scenes: cannot be read");
    for (const std::string& dir : o_.sceneDirs)
      if (!eng_.scenes().AddFolder(dir)) return Fail(kExitBadArguments, "--scene-dir " + dir + ": cannot be read");
    start_ = o_.scene.empty() ? game::literals::launchSceneName : o_.scene;
    if (!eng_.scenes().Has(start_)) return Fail(kExitBadArguments, "--scene: no scene named '" + start_ + "'");
    try {
      engine::Assets::AddFolder(data + "/assets");
      // A folder of one's own scenes is also a folder of their assets, searched before the shipped ones.
      for (const std::string& dir : o_.sceneDirs) engine::Assets::AddFolder(dir);
      if (std::filesystem::exists(data + "/assets/input.json")) engine::Input::LoadConfig(data + "/assets/input.json");
      if (!o_.input.empty()) script_ = engine::InputScript::ReadFile(o_.input);
    } catch (const std::exception& e) {
      return Fail(kExitBadFile, e.what());
    }
    if (!o_.trace.empty() && !trace_.Open(o_.trace)) return TraceFailed();
    if (!o_.record.empty()) {
      record_.open(o_.record, std::ios::binary | std::ios::trunc);
      if (!record_) return RecordFailed();
    }
    try {
      engine::Prefs::Open(o_.prefs.empty() ? engine::Prefs::DefaultPath() : o_.prefs);
    } catch (const engine::PrefsError& e) {
      if (o_.prefs.empty()) return Fail(kExitBadFile, e.what());
      return Fail(kExitBadArguments, std::string("--prefs: ") + e.what());
    }
    // A player's window keeps the game's diagnostics (where each obstacle went, ...) off stderr.
    if (!o_.headless && !o_.verbose) engine::Log::SetEchoLevel(engine::LogLevel::Warning);
    if (o_.autoplay) pilot_ = std::make_unique<game::Autopilot>(o_.seed);
    eng_.onInputStep = [this] { InputStep(); };
    return kExitOk;
  }

  int Run() {
    engine::AppLoop loop;
    loop.frames = o_.frames;
    loop.beforeFrame = [this](int frame) { BeforeFrame(frame); };
    loop.afterFrame = [this](int frame) { return AfterFrame(frame); };
    loop.picture = [this](int) { TakeShots(); };
    loop.shown = [this](int frame) {
      if (trace_.isOpen()) watchCheck_.AfterFrame(eng_, frame);
    };
    loop.endFrame = [this](int frame, std::vector<std::string> log) { return EndFrame(frame, log); };
    try {
      eng_.LoadScene(start_);
      if (const int code = app_.Run(loop)) return code;
    } catch (const engine::SceneError& e) {
      return Fail(kExitBadFile, e.what());
    } catch (const engine::AssetError& e) {
      return Fail(kExitBadFile, e.what());
    }
    return Close();
  }

 private:
  int TraceFailed() { return Fail(kExitOutputFailed, "--trace " + o_.trace + ": cannot be written: " + std::strerror(errno)); }
  int RecordFailed() { return Fail(kExitOutputFailed, "--record " + o_.record + ": cannot be written: " + std::strerror(errno)); }

  void Record(engine::ScriptEvent e) {
    if (e.kind == engine::ScriptEvent::Kind::Quit) quitRecorded_ = true;
    record_ << engine::InputScript::Format(e) << '\n';
  }

  void InputStep() {
    const int frame = app_.frame();
    while (next_ < script_.size() && script_[next_].frame <= frame) {
      const engine::ScriptEvent& e = script_[next_++];
      switch (e.kind) {
        case engine::ScriptEvent::Kind::Input: engine::Input::Queue(e.input); break;
        case engine::ScriptEvent::Kind::Set: {
          std::string why;
          // A value that names nothing is a fault of the script, like a malformed line.
          if (!engine::ValuePaths::Write(eng_, e.path, e.value, &why) && scriptFault_.empty())
            scriptFault_ = e.where + ": set " + e.path + ": " + why;
          break;
        }
        case engine::ScriptEvent::Kind::Quit: eng_.RequestQuit(); break;
        case engine::ScriptEvent::Kind::FrameTime: break;  // taken before the frame starts
      }
      if (record_.is_open() && e.kind != engine::ScriptEvent::Kind::FrameTime) {
        engine::ScriptEvent copy = e;
        copy.frame = frame;
        Record(copy);
      }
    }
    // Live input: every source's events land in the recording like scripted ones.
    liveEvents_.clear();
    if (app_.window()) app_.window()->Poll(liveEvents_);
    if (pilot_ && !pilot_->handedOver() && PersonTookOver(liveEvents_)) {
      pilot_->HandOver();
      std::printf("The autopilot hands the game over to you.\n");
    }
    // The attract mode plays on in the background: the focus is the player's business only.
    if (pilot_ && !pilot_->handedOver())
      std::erase_if(liveEvents_, [](const engine::InputEvent& e) { return e.kind == engine::InputEvent::Kind::Focus; });
    if (pilot_) pilot_->Poll(liveEvents_);
    for (const engine::InputEvent& in : liveEvents_) {
      engine::Input::Queue(in);
      if (record_.is_open()) {
        engine::ScriptEvent e;
        e.frame = frame;
        e.input = in;
        Record(e);
      }
    }
    engine::Input::BeginFrame(app_.inputTime(), app_.frameTime());
  }

  void BeforeFrame(int frame) {
    // A scripted frame time holds from its frame on, as a recording of a window gives it.
    for (size_t k = next_; k < script_.size() && script_[k].frame <= frame; ++k)
      if (script_[k].kind == engine::ScriptEvent::Kind::FrameTime) app_.setFrameTime(script_[k].dt);
    if (record_.is_open() && app_.frameTime() != recordedDt_) {
      engine::ScriptEvent d;
      d.frame = frame;
      d.kind = engine::ScriptEvent::Kind::FrameTime;
      d.dt = app_.frameTime();
      Record(d);
      recordedDt_ = app_.frameTime();
    }
  }

  int AfterFrame(int frame) {
    if (!scriptFault_.empty()) return Fail(kExitBadFile, scriptFault_);
    shots_.clear();
    for (const Screenshot& shot : o_.screenshots)
      if (shot.frame == frame) shots_.push_back(shot.file);
    if (pilot_) {
      pilot_->Observe(eng_);
      for (const std::string& name : pilot_->TakeShots())
        if (!o_.shotsDir.empty()) shots_.push_back(o_.shotsDir + "/" + name + ".png");
      for (; reported_ < pilot_->reports().size(); ++reported_) {
        const game::Autopilot::RunReport& r = pilot_->reports()[reported_];
        std::printf("run %d: distance %d, score %d, coins %d%s\n", r.number, r.distance, r.score, r.coins,
                    r.challenge ? " (the challenge, which earns no coins)" : "");
        std::fflush(stdout);
      }
      if (o_.runs && pilot_->runsBackInMenu() >= *o_.runs) eng_.RequestQuit();
    }
    return kExitOk;
  }

  void TakeShots() {
    engine::Window& window = *app_.window();
    for (const std::string& file : shots_) {
      std::string why;
      if (!engine::Window::WritePng(file, window.width(), window.height(), window.ReadPixels(), &why)) {
        std::fprintf(stderr, "runner: screenshot %s: cannot be written: %s\n", file.c_str(), why.c_str());
        screenshotFailed_ = true;
      }
    }
  }

  int EndFrame(int frame, const std::vector<std::string>& log) {
    engine::DevTools* tools = app_.tools();
    if (trace_.isOpen())
      trace_.Write(frame, eng_, o_.watches, log, o_.traceStats && tools ? &tools->stats().last() : nullptr);
    // A full disk is found as soon as a buffer is written out, not left for the end.
    if (trace_.isOpen() && trace_.failed()) return TraceFailed();
    if (record_.is_open() && record_.fail()) return RecordFailed();
    return kExitOk;
  }

  int Close() {
    const int frames = app_.frame();
    // The replay of a recording stops where this run stopped, however it stopped (--frames, a
    // closed window, the autopilot's runs): a quit at a frame still runs that frame.
    if (record_.is_open() && frames > 0 && !quitRecorded_) {
      engine::ScriptEvent end;
      end.frame = frames - 1;
      end.kind = engine::ScriptEvent::Kind::Quit;
      Record(end);
    }
    trace_.Flush();
    if (trace_.isOpen() && trace_.failed()) return TraceFailed();
    if (record_.is_open() && !record_.flush()) return RecordFailed();
    if (pilot_) {
      const int seconds = static_cast<int>(engine::Time::timeAsDouble());
      const size_t runs = pilot_->reports().size();
      std::printf("The autopilot played %zu run%s in %d min %d s of game time.\n", runs, runs == 1 ? "" : "s",
                  seconds / 60, seconds % 60);
    }
    return screenshotFailed_ ? kExitOutputFailed : kExitOk;
  }

  const Options& o_;
  engine::App& app_;
  engine::Engine& eng_;
  std::string start_;
  std::vector<engine::ScriptEvent> script_;
  size_t next_ = 0;
  std::string scriptFault_;
  TraceWriter trace_;
  WatchCheck watchCheck_;
  std::ofstream record_;
  float recordedDt_ = 1.0f / 60.0f;
  bool quitRecorded_ = false;
  std::vector<engine::InputEvent> liveEvents_;
  std::unique_ptr<game::Autopilot> pilot_;
  size_t reported_ = 0;
  std::vector<std::string> shots_;
  bool screenshotFailed_ = false;
};

}  // namespace

int RunApp(const Options& options) {
  const std::string data = DataDir();
  engine::AppConfig config;
  config.title = game::Title();
  config.width = options.screenWidth;
  config.height = options.screenHeight;
  config.headless = options.headless;
  // Screenshots need pictures: headless they imply offscreen rendering.
  config.render = !options.headless || options.render || !options.screenshots.empty() || !options.shotsDir.empty();
  config.samples = options.msaa;
  config.anisotropy = options.anisotropy;
  config.fps = options.fps;
  config.frameTime = options.dt;
  config.seed = options.seed;
  config.deviceGeneration = options.deviceGeneration;

  engine::App app;
  app.Boot(config);
  RunnerSession session(options, app);
  if (const int code = session.Open(data)) return code;
  if (const auto fault = app.OpenDisplay())
    return fault->badArgument ? FailArguments("--screen " + fault->message) : Fail(kExitBadFile, fault->message);

  // The authors' tools: always at hand in a window, headless only when asked for.
  const bool toolsAsked = options.inspector || options.frameStats || options.debugDraw || options.traceStats || options.watchFiles;
  if (!options.headless || toolsAsked) {
    engine::DevToolsConfig tc;
    tc.inspector = options.inspector;
    tc.stats = options.frameStats;
    tc.select = options.inspect;
    tc.debugDraw = options.debugDraw;
    tc.watchFiles = options.watchFiles;
    tc.sampleEveryFrame = options.traceStats;
    // Headless, the overlay draws only when asked for (into the screenshots), and the overlay is
    // in the screenshots only when it was asked for on the command line.
    app.overlayInPictures = options.inspector || options.frameStats;
    app.OpenTools(tc, !options.headless || app.overlayInPictures);
  }
  return session.Run();
}
