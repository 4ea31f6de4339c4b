// The character motor and the walker: one CapsuleMotor step among 500 static boxes and one on a
// moving platform; one ThirdPersonAnimatedController update with its animation evaluated; and
// the animation of 100 walking figures, alone and as whole frames.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/anim/animation.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/render/camera.h"
#include "engine/io/assets.h"
#include "motor/capsule_motor.h"
#include "motor/third_person_animated_controller.h"
#include "bench_main.h"

using namespace engine;
using game::CapsuleMotor;
using game::ThirdPersonAnimatedController;

namespace {
constexpr float kDt = 1.0f / 60;

GameObject* Box(Vector3 at, Vector3 size) {
  GameObject* go = GameObject::Create("Box");
  go->transform()->setPosition(at);
  go->AddComponent<BoxCollider>()->size = size;
  return go;
}

CapsuleMotor* Capsule(Vector3 feet) {
  GameObject* go = GameObject::Create("Character");
  go->transform()->setPosition(feet + Vector3(0, 1, 0));
  go->AddComponent<CharacterController>();
  return go->AddComponent<CapsuleMotor>();
}

// The playground walker's figure: the parts its clips drive, no meshes.
GameObject* Walker(Vector3 at) {
  GameObject* root = GameObject::Create("Walker");
  root->SetActive(false);
  root->transform()->setPosition(at);
  auto part = [](const char* name, Transform* parent, Vector3 pos) {
    Transform* t = GameObject::Create(name)->transform();
    t->SetParent(parent, false);
    t->setLocalPosition(pos);
    return t;
  };
  Transform* pelvis = part("Pelvis", root->transform(), {0, 0.92f, 0});
  Transform* spine = part("Spine", pelvis, {0, 0.08f, 0});
  part("Chest", spine, {0, 0.3f, 0});
  part("Cap", part("Head", spine, {0, 0.7f, 0}), {0, 0.12f, 0});
  part("ArmL", spine, {-0.3f, 0.52f, 0});
  part("ArmR", spine, {0.3f, 0.52f, 0});
  part("LegL", pelvis, {-0.12f, 0, 0});
  part("LegR", pelvis, {0.12f, 0, 0});
  auto* cc = root->AddComponent<CharacterController>();
  cc->center = Vector3(0, 0.95f, 0);
  cc->height = 1.9f;
  cc->radius = 0.4f;
  auto* a = root->AddComponent<Animation>();
  a->playAutomatically = false;
  auto* w = root->AddComponent<ThirdPersonAnimatedController>();
  w->idleClip = Assets::Get<AnimationClip>("walker_idle");
  w->walkClip = Assets::Get<AnimationClip>("walker_walk");
  w->runClip = Assets::Get<AnimationClip>("walker_run");
  w->jumpPoseClip = Assets::Get<AnimationClip>("walker_jump");
  root->SetActive(true);
  return root;
}

struct World {
  World() {
    Log::SetEcho(false);
    Assets::AddFolder(TILTWAY_SOURCE_DIR "/assets");
    Input::LoadConfig(TILTWAY_SOURCE_DIR "/assets/input.json");
    Input::Reset();
    Box({0, -0.5f, 0}, {400, 1, 400});
  }
  ~World() { Assets::Clear(); }
  // Holds the stick forward for every walker from now on.
  void HoldForward() {
    InputEvent e;
    e.kind = InputEvent::Kind::Axis;
    e.name = "Vertical";
    e.value = 1;
    Input::Queue(e);
    Input::BeginFrame(0, kDt);
  }
  Engine eng;
};
}  // namespace

// Walking in a circle through a field of 500 boxes (a 25 × 20 grid, 4 apart): every step sweeps
// the capsule among them.
static void BM_MotorStepAmong500Boxes(benchmark::State& state) {
  World w;
  for (int i = 0; i < 500; ++i)
    Box({static_cast<float>(i % 25) * 4 - 48, 0.5f, static_cast<float>(i / 25) * 4 - 38}, {1, 1, 1});
  CapsuleMotor* motor = Capsule({-46, 0, -36});
  w.eng.RunFrame(kDt);
  float angle = 0;
  long steps = 0;
  for (auto _ : state) {
    angle += 0.01f;
    motor->moveInput = Vector3(std::sin(angle), 0, std::cos(angle));
    motor->StepMotor();
    if (++steps % 2000 == 0) motor->transform()->setPosition({-46, 1, -36});
  }
}
BENCHMARK(BM_MotorStepAmong500Boxes)->Unit(benchmark::kMicrosecond);

