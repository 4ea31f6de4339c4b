#include "effects/height_fog_effect.h"

#include "effects/effect_test_support.h"

namespace game::effects_test {
namespace {

using engine::Color;

class HeightFogTest : public EffectTest {
 protected:
  HeightFogEffect* Make(engine::GameObject* camera) {
    auto* e = camera->AddComponent<HeightFogEffect>();
    e->fogShader = ShaderOf("effects/height_fog");
    e->fogStart = 1;
    e->fogDensity = 8;
    e->heightFalloff = 1000;  // barely thinning upward, so distance decides
    e->fogTint = Color(0.5f, 0.5f, 0.5f, 1);
    return e;
  }
  static int Greyness(const Color32& c) { return 255 - (std::abs(c.r - 128) + std::abs(c.g - 128) + std::abs(c.b - 128)) / 3; }
};

TEST_F(HeightFogTest, FarPixelsTakeTheFogColourMoreThanNearOnes) {
  HeightFogEffect* e = Make(DepthScene(Color(1, 0, 0), Color(0, 0, 1)));
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    e->fogMode = mode;
    auto px = Frame();
    const Color32 nearPx = At(px, 16, 32), farPx = At(px, 48, 32);
    EXPECT_GT(nearPx.r, 200);                             // 4 units away: still red
    EXPECT_GT(Greyness(farPx), Greyness(nearPx) + 60);   // 40 away: mostly grey
    EXPECT_LT(farPx.r, 190);
  }
}

TEST_F(HeightFogTest, TheFogThinsAboveItsBaseHeight) {
  HeightFogEffect* e = Make(DepthScene(Color(1, 0, 0), Color(0, 0, 1)));
  e->fogMode = 2;  // height only
  e->fogDensity = 6;
  e->fogBaseHeight = -20;
  e->heightFalloff = 4;
  auto px = Frame();
  // On the far box, low rows are nearer the base than high ones and so foggier.
  EXPECT_GT(Greyness(At(px, 48, 4)), Greyness(At(px, 48, 60)) + 30);
}

TEST_F(HeightFogTest, TheCornerQuadCarriesEachCornersFrustumRowInZ) {
  // A shader showing the interpolated ray as colour: each corner of the target shows its row.
  auto shader = engine::Shader::Parse(
      "#pass\n#include frustum_ray_quad\n#fragment\nin vec3 vRay;\nout vec4 fragColor;\n"
      "void main() { fragColor = vec4(vRay, 1.0); }\n",
      "rays.glsl");
  engine::Material m(shader);
  engine::Matrix4x4 rows = engine::Matrix4x4::identity();
  rows.SetRow(0, {1, 0, 0, 0});  // top-left
  rows.SetRow(1, {0, 1, 0, 0});  // top-right
  rows.SetRow(2, {0, 0, 1, 0});  // bottom-right
  rows.SetRow(3, {1, 1, 0, 0});  // bottom-left
  m.SetMatrix("_FrustumCornersWS", rows);
  RenderTexture* dst = Target();
  HeightFogEffect::DrawCornerQuad(Source([](int, int) { return Color::black(); }), dst, &m, 0);
  auto px = Read(dst);
  using engine::testing_render::Near;
  EXPECT_TRUE(Near(Px(px, 0, kH - 1), Color32(255, 0, 0), 12));
  EXPECT_TRUE(Near(Px(px, kW - 1, kH - 1), Color32(0, 255, 0), 12));
  EXPECT_TRUE(Near(Px(px, kW - 1, 0), Color32(0, 0, 255), 12));
  EXPECT_TRUE(Near(Px(px, 0, 0), Color32(255, 255, 0), 12));
}

}  // namespace
}  // namespace game::effects_test
