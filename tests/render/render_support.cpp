/*
 * Fills a test's scene with cameras and coloured meshes, runs a frame and turns the window's bytes
 * into pixels to compare. The objects go into the scene before Frame is called, since Frame draws
 * what is there at that moment. Frame also turns the rows over, so that At can count y from the
 * bottom.
 */
#include "render/render_support.h"

#include <cstdlib>

#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/io/assets.h"

namespace engine::testing_render {

std::vector<Color32> GlTest::Frame() {
  eng_->RunFrame(1.0f / 60.0f);
  std::vector<uint8_t> rgba = window_->ReadPixels();  // top row first
  std::vector<Color32> px(static_cast<size_t>(kSize * kSize));
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // The window's rows come top first, so y 0 reads row 63, which starts at byte 63 * 64 * 4 =
      // 16128.
      const uint8_t* p = &rgba[static_cast<size_t>(((kSize - 1 - y) * kSize + x) * 4)];
      px[static_cast<size_t>(y * kSize + x)] = Color32(p[0], p[1], p[2], p[3]);
    }
  return px;
}

GameObject* GlTest::AddCamera(const Vector3& position, const Color& background) {
  GameObject* go = GameObject::Create("Camera");
  go->tag = "MainCamera";
  go->transform()->setPosition(position);
  auto* cam = go->AddComponent<Camera>();
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = background;
  return go;
}

std::shared_ptr<Material> ColorMaterial(const char* shader, const Color& color) {
  auto m = std::make_shared<Material>(Assets::Get<Shader>(shader));
  m->setColor(color);
  return m;
}

GameObject* AddMeshObject(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, const Vector3& at, int layer) {
  GameObject* go = GameObject::Create("Mesh");
  go->layer = layer;
  go->transform()->setPosition(at);
  go->AddComponent<MeshFilter>()->mesh = std::move(mesh);
  go->AddComponent<MeshRenderer>()->setMaterial(std::move(material));
  return go;
}

// Each colour channel has to be within the tolerance on its own: at 3, 204 against 201 passes and
// 200 fails. Alpha is not compared, so a wrong alpha has to be checked separately.
testing::AssertionResult Near(const Color32& got, const Color32& want, int tolerance) {
  auto close = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
  if (close(got.r, want.r) && close(got.g, want.g) && close(got.b, want.b)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << "), want ("
                                     << int(want.r) << ", " << int(want.g) << ", " << int(want.b) << ")";
}

}  // namespace engine::testing_render
