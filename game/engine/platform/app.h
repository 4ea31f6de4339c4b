#pragma once
// App: boots an engine with its modules and, when it draws, a window (offscreen when headless)
// and the GL device on it; runs its frames; and shuts all of it down in one order: the tools,
// the engine with its scene and assets, the modules, the device, the window. The runner, the
// benchmarks and the GL tests all start the engine through it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/gui/gui_module.h"
#include "engine/platform/frame_pacer.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/tools/dev_tools.h"

namespace engine {

struct AppConfig {
  std::string title = "Tiltway";
  int width = 1024, height = 768;  // the screen, in pixels
  // Fixed frame time, no sound device, and a window only offscreen.
  bool headless = false;
  bool render = true;          // a GL context to draw with
  std::optional<int> samples;  // multisampling of the picture (default 4)
  std::optional<int>
      anisotropy;           // most anisotropic filtering (default: 8 on a GPU in a window, else 1)
  bool audio = true;        // the audio module
  bool audioDevice = true;  // it plays on the machine's sound device (never when headless)
  int fps = 0;              // most frames per second in a window; 0: no cap of our own
  // The frame time; none: 1/60 s headless, measured in a window.
  std::optional<float> frameTime;
  std::optional<uint32_t> seed;         // none: the engine's own first seed
  std::optional<int> deviceGeneration;  // none: the engine's own
  // Asset folders, searched in order, and the input configuration read at boot (empty: none).
  std::vector<std::string> assetFolders;
  std::string inputConfig;

  // Drawing offscreen into `width` x `height` without multisampling, with the shipped assets and
  // no sound: the set-up of the GL tests and benchmarks.
  static AppConfig Offscreen(int width, int height);
};

// Why a boot step failed. A bad argument is the screen size asked for, which the message starts
// with; otherwise the machine cannot draw.
struct AppFault {
  bool badArgument = false;
  std::string message;
};

// The parts of a frame that belong to the program running the engine; each is optional. A hook
// that returns a nonzero code stops the loop with that code.
struct AppLoop {
  std::optional<int> frames;                   // frames to run; none: until quit
  std::function<void(int frame)> beforeFrame;  // before the window's events are read
  std::function<int(int frame)> afterFrame;    // the engine's frame is done
  std::function<void(int frame)> picture;  // with a window: the frame's picture, before it is shown
  std::function<void(int frame)> shown;    // after the picture was shown, before the log is taken
  std::function<int(int frame, std::vector<std::string> log)> endFrame;  // the frame's log lines
};

class App {
 public:
  App() = default;
  ~App() { Shutdown(); }
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Makes the engine with the renderer, GUI and (when configured) audio modules, and gives it the
  // screen size, random seed, device generation, assets and input configuration of `config`.
  // Throws what reading the asset folders or the input configuration throws.
  void Boot(const AppConfig& config);
  // Opens the window and the GL device on it, when the config asks for drawing.
  std::optional<AppFault> OpenDisplay();
  // The authors' tools on this engine; their overlay in the window when `overlay` and there is one.
  void OpenTools(const DevToolsConfig& config, bool overlay);
  void CloseTools();
  // The tools draw their overlay into the screenshots (before `picture`) instead of after them.
  bool overlayInPictures = false;
  // A further module for every engine of this app, run after the renderer and before the GUI; it
  // must outlive them.
  void AddModule(EngineModule* module);
  // A fresh engine with fresh modules in place of the current one, set up as at boot: the same
  // screen, seed, device generation and assets.
  void NewEngine();
  // Ends the engine (its scene and assets), keeping the window and device for another.
  void CloseEngine();

  // Runs frames as `loop` says; returns the first nonzero code of a hook, or 0.
  int Run(const AppLoop& loop);
  // One frame as the loop runs it, without hooks: for programs that step the engine themselves.
  void Step() { RunOne(AppLoop{}, frame_); }
  // Frame time of the next frame, and the time its input is stamped with.
  float frameTime() const { return dt_; }
  void setFrameTime(float dt) { dt_ = dt; }
  double inputTime() const { return now_; }
  int frame() const { return frame_; }

  // Ends everything in the declared order; again is harmless.
  void Shutdown();

  Engine& engine() { return *engine_; }
  bool booted() const { return engine_ != nullptr; }
  Window* window() const { return window_.get(); }
  bool drawing() const { return deviceOpen_; }
  DevTools* tools() const { return tools_.get(); }
  RenderModule& renderer() { return *renderer_; }
  GuiModule& gui() { return *gui_; }
  const AppConfig& config() const { return config_; }

 private:
  void MakeEngine();
  int RunOne(const AppLoop& loop, int frame);

  AppConfig config_;
  // Owned in the order they must end in: each member outlives the ones declared after it.
  std::unique_ptr<Window> window_;  // holds the GL context
  struct DeviceHold {               // the GL device of the window's context, destroyed with this
    explicit DeviceHold(bool* open_) : open(open_) {}
    DeviceHold(const DeviceHold&) = delete;
    DeviceHold& operator=(const DeviceHold&) = delete;
    ~DeviceHold();
    bool* open;
  };
  bool deviceOpen_ = false;
  std::optional<DeviceHold> device_;
  std::vector<EngineModule*> modules_;  // further modules, not owned
  // Each engine's own modules, made with it and gone after it: it calls them as it shuts down.
  std::unique_ptr<GuiModule> gui_;
  std::unique_ptr<RenderModule> renderer_;
  std::unique_ptr<AudioModule> audio_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<DevTools> tools_;
  std::optional<FramePacer> pacer_;
  float dt_ = 1.0f / 60.0f;
  double now_ = 0;
  int frame_ = 0;
  uint64_t lastCounter_ = 0;
};

}  // namespace engine
