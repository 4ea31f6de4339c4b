// The animation step: 100 figures of seven animated parts each (the animation scene's figure),
// playing the shipped idle, walk, run and jump clips.
#include <benchmark/benchmark.h>

#include "engine/anim/animation.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/io/assets.h"
#include "bench_main.h"

using namespace engine;

namespace {
constexpr int kFigures = 100;
constexpr float kDt = 1.0f / 60;

Transform* Part(const char* name, Transform* parent, Vector3 at) {
  Transform* t = GameObject::Create(name)->transform();
  t->SetParent(parent, false);
  t->setLocalPosition(at);
  return t;
}

Animation* Figure(int i) {
  GameObject* root = GameObject::Create("Figure");
  root->transform()->setPosition(
      {static_cast<float>(i % 10) * 2, 0, static_cast<float>(i / 10) * 2});
  Transform* hips = Part("Hips", root->transform(), {0, 0.95f, 0});
  Transform* torso = Part("Torso", hips, {0, 0.1f, 0});
  Part("Head", torso, {0, 0.75f, 0});
  Part("ArmL", torso, {-0.33f, 0.5f, 0});
  Part("ArmR", torso, {0.33f, 0.5f, 0});
  Part("LegL", hips, {-0.13f, 0, 0});
  Part("LegR", hips, {0.13f, 0, 0});
  auto* a = root->AddComponent<Animation>();
  a->playAutomatically = false;
  for (const char* clip : {"idle", "walk", "run", "jump"})
    a->AddClip(Assets::Get<AnimationClip>(clip), clip);
  return a;
}

struct Crowd {
  Crowd() {
    Log::SetEcho(false);
    Assets::AddFolder(TILTWAY_SOURCE_DIR "/assets");
    for (int i = 0; i < kFigures; ++i) figures.push_back(Figure(i));
  }
  ~Crowd() { Assets::Clear(); }
  Engine eng;
  std::vector<Animation*> figures;
};
}  // namespace

// Every figure walks or runs: one state each, seven parts written a frame.
static void BM_Animate100Figures(benchmark::State& state) {
  Crowd crowd;
  for (int i = 0; i < kFigures; ++i) crowd.figures[i]->Play(i % 2 ? "walk" : "run");
  crowd.eng.RunFrame(kDt);
  AnimationModule* module = AnimationModule::Get();
  for (auto _ : state) module->Animate();
}
BENCHMARK(BM_Animate100Figures)->Unit(benchmark::kMicrosecond);

// Always in a cross-fade: every 0.3 s each figure fades to its next clip, so two states (three
// at a change) blend on every part.
static void BM_Animate100FiguresCrossFading(benchmark::State& state) {
  Crowd crowd;
  const char* cycle[] = {"idle", "walk", "run", "jump"};
  for (auto* f : crowd.figures) f->Play("idle");
  crowd.eng.RunFrame(kDt);
  AnimationModule* module = AnimationModule::Get();
  long frame = 0;
  for (auto _ : state) {
    if (frame % 18 == 0)
      for (int i = 0; i < kFigures; ++i)
        crowd.figures[i]->CrossFade(cycle[(frame / 18 + i) % 4], 0.3f);
    module->Animate();
    ++frame;
  }
}
BENCHMARK(BM_Animate100FiguresCrossFading)->Unit(benchmark::kMicrosecond);

// The whole headless frame of the crowd, for scale.
static void BM_Frame100FiguresAnimated(benchmark::State& state) {
  Crowd crowd;
  for (int i = 0; i < kFigures; ++i) crowd.figures[i]->Play(i % 2 ? "walk" : "run");
  for (auto _ : state) crowd.eng.RunFrame(kDt);
}
BENCHMARK(BM_Frame100FiguresAnimated)->Unit(benchmark::kMicrosecond);

TILTWAY_BENCHMARK_MAIN()
