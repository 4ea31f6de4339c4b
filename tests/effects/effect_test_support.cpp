// The offscreen GL fixture of the render tests, built into this program as well.
#include "render/render_support.cpp"  // NOLINT(bugprone-suspicious-include)

#include "effects/effect_test_support.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/texture2d.h"
#include "engine/io/assets.h"

namespace game::effects_test {

using namespace engine;

void EffectTest::TearDown() {
  // The targets are freed before the base fixture takes down its own part, as they were made on
  // top of it.
  owned_.clear();
  GlTest::TearDown();
}

RenderTexture* EffectTest::Source(const std::function<Color(int, int)>& pixel) {
  Texture2D tex(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) tex.SetPixel(x, y, pixel(x, y));
  tex.filterMode = FilterMode::Point;
  tex.Apply();
  RenderTexture* rt = Target();
  Graphics::Blit(&tex, rt);
  return rt;
}

RenderTexture* EffectTest::HdrSource(const Color& value) {
  RenderTexture* rt = Target(RenderTextureFormat::ARGBHalf);
  // Clear acts on the active target, and this one is still active on return.
  RenderTexture::setActive(rt);
  GL::Clear(false, true, value);
  return rt;
}

RenderTexture* EffectTest::Target(RenderTextureFormat f) {
  // owned_ keeps the target until TearDown. Later calls may move the vector's pointers but not the
  // targets, so the returned raw pointer stays valid.
  owned_.push_back(std::make_unique<RenderTexture>(kW, kH, 0, f));
  owned_.back()->Create();
  return owned_.back().get();
}

std::shared_ptr<Shader> EffectTest::ShaderOf(const std::string& name) { return Assets::Get<Shader>(name); }

GameObject* EffectTest::Holder(bool camera) {
  GameObject* go = GameObject::Create("Effect");
  if (camera) go->AddComponent<Camera>();
  return go;
}

GameObject* EffectTest::DepthScene(const Color& color, const Color& background) {
  using testing_render::AddMeshObject;
  using testing_render::ColorMaterial;
  // The far box is ten times as wide and tall and about ten times as far away, so both look much
  // the same size. They meet at x = 0, which puts the depth jump near column 32.
  GameObject* cam = AddCamera({0, 0, 0}, background);
  AddMeshObject(CreateCubeMesh({2.4f, 6, 0.2f}), ColorMaterial("unlit_color", color), {-1.2f, 0, 4});
  AddMeshObject(CreateCubeMesh({24, 60, 1}), ColorMaterial("unlit_color", color), {12, 0, 40});
  return cam;
}

GameObject* EffectTest::StripedDepthScene() {
  using testing_render::AddMeshObject;
  GameObject* cam = AddCamera({0, 0, 0}, Color::black());
  // Stripes across each box's uv: the near box (2.4 wide) spans about 33 pixels, the far one 32.
  auto stripes = [](int count) {
    // Eight black and white pairs make 16 texels over about 33 pixels, so two pixels a stripe.
    // Point filtering keeps their edges hard.
    auto tex = std::make_shared<Texture2D>(count * 2, 1);
    for (int x = 0; x < count * 2; ++x) tex->SetPixel(x, 0, x % 2 ? Color::white() : Color::black());
    tex->filterMode = FilterMode::Point;
    tex->Apply();
    auto m = std::make_shared<Material>(Assets::Get<Shader>("unlit_texture"));
    m->SetTexture("_MainTex", tex);
    return m;
  };
  AddMeshObject(CreateQuadMesh({2.4f, 6}), stripes(8), {-1.2f, 0, 4});
  AddMeshObject(CreateQuadMesh({24, 60}), stripes(8), {12, 0, 40});
  return cam;
}

// Adds up the brightness steps between neighbours: 0, 0, 255, 255 gives 255. It reads x + 1, so x1
// must stay below kW or the sum takes in the next row. The sum grows with the span, so compare
// spans of equal width.
int EffectTest::RowDetail(const std::vector<Color32>& px, int y, int x0, int x1) {
  int sum = 0;
  for (int x = x0; x < x1; ++x) sum += std::abs(Luma(px[static_cast<size_t>(y * kW + x + 1)]) - Luma(px[static_cast<size_t>(y * kW + x)]));
  return sum;
}

}  // namespace game::effects_test
