// Costs of the engine's hot paths: the update loop, component lookup, handles, coroutines and
// scene loading.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/script_component.h"
#include "engine/gui/gui_module.h"
#include "engine/core/scene_catalog.h"
#include "bench_main.h"

using namespace engine;

namespace {
class Ticker : public ScriptComponent {
  ENGINE_TYPE(Ticker, ScriptComponent)
 public:
  // The scene benchmark's JSON sets "ticks" by this name, so a rename has to be made in both
  // places.
  static void Describe(TypeInfo<Ticker>& t) { t.field("ticks", &Ticker::ticks); }
  void Update() override { ++ticks; }
  int ticks = 0;
};
ENGINE_REGISTER_PROGRAM_TYPE(Ticker)

template <int N>
class Filler : public ScriptComponent {
  ENGINE_TYPE(Filler, ScriptComponent)
};

// A script that handles no message at all: it should cost nothing per frame.
class Idle : public ScriptComponent {
  ENGINE_TYPE(Idle, ScriptComponent)
};

// Loop never finishes: it counts, then suspends until the next frame, so a frame costs one resume
// per component.
class Sleeper : public ScriptComponent {
  ENGINE_TYPE(Sleeper, ScriptComponent)
 public:
  Coroutine Loop() {
    for (;;) {
      ++resumes;
      co_await NextFrame{};
    }
  }
  long resumes = 0;
};
}  // namespace

// The counter is a rate of 1000 calls per iteration, inverted into time per call: a frame of 20 µs
// reads as 20 ns.
static void BM_UpdateOf1000Components(benchmark::State& state) {
  Log::SetEcho(false);
  Engine eng;
  for (int i = 0; i < 1000; ++i) GameObject::Create("t")->AddComponent<Ticker>();
  // An untimed first frame keeps one-time start-up work out of the measurement.
  eng.RunFrame(1.0f / 60);
  for (auto _ : state) eng.RunFrame(1.0f / 60);
  // Per call, with the whole frame's own overhead spread over the calls.
  state.counters["ns_per_update"] =
      benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateOf1000Components);

// The whole frame as the runner drives it (fixed steps, updates, the GUI passes), over objects
// that each carry one script handling Update and one handling nothing. Reported per component.
static void BM_FramePerComponent(benchmark::State& state) {
  Log::SetEcho(false);
  const int objects = static_cast<int>(state.range(0));
  Engine eng;
  GuiModule gui;
  eng.AddModule(&gui);
  for (int i = 0; i < objects; ++i) {
    GameObject* go = GameObject::Create("o");
    go->AddComponent<Ticker>();
    go->AddComponent<Idle>();
  }
  eng.RunFrame(1.0f / 60);
  for (auto _ : state) eng.RunFrame(1.0f / 60);
  // Ticker and Idle make two components per object, the Transform not counted: with 10000 objects
  // a frame of 1 ms reads as 50 ns.
  state.counters["ns_per_component"] = benchmark::Counter(
      2.0 * objects * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // gui is declared after eng and so is destroyed first; the engine has to let go of its pointer
  // before that.
  eng.RemoveModule(&gui);
}
BENCHMARK(BM_FramePerComponent)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// Each Filler<N> is a type of its own, so the object holds six different scripts besides the one
// looked up, which is added last.
static void BM_GetComponentAmongEight(benchmark::State& state) {
  Engine eng;
  GameObject* go = GameObject::Create("eight");
  go->AddComponent<Filler<1>>();
  go->AddComponent<Filler<2>>();
  go->AddComponent<Filler<3>>();
  go->AddComponent<Filler<4>>();
  go->AddComponent<Filler<5>>();
  go->AddComponent<Filler<6>>();
  go->AddComponent<Ticker>();  // the Transform makes eight
  for (auto _ : state) benchmark::DoNotOptimize(go->GetComponent<Ticker>());
}
BENCHMARK(BM_GetComponentAmongEight);

static void BM_RefDereference(benchmark::State& state) {
  Engine eng;
  Ref<Ticker> ref(GameObject::Create("r")->AddComponent<Ticker>());
  for (auto _ : state) {
    benchmark::DoNotOptimize(ref->ticks);
    // Makes the compiler assume memory has changed, so ticks is read through the handle on every
    // pass and not kept in a register.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RefDereference);

static void BM_CoroutineResume(benchmark::State& state) {
  Engine eng;
  constexpr int kCount = 1000;
  std::vector<Sleeper*> sleepers;
  for (int i = 0; i < kCount; ++i) {
    auto* s = GameObject::Create("s")->AddComponent<Sleeper>();
    s->StartCoroutine(s->Loop());
    sleepers.push_back(s);
  }
  // After this frame the coroutines have begun and wait at their co_await, so the timed frames
  // measure resumes and not starts.
  eng.RunFrame(1.0f / 60);
  for (auto _ : state) eng.RunFrame(1.0f / 60);
  state.counters["ns_per_resume"] =
      benchmark::Counter(kCount * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CoroutineResume);

static void BM_Load1000ObjectScene(benchmark::State& state) {
  Log::SetEcho(false);
  auto dir = std::filesystem::temp_directory_path() / "bench_scene";
  std::filesystem::create_directories(dir);
  {
    // The inner block closes the stream, which flushes the file, before LoadScene reads it.
    std::ofstream out(dir / "big.scene.json");
    out << "{\"objects\": [\n";
    for (int i = 0; i < 1000; ++i) {
      // The comma goes before every object but the first, since JSON allows none after the last.
      // The turn wraps at 360: object 725 gets 5 degrees.
      out << (i ? ",\n" : "") << "{\"name\": \"O" << i << "\", \"tag\": \"Untagged\", \"position\": [" << i
          << ", 0, 1], \"rotation\": [0, " << i % 360 << ", 0], \"components\": [{\"type\": \"Ticker\", \"ticks\": "
          << i << "}]}";
    }
    out << "\n]}\n";
  }
  Engine eng;
  eng.scenes().AddFolder(dir.string());
  for (auto _ : state) eng.LoadScene("big");
  // The loop above loads from this folder, so it can go only once the timing is over.
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Load1000ObjectScene)->Unit(benchmark::kMillisecond);

TILTWAY_BENCHMARK_MAIN()
