// Submitting 2,000 mesh renderers that share 10 materials: culling, sorting and the GL calls of
// one camera, offscreen. Skipped when no GL context can be made.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/gl_device.h"
#include "engine/render/material.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/scene/assets.h"

namespace {

using namespace engine;

void BM_Submit2000Renderers(benchmark::State& state) {
  WindowConfig wc;
  wc.width = 320;
  wc.height = 240;
  wc.offscreen = true;
  std::string why;
  auto window = Window::Open(wc, why);
  if (!window || !GlDevice::Create()) {
    state.SkipWithError(("no GL context: " + why).c_str());
    return;
  }
  Assets::AddFolder(TILTWAY_SOURCE_DIR "/assets");
  {
    Renderer renderer;
    Engine eng;
    eng.AddModule(&renderer);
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
  Assets::Clear();
  GlDevice::Destroy();
}
BENCHMARK(BM_Submit2000Renderers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
