/*
 * Renders small scenes through the fog effect and reads single pixels back to judge how foggy they
 * are. The first two tests set a red box near the camera and a blue one far away, then compare how
 * close their pixels have come to the grey tint, first by distance and then by height. The last
 * test skips the effect's own shader and draws its corner quad with two small shaders, which show
 * as colours the row number and the ray that reach the picture's corners.
 */
#include "effects/height_fog_effect.h"

#include "effects/effect_test_support.h"

namespace game::effects_test {
namespace {

using engine::Color;

class HeightFogTest : public EffectTest {
 protected:
  // The grey tint matters to the tests: Greyness measures how close a pixel has come to it. Tests
  // override single settings after this call and before Frame.
  HeightFogEffect* Make(engine::GameObject* camera) {
    auto* e = camera->AddComponent<HeightFogEffect>();
    e->fogShader = ShaderOf("effects/height_fog");
    e->fogStart = 1;
    e->fogDensity = 8;
    e->heightFalloff = 1000;  // barely thinning upward, so distance decides
    e->fogTint = Color(0.5f, 0.5f, 0.5f, 1);
    return e;
  }
  // 255 means exactly mid grey, less the mean channel distance from 128. Pure red gives 255 - (127
  // + 128 + 128) / 3 = 128, and pure blue gives the same, so unfogged boxes score alike.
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
  // Far smaller than the 1000 set by Make, so the thinning shows within the height of one box.
  e->heightFalloff = 4;
  auto px = Frame();
  // On the far box, low rows are nearer the base than high ones and so foggier.
  EXPECT_GT(Greyness(At(px, 48, 4)), Greyness(At(px, 48, 60)) + 30);
}

TEST_F(HeightFogTest, EachCornerCarriesItsFrustumRowAndGetsItsRay) {
  using engine::testing_render::Near;
  // The row each vertex carries in z, shown as grey (row / 3); then the ray rebuilt per pixel,
  // shown as colour, with a distinct ray per row.
  auto rowShader = engine::Shader::Parse(
      "#pass\n#ztest always\n#zwrite off\n#cull off\n#vertex\nin vec3 aPosition;\nuniform mat4 uMVP;\nout float vRow;\n"
      "void main() { vRow = aPosition.z; gl_Position = uMVP * vec4(aPosition.xy, 0.0, 1.0); }\n"
      "#fragment\nin float vRow;\nout vec4 fragColor;\nvoid main() { fragColor = vec4(vec3(vRow / 3.0), 1.0); }\n",
      "rows.glsl");
  auto rayShader = engine::Shader::Parse(
      "#common\n#include frustum_ray\n#pass\n#include corner_quad\n#fragment\nin vec2 vUV;\nout vec4 fragColor;\n"
      "void main() { fragColor = vec4(FrustumRay(vUV), 1.0); }\n",
      "rays.glsl");
  engine::Material rowMaterial(rowShader), rayMaterial(rayShader);
  engine::Matrix4x4 rows = engine::Matrix4x4::identity();
  rows.SetRow(0, {1, 0, 0, 0});  // top-left
  rows.SetRow(1, {0, 1, 0, 0});  // top-right
  rows.SetRow(2, {0, 0, 1, 0});  // bottom-right
  rows.SetRow(3, {1, 1, 0, 0});  // bottom-left
  rayMaterial.SetMatrix("_FrustumCornersWS", rows);
  RenderTexture* rowTarget = Target();
  RenderTexture* rayTarget = Target();
  RenderTexture* source = Source([](int, int) { return Color::black(); });
  HeightFogEffect::DrawCornerQuad(source, rowTarget, &rowMaterial, 0);
  HeightFogEffect::DrawCornerQuad(source, rayTarget, &rayMaterial, 0);
  const auto rowPx = Read(rowTarget), rayPx = Read(rayTarget);
  struct Corner {
    int x, y;
    int row;
    Color32 ray;
  };
  // Rows run clockwise from the top left, and y counts from the bottom, so row 0 is at kH - 1.
  for (const Corner& c : {Corner{0, kH - 1, 0, {255, 0, 0}}, Corner{kW - 1, kH - 1, 1, {0, 255, 0}},
                          Corner{kW - 1, 0, 2, {0, 0, 255}}, Corner{0, 0, 3, {255, 255, 0}}}) {
    SCOPED_TRACE(c.row);
    // The shader writes row / 3, which is 85 steps of 255 per row: row 2 gives 170.
    const uint8_t grey = static_cast<uint8_t>(c.row * 85);
    // A corner pixel's centre lies half a pixel inside the quad, so its value is slightly blended
    // with the other corners.
    EXPECT_TRUE(Near(Px(rowPx, c.x, c.y), Color32(grey, grey, grey), 12));
    EXPECT_TRUE(Near(Px(rayPx, c.x, c.y), c.ray, 12));
  }
}

}  // namespace
}  // namespace game::effects_test
