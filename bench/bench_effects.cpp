// The camera effects at 1024x768, offscreen. For each effect: the CPU time of one OnRenderImage
// until its picture is done, over every thread of the process (pass setup, temporaries, the GL
// calls it makes, and the software rasteriser's own threads, where most of the cost is), the
// same number of plain blits chained through two full-size targets timed the same way, the
// overhead of the first over the second, and the effect's cost in plain blits of the full
// picture (medians over the iterations); then the effects scene with that effect shown against
// none, in one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "effects/effect_gallery.h"
#include "effects/screen_effect_base.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/gui/gui_module.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/math/random.h"
#include "engine/platform/app.h"
#include "engine/render/camera.h"
#include "engine/render/gl_device.h"
#include "engine/render/graphics.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/io/assets.h"
#include "engine/core/scene_catalog.h"
#include "game.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

constexpr int kW = 1024, kH = 768;

// The effects scene, loaded once for every benchmark of this program.
struct Stage {
  App app;
  Engine* eng = nullptr;
  game::EffectGallery* gallery = nullptr;
  std::vector<game::ScreenEffectBase*> effects;
  std::unique_ptr<RenderTexture> source, destination;
  bool ready = false;

  static Stage& Get() {
    static Stage s;
    return s;
  }
  Stage() {
    AppConfig c = AppConfig::Offscreen(kW, kH);
    c.seed = 1;
    c.inputConfig = TILTWAY_SOURCE_DIR "/assets/input.json";
    app.Boot(c);
    if (app.OpenDisplay()) return;
    Log::SetEcho(false);
    eng = &app.engine();
    eng->scenes().AddFolder(TILTWAY_SOURCE_DIR "/scenes");
    eng->LoadScene("effects");
    for (int i = 0; i < 3; ++i) eng->RunFrame(1.0f / 60.0f);
    Camera* cam = Camera::main();
    if (!cam) return;
    gallery = cam->gameObject()->GetComponent<game::EffectGallery>();
    for (Component* c : cam->gameObject()->components())
      if (auto* e = dynamic_cast<game::ScreenEffectBase*>(c)) effects.push_back(e);
    // The camera's own picture, with the depth of its last render still bound for the effects.
    source = std::make_unique<RenderTexture>(kW, kH, 0, cam->hdr ? RenderTextureFormat::ARGBHalf : RenderTextureFormat::ARGB32);
    destination = std::make_unique<RenderTexture>(kW, kH, 0, source->format());
    source->Create();
    destination->Create();
    ready = gallery && !effects.empty();
  }
  // GL objects go while their context is still there.
  void Teardown() {
    source.reset();
    destination.reset();
    app.Shutdown();
  }
};

double ProcessCpuUs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

// Waits, untimed, until the driver's threads have had time to go idle after the queue drained:
// a software rasterizer's workers are still on their way to sleep when glFinish returns, and
// would otherwise share the cores with the call being timed.
void Settle() {
  glFinish();
  const auto until = Clock::now() + std::chrono::microseconds(300);
  while (Clock::now() < until) {
  }
}

// The process's CPU time in f until the GPU's queue has drained, which was drained before.
template <class F>
double CpuCall(F&& f) {
  Settle();
  const double t0 = ProcessCpuUs();
  f();
  glFinish();
  return ProcessCpuUs() - t0;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// Wall time of f, the GPU's queue drained before it.
template <class F>
double WallCall(F&& f) {
  glFinish();
  const auto t0 = Clock::now();
  f();
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

void BM_EffectRenderImage(benchmark::State& state, int index) {
  Stage& s = Stage::Get();
  if (!s.ready) {
    state.SkipWithError("no GL context or no effects scene");
    return;
  }
  game::ScreenEffectBase* e = s.effects[static_cast<size_t>(index)];
  s.gallery->Show(index);
  s.eng->RunFrame(1.0f / 60.0f);  // a frame of it, so its depth and materials are in place
  GlDevice* d = GlDevice::current();
  d->drawCalls = 0;
  e->OnRenderImage(s.source.get(), s.destination.get());
  const int blits = std::max(d->drawCalls, 1);
  // Each blit reads the one before, as an effect's passes do.
  auto raw = [&] {
    for (int i = 0; i < blits; ++i)
      Graphics::Blit(i % 2 ? s.destination.get() : s.source.get(), i % 2 ? s.source.get() : s.destination.get());
  };
  raw();  // the plain copy's first use builds its program: not part of any blit's cost
  std::vector<double> effectUs, rawUs, oneUs;
  for (auto _ : state) {
    const double a = CpuCall([&] { e->OnRenderImage(s.source.get(), s.destination.get()); });
    const double b = CpuCall(raw);
    const double c = CpuCall([&] { Graphics::Blit(s.source.get(), s.destination.get()); });
    effectUs.push_back(a);
    rawUs.push_back(b);
    oneUs.push_back(c);
    state.SetIterationTime(a * 1e-6);
  }
  // Medians: on a shared machine a few iterations are held up by others' work.
  const double effect = Median(effectUs), rawMedian = Median(rawUs), one = Median(oneUs);
  state.counters["blits"] = blits;
  state.counters["effect_cpu_us"] = effect;
  state.counters["raw_blits_cpu_us"] = rawMedian;
  state.counters["overhead_pct"] = (effect / rawMedian - 1) * 100;
  state.counters["in_plain_blits"] = effect / one;
  state.SetLabel(e->type().name);
}

// Frames of the scene with the effect shown, then with none, alternating so both see the same
// machine; each frame waits for the GPU so its drawing counts.
void BM_EffectsSceneOnOff(benchmark::State& state, int index) {
  Stage& s = Stage::Get();
  if (!s.ready) {
    state.SkipWithError("no GL context or no effects scene");
    return;
  }
  const int none = static_cast<int>(s.effects.size());
  double onMs = 0, offMs = 0;
  for (auto _ : state) {
    s.gallery->Show(index);
    const double on = WallCall([&] { s.eng->RunFrame(1.0f / 60.0f); glFinish(); }) / 1000;
    s.gallery->Show(none);
    const double off = WallCall([&] { s.eng->RunFrame(1.0f / 60.0f); glFinish(); }) / 1000;
    onMs += on;
    offMs += off;
    state.SetIterationTime((on + off) * 1e-3);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["frame_on_ms"] = onMs / n;
  state.counters["frame_off_ms"] = offMs / n;
  state.SetLabel(s.effects[static_cast<size_t>(index)]->type().name);
}

}  // namespace

int main(int argc, char** argv) {
  game::RegisterTypes();
  benchmark::Initialize(&argc, argv);
  Stage& s = Stage::Get();
  const int count = s.ready ? static_cast<int>(s.effects.size()) : 1;
  for (int i = 0; i < count; ++i) {
    benchmark::RegisterBenchmark(("BM_EffectRenderImage/" + std::to_string(i)).c_str(), BM_EffectRenderImage, i)
        ->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_EffectsSceneOnOff/" + std::to_string(i)).c_str(), BM_EffectsSceneOnOff, i)
        ->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  s.Teardown();
  return 0;
}
