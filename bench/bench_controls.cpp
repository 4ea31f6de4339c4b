// Costs of the touch controls: a joystick update with many fingers on the screen, and a touch
// walk update with its raycast and capsule move.
#include <benchmark/benchmark.h>

#include "control/line_of_sight_zoom_camera.h"
#include "control/touch_joystick.h"
#include "control/touch_walk_control.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "bench_main.h"

using namespace engine;
using game::TouchJoystick;

namespace {
InputEvent Finger(int id, TouchPhase phase, Vector2 at) {
  InputEvent e;
  e.kind = InputEvent::Kind::Touch;
  e.id = id;
  e.phase = phase;
  e.position = at;
  e.hasPosition = true;
  return e;
}

// Four sticks, ten fingers moving over the screen (four of them holding sticks): the cost of
// one stick's update.
void BM_JoystickUpdateTenFingersFourSticks(benchmark::State& state) {
  Log::SetEcho(false);
  Screen::SetResolution(1024, 768);
  Engine eng;
  Input::Reset();
  std::vector<TouchJoystick*> sticks;
  for (int i = 0; i < 4; ++i) {
    auto* go = GameObject::Create("Stick");
    go->AddComponent<ScreenImage>()->pixelInset = Rect(40.0f + 250 * i, 40, 160, 160);
    sticks.push_back(go->AddComponent<TouchJoystick>());
  }
  for (int f = 0; f < 10; ++f) {
    const Vector2 at = f < 4 ? Vector2(120.0f + 250 * f, 120) : Vector2(100.0f * f, 500);
    Input::Queue(Finger(f, TouchPhase::Began, at));
  }
  Input::BeginFrame(0, 1.0f / 60);
  eng.RunFrame(1.0f / 60);
  for (int f = 0; f < 10; ++f) {
    const Vector2 at = f < 4 ? Vector2(150.0f + 250 * f, 130) : Vector2(100.0f * f, 510);
    Input::Queue(Finger(f, TouchPhase::Moved, at));
  }
  Input::BeginFrame(1.0 / 60, 1.0f / 60);
  // The touches stay as they are: every update reads all ten and follows its own finger.
  for (auto _ : state) {
    for (TouchJoystick* s : sticks) s->Update();
  }
  state.counters["per stick"] = benchmark::Counter(static_cast<double>(state.iterations()) * 4,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  Log::SetEcho(true);
}
BENCHMARK(BM_JoystickUpdateTenFingersFourSticks);

// A touch walk update while walking to a held finger's ground point: state machine, ray from
// the camera, capsule move.
void BM_TouchWalkUpdateWalking(benchmark::State& state) {
  Log::SetEcho(false);
  Screen::SetResolution(1024, 768);
  Engine eng;
  Input::Reset();
  auto* floor = GameObject::Create("Floor");
  floor->AddComponent<BoxCollider>()->size = Vector3(4000, 1, 4000);
  floor->transform()->setPosition(Vector3(0, -0.5f, 0));
  auto* pivot = GameObject::Create("Pivot")->transform();
  auto* camera = GameObject::Create("Camera");
  camera->transform()->SetParent(pivot, false);
  camera->transform()->setLocalPosition(Vector3(0, 12, -12));
  camera->transform()->setLocalRotation(Quaternion::Euler(45, 0, 0));
  camera->AddComponent<Camera>();
  camera->AddComponent<game::LineOfSightZoomCamera>();
  auto* button = GameObject::Create("Jump")->AddComponent<ScreenImage>();
  button->pixelInset = Rect(900, 20, 100, 100);
  auto* character = GameObject::Create("Character");
  character->transform()->setPosition(Vector3(0, 1, 0));
  character->AddComponent<CharacterController>();
  auto* walk = character->AddComponent<game::TouchWalkControl>();
  walk->cameraObject = camera;
  walk->viewPivot = pivot;
  walk->jumpButton = button;
  walk->walkSpeed = 6;
  camera->GetComponent<game::LineOfSightZoomCamera>()->sightOrigin = character->transform();
  Input::Queue(Finger(0, TouchPhase::Began, Vector2(512, 700)));
  double now = 0;
  for (int i = 0; i < 30; ++i) {  // past the hold delay: walking
    Input::BeginFrame(now, 1.0f / 60);
    eng.RunFrame(1.0f / 60);
    now += 1.0 / 60;
  }
  // The finger stays down: every update casts its ray and moves the capsule.
  for (auto _ : state) walk->Update();
  Log::SetEcho(true);
}
BENCHMARK(BM_TouchWalkUpdateWalking);
}  // namespace

TILTWAY_BENCHMARK_MAIN()
