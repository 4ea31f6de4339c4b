// Submitting 2,000 mesh renderers that share 10 materials: culling, sorting and the GL calls of
// one camera, offscreen; and the game scene with a helper camera rendered inside the main one.
// Skipped when no GL context can be made.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include <epoxy/gl.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/script_component.h"
#include "engine/core/transform.h"
#include "engine/gui/gui_module.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/math/random.h"
#include "engine/render/render_texture.h"
#include "engine/core/scene_catalog.h"
#include "engine/storage/prefs.h"
#include "flow/main_menu.h"
#include "engine/platform/app.h"
#include "engine/render/camera.h"
#include "engine/render/gl_device.h"
#include "engine/render/material.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/io/assets.h"
#include "bench_main.h"

namespace {

using namespace engine;

std::unique_ptr<App> OffscreenApp(benchmark::State& state, int width, int height) {
  auto app = std::make_unique<App>();
  app->Boot(AppConfig::Offscreen(width, height));
  if (const auto fault = app->OpenDisplay()) {
    state.SkipWithError(fault->message.c_str());
    return nullptr;
  }
  return app;
}

void BM_Submit2000Renderers(benchmark::State& state) {
  auto app = OffscreenApp(state, 320, 240);
  if (!app) return;
  {
    RenderModule& renderer = app->renderer();
    Engine& eng = app->engine();
    GameObject* cam = GameObject::Create("Camera");
    cam->transform()->setPosition(Vector3(0, 0, -60));
    cam->AddComponent<Camera>()->clearFlags = CameraClearFlags::SolidColor;
    std::shared_ptr<Material> materials[10];
    for (int i = 0; i < 10; ++i) {
      materials[i] = std::make_shared<Material>(Assets::Get<Shader>(i % 2 ? "lit" : "unlit_color"));
      materials[i]->setColor(Color(i / 10.0f, 0.5f, 1 - i / 10.0f));
    }
    auto mesh = CreateCubeMesh(Vector3::one() * 0.5f);
    for (int i = 0; i < 2000; ++i) {
      GameObject* go = GameObject::Create("Box");
      go->transform()->setPosition(Vector3((i % 50) - 25.0f, (i / 50 % 40) - 20.0f, static_cast<float>(i % 7)));
      go->AddComponent<MeshFilter>()->mesh = mesh;
      go->AddComponent<MeshRenderer>()->setMaterial(materials[(i * 7) % 10]);
    }
    eng.RunFrame(1.0f / 60.0f);
    if (state.range(0) == 0) {
      // The engine's side: culling, OnWillRenderObject, sorting by shader and material.
      Camera* c = cam->GetComponent<Camera>();
      for (auto _ : state) {
        renderer.PrepareCamera(*c);
        renderer.Collect(*c);
      }
      state.SetLabel("cull and sort");
    } else {
      // Everything, with the GL calls (and, on a software driver, its vertex processing).
      for (auto _ : state) renderer.RenderCameras();
      state.counters["draws"] = renderer.stats().drawCalls;
      state.counters["materialChanges"] = renderer.stats().materialChanges;
      state.SetLabel("cull, sort and GL calls");
    }
  }
}
BENCHMARK(BM_Submit2000Renderers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Renders a helper camera when the renderer it sits on is about to be drawn, as a reflection does.
class HelperRender : public ScriptComponent {
  ENGINE_TYPE(HelperRender, ScriptComponent)
 public:
  Camera* helper = nullptr;
  void OnWillRenderObject() override { helper->Render(); }
};

// The game scene's cameras drawn offscreen at 1024x768, alone (0) or with a helper camera that
// sees the same scene rendered into a 512x512 texture from inside the main camera's render (1).
// CPU is the main thread's: the engine and the driver's front; the software rasteriser's own
// threads are in Time.
void BM_GameSceneWithNestedCamera(benchmark::State& state) {
  auto app = OffscreenApp(state, 1024, 768);
  if (!app) return;
  const std::filesystem::path prefs =
      std::filesystem::temp_directory_path() / ("tiltway-nested-" + std::to_string(::getpid()) + ".json");
  Prefs::Open(prefs.string());
  Random::InitState(1);
  Log::SetEcho(false);
  Input::LoadConfig(TILTWAY_SOURCE_DIR "/assets/input.json");
  game::MainMenu::selectedRunner = "sprinter";
  {
    RenderModule& renderer = app->renderer();
    Engine& eng = app->engine();
    eng.scenes().AddFolder(TILTWAY_SOURCE_DIR "/scenes");
    eng.LoadScene("game");
    for (int i = 0; i < 3; ++i) eng.RunFrame(1.0f / 60.0f);
    Camera* main = Camera::main();
    if (!main) {
      state.SkipWithError("the game scene has no main camera");
      return;
    }
    GameObject* helperObject = GameObject::Create("Helper");
    helperObject->transform()->setPosition(main->transform()->position());
    helperObject->transform()->setRotation(main->transform()->rotation());
    auto* helper = helperObject->AddComponent<Camera>();
    helper->setEnabled(false);
    // Settings as the main camera's, as a reflection camera copies them.
    helper->fieldOfView = main->fieldOfView;
    helper->nearClipPlane = main->nearClipPlane;
    helper->farClipPlane = main->farClipPlane;
    helper->cullingMask = main->cullingMask & ~(1 << 4);  // not the mirror's own layer
    helper->clearFlags = main->clearFlags;
    helper->backgroundColor = main->backgroundColor;
    helper->targetTexture = std::make_shared<RenderTexture>(512, 512, 24);
    // A small quad just in front of the main camera carries the script, on the water layer.
    GameObject* mirror = GameObject::Create("Mirror");
    mirror->layer = 4;
    mirror->transform()->setPosition(main->transform()->TransformPoint(Vector3(0, 0, 2)));
    mirror->transform()->setRotation(main->transform()->rotation());
    mirror->AddComponent<MeshFilter>()->mesh = CreateQuadMesh(Vector2(0.1f, 0.1f));
    auto mat = std::make_shared<Material>(Assets::Get<Shader>("unlit_texture"));
    mat->setMainTexture(helper->targetTexture);
    mirror->AddComponent<MeshRenderer>()->setMaterial(mat);
    auto* script = mirror->AddComponent<HelperRender>();
    script->helper = helper;
    script->setEnabled(state.range(0) != 0);
    renderer.RenderCameras();
    glFinish();
    for (auto _ : state) {
      renderer.RenderCameras();
      glFinish();
    }
    state.counters["visible"] = renderer.stats().visible;
    state.SetLabel(state.range(0) ? "game scene + nested 512x512 helper camera" : "game scene");
  }
  app.reset();
  Prefs::Close();
  std::filesystem::remove(prefs);
}
BENCHMARK(BM_GameSceneWithNestedCamera)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

TILTWAY_BENCHMARK_MAIN()
