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
#include "engine/platform/app.h"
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
  App app;
  bool ready = false;

  Game() {
    AppConfig c;
    c.headless = !std::getenv("DISPLAY");  // offscreen without a display, a window with one
    c.samples = 0;
    c.anisotropy = 1;
    c.audioDevice = false;
    c.frameTime = 1.0f / 60;
    c.seed = 1;
    c.deviceGeneration = 10;
    c.assetFolders = {TILTWAY_SOURCE_DIR "/assets"};
    c.inputConfig = TILTWAY_SOURCE_DIR "/assets/input.json";
    Prefs::Open((std::filesystem::temp_directory_path() / ("tiltway-tools-" + std::to_string(::getpid()) + ".json")).string());
    app.Boot(c);
    if (app.OpenDisplay()) return;
    Log::SetEcho(false);
    game::MainMenu::selectedRunner = "sprinter";
    Engine& eng = app.engine();
    eng.scenes().AddFolder(TILTWAY_SOURCE_DIR "/scenes");
    eng.onInputStep = [this] {
      std::vector<InputEvent> events;
      app.window()->Poll(events);
      for (const InputEvent& e : events) Input::Queue(e);
      Input::BeginFrame(app.inputTime(), app.frameTime());
    };
    eng.LoadScene("game");
    ready = true;
  }
  // One frame as the runner runs it in a window.
  void Frame() {
    app.Step();
    glFinish();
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
  if (state.range(0) > 0) {
    DevToolsConfig c;
    c.inspector = c.stats = state.range(0) == 2;
    g.app.OpenTools(c, true);
  }
  DevTools* tools = g.app.tools();
  for (int i = 0; i < 10; ++i) g.Frame();  // the overlay's first frames build its fonts
  double overlay = 0;
  for (auto _ : state) {
    g.Frame();
    if (tools) overlay += tools->overlayMs();
  }
  g.app.CloseTools();
  state.counters["overlay_ms"] = overlay / static_cast<double>(state.iterations());
  state.SetLabel(state.range(0) == 0 ? "no tools" : state.range(0) == 1 ? "tools closed" : "overlay open");
}
BENCHMARK(BM_GameFrame)->Arg(0)->Arg(1)->Arg(2)->Iterations(600)->Repetitions(10)->Unit(benchmark::kMillisecond);

}  // namespace

TILTWAY_BENCHMARK_MAIN()
