// A switch between the menu and the game scene: the frame that unloads one, loads and wakes the
// other and runs it, with the rendering finished when there is a picture. Headless and offscreen;
// "first" makes every asset anew before each switch, as the first switch of a process does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <epoxy/gl.h>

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
#include "flow/main_menu.h"
#include "bench_main.h"

namespace {

using namespace engine;

const char* const kScenes[] = {"menu", "game"};

void AddAssets() {
  Assets::AddFolder(TILTWAY_SOURCE_DIR "/assets");
  Input::LoadConfig(TILTWAY_SOURCE_DIR "/assets/input.json");
}

// Args: the scene switched to (0 menu, 1 game), rendering (0 headless, 1 offscreen), first (0, 1).
void BM_SceneSwitch(benchmark::State& state) {
  const std::string to = kScenes[state.range(0)], from = kScenes[1 - state.range(0)];
  const bool render = state.range(1) != 0, first = state.range(2) != 0;
  AppConfig c = AppConfig::Offscreen(1024, 768);
  c.render = render;
  c.audio = true;
  c.seed = 1;
  c.deviceGeneration = 10;
  c.inputConfig = TILTWAY_SOURCE_DIR "/assets/input.json";
  const std::filesystem::path prefs =
      std::filesystem::temp_directory_path() / ("tiltway-switch-" + std::to_string(::getpid()) + ".json");
  {
    App app;
    app.Boot(c);
    if (const auto fault = app.OpenDisplay()) {
      state.SkipWithError(fault->message.c_str());
      return;
    }
    Prefs::Open(prefs.string());
    Log::SetEcho(false);  // the course logs where it places each obstacle
    game::MainMenu::selectedRunner = "sprinter";
    Engine& eng = app.engine();
    eng.scenes().AddFolder(TILTWAY_SOURCE_DIR "/scenes");
    eng.onInputStep = [&] { Input::BeginFrame(app.inputTime(), app.frameTime()); };
    auto frame = [&] {
      app.Step();
      if (app.drawing()) glFinish();
    };
    auto load = [&](const std::string& scene) {
      eng.RequestLoad(scene);
      frame();
    };
    eng.LoadScene(from);
    frame();
    std::vector<double> times;
    for (auto _ : state) {
      if (first) {
        Assets::Clear();
        AddAssets();
        load(from);
      }
      const auto start = std::chrono::steady_clock::now();
      load(to);
      times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      state.SetIterationTime(times.back());
      if (!first) load(from);
    }
    // A software renderer's threads make the odd switch slow: the median says what is usual.
    std::nth_element(times.begin(), times.begin() + static_cast<long>(times.size() / 2), times.end());
    if (!times.empty()) state.counters["median_ms"] = times[times.size() / 2] * 1e3;
    state.SetLabel(from + " to " + to + (render ? ", offscreen" : ", headless") + (first ? ", assets made" : ""));
  }
  Prefs::Close();
  std::filesystem::remove(prefs);
}
BENCHMARK(BM_SceneSwitch)
    ->ArgsProduct({{1, 0}, {0, 1}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

TILTWAY_BENCHMARK_MAIN()
