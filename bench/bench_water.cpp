// Mesh combining throughput against a plain copy of the same bytes, and the lake scene's frame
// offscreen at 1024 x 768 with and without its reflections, and with and without its village
// merged (draw calls reported alongside).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "effects/child_mesh_combiner.h"
#include "effects/mesh_combiner.h"
#include "effects/planar_water.h"
#include "effects/reflective_water.h"
#include "engine/core/engine.h"
#include "engine/core/frame_record.h"
#include "engine/core/log.h"
#include "engine/gui/gui_module.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/math/random.h"
#include "engine/platform/window.h"
#include "engine/render/gl_device.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/renderer.h"
#include "engine/scene/assets.h"
#include "engine/scene/scene_catalog.h"

namespace {

using namespace engine;
using game::MeshCombineInstance;

// The bytes a combined mesh holds per vertex of these sources: position, normal, tangent, uv.
size_t BytesOf(const Mesh& m) {
  return m.vertices.size() * sizeof(Vector3) + m.normals.size() * sizeof(Vector3) + m.tangents.size() * sizeof(Vector4) +
         m.uv.size() * sizeof(Vector2) + m.GetTriangles(0).size() * sizeof(int);
}

// Args: pieces, and the source: 0 a cube of 24 vertices, 1 a plane of 100,489 vertices.
std::vector<MeshCombineInstance> Pieces(int count, bool big) {
  auto mesh = big ? CreatePlaneMesh(Vector2(10, 10), 316) : CreateCubeMesh(Vector3::one());
  std::vector<MeshCombineInstance> pieces;
  for (int i = 0; i < count; ++i)
    pieces.push_back({mesh, 0, Matrix4x4::TRS(Vector3(static_cast<float>(i % 10), 0, static_cast<float>(i / 10)),
                                              Quaternion::Euler(0, static_cast<float>(i * 7), 0), Vector3::one())});
  return pieces;
}

void BM_Combine(benchmark::State& state) {
  const auto pieces = Pieces(static_cast<int>(state.range(0)), state.range(1) != 0);
  const size_t bytes = BytesOf(*pieces[0].mesh) * pieces.size();
  for (auto _ : state) {
    auto mesh = game::MeshCombiner::Combine(pieces, false);
    benchmark::DoNotOptimize(mesh->vertices.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["vertices"] = static_cast<double>(pieces[0].mesh->vertexCount()) * static_cast<double>(pieces.size());
}
BENCHMARK(BM_Combine)->Args({1000, 0})->Args({4, 1})->Unit(benchmark::kMillisecond);

// The same bytes copied from one place to another, as fresh allocations like Combine's.
void BM_PlainCopy(benchmark::State& state) {
  const auto pieces = Pieces(static_cast<int>(state.range(0)), state.range(1) != 0);
  const size_t per = BytesOf(*pieces[0].mesh);
  std::vector<char> src(per, 1);
  for (auto _ : state) {
    std::vector<char> dst(per * pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) std::memcpy(dst.data() + i * per, src.data(), per);
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * per * pieces.size()));
}
BENCHMARK(BM_PlainCopy)->Args({1000, 0})->Args({4, 1})->Unit(benchmark::kMillisecond);

// Args: reflections (0 off, 1 on), the village merged (0 no, 1 yes).
void BM_LakeFrame(benchmark::State& state) {
  const bool reflections = state.range(0) != 0, merged = state.range(1) != 0;
  WindowConfig wc;
  wc.offscreen = true;
  wc.width = 1024;
  wc.height = 768;
  std::string why;
  auto window = Window::Open(wc, why);
  if (!window || !GlDevice::Create()) {
    state.SkipWithError(("no GL context: " + why).c_str());
    return;
  }
  Random::InitState(1);
  Screen::SetResolution(1024, 768);
  Input::Reset();
  Log::SetEcho(false);
  Assets::AddFolder(TILTWAY_SOURCE_DIR "/assets");
  {
    GuiModule gui;
    Renderer renderer;
    Engine eng;
    eng.AddModule(&renderer);
    eng.AddModule(&gui);
    eng.scenes().AddFolder(TILTWAY_SOURCE_DIR "/scenes");
    double now = 0;
    eng.onInputStep = [&] { Input::BeginFrame(now, 1.0f / 60.0f); };
    auto frame = [&] {
      eng.RunFrame(1.0f / 60.0f);
      window->Present();
      glFinish();
      Log::TakeFrameLines();
      FrameRecord::Clear();
      now += 1.0 / 60.0;
    };
    eng.LoadScene("lake");
    if (!merged)
      for (auto* c : Object::FindObjectsOfType<game::ChildMeshCombiner>()) c->setEnabled(false);
    if (!reflections) {
      for (auto* w : Object::FindObjectsOfType<game::ReflectiveWater>()) w->waterMode = game::WaterRenderMode::Simple;
      for (auto* p : Object::FindObjectsOfType<game::PlanarReflector>()) p->setEnabled(false);
    }
    for (int i = 0; i < 10; ++i) frame();
    std::vector<double> times;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      frame();
      times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      state.SetIterationTime(times.back());
    }
    std::nth_element(times.begin(), times.begin() + static_cast<long>(times.size() / 2), times.end());
    if (!times.empty()) state.counters["median_ms"] = times[times.size() / 2] * 1e3;
    state.counters["draw_calls"] = renderer.stats().drawCalls;
    state.SetLabel(std::string(reflections ? "reflections" : "no reflections") + (merged ? ", village merged" : ", village apart"));
  }
  Assets::Clear();
  GlDevice::Destroy();
}
BENCHMARK(BM_LakeFrame)->Args({1, 1})->Args({0, 1})->Args({1, 0})->Args({0, 0})->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
