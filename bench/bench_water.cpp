// Mesh combining throughput against a plain copy of the same bytes and against the least any
// merge into a mesh's own streams does, and the lake scene's frame offscreen at 1024 x 768 with
// and without its reflections, and with and without its village merged (draw calls reported
// alongside).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <epoxy/gl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "mesh_combining/child_mesh_combiner.h"
#include "mesh_combining/mesh_combiner.h"
#include "water/planar_water.h"
#include "water/reflective_water.h"
#include "engine/core/engine.h"
#include "engine/core/frame_record.h"
#include "engine/core/log.h"
#include "engine/gui/gui_module.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/math/random.h"
#include "engine/platform/app.h"
#include "engine/render/gl_device.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/renderer.h"
#include "engine/io/assets.h"
#include "engine/core/scene_catalog.h"
#include "bench_main.h"

namespace {

using namespace engine;
using game::MeshCombineInstance;

// The streams of these sources, as bytes: position, normal, tangent, uv, indices. Both
// benchmarks below report these bytes, per piece, as processed: each is read once from the
// source and written once into a fresh result (uv2 and colours the sources do not have).
std::vector<std::pair<const char*, size_t>> StreamsOf(const Mesh& m) {
  auto bytes = [](const auto& v) {
    return std::pair<const char*, size_t>(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(v[0]));
  };
  return {bytes(m.vertices), bytes(m.normals), bytes(m.tangents), bytes(m.uv), bytes(m.GetIndices(0))};
}
size_t BytesOf(const Mesh& m) {
  size_t n = 0;
  for (const auto& [data, size] : StreamsOf(m)) n += size;
  return n;
}

// Where the results' memory comes from. Reused: freed memory stays with the process, so each
// iteration writes into pages it already has and the figure is the work itself. Fresh: all
// free memory goes back to the system between iterations (untimed), so every page of a result
// faults in on its first write, as in a program's first big merge; that cost is the kernel's
// and hits a copy just as hard.
class PageRegime {
 public:
  explicit PageRegime(bool fresh) : fresh_(fresh) {
#ifdef __GLIBC__
    if (!fresh) {
      mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
      mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    }
#endif
  }
  ~PageRegime() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);  // glibc's starting values
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    malloc_trim(0);
#endif
  }
  // After an iteration has freed its result.
  void Between(benchmark::State& state) const {
#ifdef __GLIBC__
    if (!fresh_) return;
    state.PauseTiming();
    malloc_trim(0);
    state.ResumeTiming();
#else
    (void)state;
#endif
  }

 private:
  bool fresh_;
};

// Args: pieces; the source: 0 a cube of 24 vertices, 1 a plane of 100,489 vertices, 2 a hundred
// cubes merged into one mesh of 2,400 vertices (ten of them are the bytes of 1,000 cubes, in ten
// pieces: what a merge costs per piece, apart from what it costs per vertex); pages: 0 reused,
// 1 fresh.
std::vector<MeshCombineInstance> Pieces(int count, int kind);
std::shared_ptr<engine::Mesh> SourceMesh(int kind) {
  if (kind == 1) return CreatePlaneMesh(Vector2(10, 10), 316);
  if (kind == 2) return game::MeshCombiner::Combine(Pieces(100, 0), false);
  return CreateCubeMesh(Vector3::one());
}
std::vector<MeshCombineInstance> Pieces(int count, int kind) {
  auto mesh = SourceMesh(kind);
  std::vector<MeshCombineInstance> pieces;
  for (int i = 0; i < count; ++i)
    pieces.push_back({mesh, 0, Matrix4x4::TRS(Vector3(static_cast<float>(i % 10), 0, static_cast<float>(i / 10)),
                                              Quaternion::Euler(0, static_cast<float>(i * 7), 0), Vector3::one())});
  return pieces;
}