// Standing and walking on a platform that moves and turns: the fixed step's platform sampling
// and the step that follows it.
static void BM_MotorStepOnAMovingPlatform(benchmark::State& state) {
  World w;
  GameObject* deck = Box({0, 0.06f, 0}, {40, 0.12f, 40});
  CapsuleMotor* motor = Capsule({0, 0.12f, 0});
  w.eng.RunFrame(kDt);
  for (int i = 0; i < 10; ++i) motor->FixedUpdate();
  float t = 0;
  for (auto _ : state) {
    t += 0.02f;
    deck->transform()->setPosition({std::sin(t) * 4, 0.06f, 0});
    deck->transform()->setEulerAngles({0, t * 30, 0});
    motor->moveInput = Vector3(std::sin(t * 0.3f), 0, std::cos(t * 0.3f)) * 0.3f;
    motor->FixedUpdate();
  }
}
BENCHMARK(BM_MotorStepOnAMovingPlatform)->Unit(benchmark::kMicrosecond);

// One walker's Update (input, gait, move, clip choice) and its animation evaluated for the frame.
static void BM_WalkerUpdateWithItsAnimation(benchmark::State& state) {
  World w;
  GameObject* view = GameObject::Create("View");
  view->tag = "MainCamera";
  view->AddComponent<Camera>();
  GameObject* walker = Walker({0, 0.02f, 0});
  auto* controller = walker->GetComponent<ThirdPersonAnimatedController>();
  auto* animation = walker->GetComponent<Animation>();
  w.HoldForward();
  w.eng.RunFrame(kDt);
  long frames = 0;
  for (auto _ : state) {
    controller->Update();
    animation->Step(kDt);
    if (++frames % 3000 == 0) walker->transform()->setPosition({0, 0.02f, 0});
  }
}
BENCHMARK(BM_WalkerUpdateWithItsAnimation)->Unit(benchmark::kMicrosecond);

// 100 walkers, half walking and half running: the frame's animation step alone.
static void BM_Animate100Walkers(benchmark::State& state) {
  World w;
  std::vector<Animation*> figures;
  for (int i = 0; i < 100; ++i) {
    auto* a = Walker({static_cast<float>(i % 10) * 3, 0.02f, static_cast<float>(i / 10) * 3})->GetComponent<Animation>();
    a->Play(i % 2 ? "walker_walk" : "walker_run");
    figures.push_back(a);
  }
  for (auto* t : Object::FindObjectsOfType<ThirdPersonAnimatedController>()) t->setEnabled(false);
  w.eng.RunFrame(kDt);
  AnimationModule* module = AnimationModule::Get();
  for (auto _ : state) module->Animate();
}
BENCHMARK(BM_Animate100Walkers)->Unit(benchmark::kMicrosecond);

// 100 walkers walking on their own, as whole headless frames: input, moves, clip choice and the
// animation step.
static void BM_Frame100WalkersWalking(benchmark::State& state) {
  World w;
  GameObject* view = GameObject::Create("View");
  view->tag = "MainCamera";
  view->AddComponent<Camera>();
  for (int i = 0; i < 100; ++i) Walker({static_cast<float>(i % 10) * 3, 0.02f, static_cast<float>(i / 10) * 3});
  w.HoldForward();
  long frames = 0;
  for (auto _ : state) {
    w.eng.RunFrame(kDt);
    if (++frames % 1200 == 0) {
      state.PauseTiming();
      int i = 0;
      for (auto* t : Object::FindObjectsOfType<ThirdPersonAnimatedController>()) {
        t->transform()->setPosition({static_cast<float>(i % 10) * 3, 0.02f, static_cast<float>(i / 10) * 3});
        ++i;
      }
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_Frame100WalkersWalking)->Unit(benchmark::kMicrosecond);

TILTWAY_BENCHMARK_MAIN()
