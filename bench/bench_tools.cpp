// What the authors' tools cost a frame of the game scene in a window (a real one when DISPLAY
// names an X display, bench/tools_cost.sh starts one; offscreen otherwise): without the tools,
// with them closed, and with the inspector and the frame panel open. Run with
// --benchmark_enable_random_interleaving=true so the three take turns in one run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <epoxy/gl.h>
#include <unistd.h>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/frame_record.h"
#include "engine/core/log.h"
#include "engine/gui/gui_module.h"
#include "engine/input/device.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/math/random.h"
#include "engine/platform/window.h"
#include "engine/render/gl_device.h"
#include "engine/render/renderer.h"
#include "engine/io/assets.h"
#include "engine/core/scene_catalog.h"
#include "engine/storage/prefs.h"
#include "engine/tools/dev_tools.h"
#include "flow/main_menu.h"
#include "bench_main.h"

namespace {

using namespace engine;

// One window and one running game scene for every benchmark of the run.
struct Game {
  std::unique_ptr<Window> window;
  GuiModule gui;
  RenderModule renderer;
  AudioModule audio{true};
  std::unique_ptr<Engine> eng;
  double now = 0;
  bool ready = false;

  Game() {
    WindowConfig wc;
    wc.offscreen = !std::getenv("DISPLAY");
    std::string why;
    window = Window::Open(wc, why);
    if (!window || !GlDevice::Create()) return;
    Prefs::Open((std::filesystem::temp_directory_path() / ("tiltway-tools-" + std::to_string(::getpid()) + ".json")).string());
    Random::InitState(1);
    Screen::SetResolution(1024, 768);
    Device::setGeneration(10);
    Input::Reset();
    Log::SetEcho(false);
    Assets::AddFolder(TILTWAY_SOURCE_DIR "/assets");
    Input::LoadConfig(TILTWAY_SOURCE_DIR "/assets/input.json");
    game::MainMenu::selectedRunner = "sprinter";
    eng = std::make_unique<Engine>();
    eng->AddModule(&renderer);
    eng->AddModule(&gui);
    eng->AddModule(&audio);
    eng->scenes().AddFolder(TILTWAY_SOURCE_DIR "/scenes");
    eng->onInputStep = [this] {
      std::vector<InputEvent> events;
      window->Poll(events);
      for (const InputEvent& e : events) Input::Queue(e);
      Input::BeginFrame(now, 1.0f / 60.0f);
    };
    eng->LoadScene("game");
    ready = true;
  }
  ~Game() {
    if (eng) eng.reset();
    Assets::Clear();
    GlDevice::Destroy();
  }
  // One frame as the runner runs it in a window.
  void Frame(DevTools* tools) {
    window->PumpEvents();
    eng->RunFrame(tools ? tools->BeforeFrame(1.0f / 60) : 1.0f / 60);
    if (tools) tools->AfterFrame();
    window->Present();
    glFinish();
    Log::TakeFrameLines();
    FrameRecord::Clear();
    now += 1.0 / 60.0;
  }
};

Game& TheGame() {
  static Game g;
  return g;
}

// Arg: 0 no tools, 1 tools closed, 2 inspector and frame panel open.
void BM_GameFrame(benchmark::State& state) {
  Game& g = TheGame();
  if (!g.ready) {
    state.SkipWithError("no GL context");
    return;
  }
  std::unique_ptr<DevTools> tools;
  if (state.range(0) > 0) {
    DevToolsConfig c;
    c.inspector = c.stats = state.range(0) == 2;
    tools = std::make_unique<DevTools>(*g.eng, g.window.get(), c);
    g.window->eventFilter = [&tools](const engine::OverlayEvent& e) { return tools->TakeEvent(e); };
  }
  for (int i = 0; i < 10; ++i) g.Frame(tools.get());  // the overlay's first frames build its fonts
  double overlay = 0;
  for (auto _ : state) {
    g.Frame(tools.get());
    if (tools) overlay += tools->overlayMs();
  }
  g.window->eventFilter = nullptr;
  state.counters["overlay_ms"] = overlay / static_cast<double>(state.iterations());
  state.SetLabel(state.range(0) == 0 ? "no tools" : state.range(0) == 1 ? "tools closed" : "overlay open");
}
BENCHMARK(BM_GameFrame)->Arg(0)->Arg(1)->Arg(2)->Iterations(600)->Repetitions(10)->Unit(benchmark::kMillisecond);

}  // namespace

TILTWAY_BENCHMARK_MAIN()