void BM_Combine(benchmark::State& state) {
  const auto pieces = Pieces(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const PageRegime pages(state.range(2) != 0);
  const size_t bytes = BytesOf(*pieces[0].mesh) * pieces.size();
  for (auto _ : state) {
    {
      auto mesh = game::MeshCombiner::Combine(pieces, false);
      benchmark::DoNotOptimize(mesh->vertices.data());
    }
    pages.Between(state);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["vertices"] = static_cast<double>(pieces[0].mesh->vertexCount()) * static_cast<double>(pieces.size());
}
#define COMBINE_CASES                                                                    \
  ArgNames({"pieces", "big", "fresh"})                                                   \
      ->Args({1000, 0, 0})                                                               \
      ->Args({10, 2, 0})                                                                 \
      ->Args({4, 1, 0})                                                                  \
      ->Args({1000, 0, 1})                                                               \
      ->Args({4, 1, 1})                                                                  \
      ->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Combine)->COMBINE_CASES;

// The same bytes copied plainly, the way Combine lays them out: one result per stream, reserved
// for all pieces, each piece's stream appended with memcpy, all freed together at the end of the
// iteration, so both meet the allocator and fresh pages alike.
void BM_PlainCopy(benchmark::State& state) {
  const auto pieces = Pieces(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const auto streams = StreamsOf(*pieces[0].mesh);
  const PageRegime pages(state.range(2) != 0);
  for (auto _ : state) {
    std::vector<std::vector<char>> out(streams.size());
    for (size_t s = 0; s < streams.size(); ++s) {
      out[s].reserve(streams[s].second * pieces.size());
      const auto& [data, size] = streams[s];
      for (size_t i = 0; i < pieces.size(); ++i) out[s].insert(out[s].end(), data, data + size);
      benchmark::DoNotOptimize(out[s].data());
    }
    out.clear();
    pages.Between(state);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * BytesOf(*pieces[0].mesh) * pieces.size()));
}
BENCHMARK(BM_PlainCopy)->COMBINE_CASES;

// The least that any merge into a mesh's own streams does, with no arithmetic at all. Each
// piece's bytes go into results of the mesh's own element types in one of the two ways such a
// result can grow: 0, grown as Combine grows them (a batch of pieces at a time, each new element
// value-initialised), then the bytes copied in with memcpy; 1, grown by the copies themselves,
// each piece's range inserted, which constructs element by element. Reused pages, as in the
// first two cases above.
void BM_GrowAndCopy(benchmark::State& state) {
  const auto pieces = Pieces(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const bool inserted = state.range(2) != 0;
  const Mesh& m = *pieces[0].mesh;
  const std::vector<int>& indices = m.GetIndices(0);
  const size_t n = m.vertices.size(), count = pieces.size();
  const size_t perBatch = std::max<size_t>(1, 1024 / n);
  const PageRegime pages(false);
  for (auto _ : state) {
    std::vector<Vector3> vertices, normals;
    std::vector<Vector4> tangents;
    std::vector<Vector2> uv;
    std::vector<int> out;
    vertices.reserve(n * count), normals.reserve(n * count), tangents.reserve(n * count), uv.reserve(n * count);
    out.reserve(indices.size() * count);
    if (inserted) {
      for (size_t i = 0; i < count; ++i) {
        vertices.insert(vertices.end(), m.vertices.begin(), m.vertices.end());
        normals.insert(normals.end(), m.normals.begin(), m.normals.end());
        tangents.insert(tangents.end(), m.tangents.begin(), m.tangents.end());
        uv.insert(uv.end(), m.uv.begin(), m.uv.end());
        out.insert(out.end(), indices.begin(), indices.end());
      }
    } else {
      for (size_t begin = 0; begin < count; begin += perBatch) {
        const size_t k = std::min(perBatch, count - begin);
        const size_t at = vertices.size(), indexAt = out.size();
        vertices.resize(at + k * n), normals.resize(at + k * n), tangents.resize(at + k * n), uv.resize(at + k * n);
        out.resize(indexAt + k * indices.size());
        for (size_t i = 0; i < k; ++i) {
          std::memcpy(vertices.data() + at + i * n, m.vertices.data(), n * sizeof(Vector3));
          std::memcpy(normals.data() + at + i * n, m.normals.data(), n * sizeof(Vector3));
          std::memcpy(tangents.data() + at + i * n, m.tangents.data(), n * sizeof(Vector4));
          std::memcpy(uv.data() + at + i * n, m.uv.data(), n * sizeof(Vector2));
          std::memcpy(out.data() + indexAt + i * indices.size(), indices.data(), indices.size() * sizeof(int));
        }
      }
    }
    benchmark::DoNotOptimize(vertices.data()), benchmark::DoNotOptimize(normals.data());
    benchmark::DoNotOptimize(tangents.data()), benchmark::DoNotOptimize(uv.data()), benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * BytesOf(m) * pieces.size()));
}
BENCHMARK(BM_GrowAndCopy)
    ->ArgNames({"pieces", "big", "inserted"})
    ->Args({1000, 0, 0})
    ->Args({1000, 0, 1})
    ->Args({4, 1, 0})
    ->Args({4, 1, 1})
    ->Unit(benchmark::kMillisecond);

// Args: reflections (0 off, 1 on), the village merged (0 no, 1 yes).
void BM_LakeFrame(benchmark::State& state) {
  const bool reflections = state.range(0) != 0, merged = state.range(1) != 0;
  AppConfig c = AppConfig::Offscreen(1024, 768);
  c.seed = 1;
  App app;
  app.Boot(c);
  if (const auto fault = app.OpenDisplay()) {
    state.SkipWithError(fault->message.c_str());
    return;
  }
  Log::SetEcho(false);
  {
    RenderModule& renderer = app.renderer();
    Engine& eng = app.engine();
    eng.scenes().AddFolder(TILTWAY_SOURCE_DIR "/scenes");
    eng.onInputStep = [&] { Input::BeginFrame(app.inputTime(), app.frameTime()); };
    auto frame = [&] {
      app.Step();
      glFinish();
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
}
BENCHMARK(BM_LakeFrame)->Args({1, 1})->Args({0, 1})->Args({1, 0})->Args({0, 0})->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace

TILTWAY_BENCHMARK_MAIN()
