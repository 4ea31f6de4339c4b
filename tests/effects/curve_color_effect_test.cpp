/*
 * Runs the curve colour effect on small generated pictures and compares single pixels with values
 * worked out by hand from the curves. Most tests build the effect with Make, change its curves or
 * switches, and read back what it drew; one takes the whole component from a scene file instead.
 * The depth test renders a scene with a near and a far box, since its result depends on distance.
 */
#include "effects/curve_color_effect.h"

#include <filesystem>
#include <fstream>

#include "effects/effect_test_support.h"
#include "engine/core/engine.h"
#include "engine/core/scene_catalog.h"

namespace game::effects_test {
namespace {

using engine::AnimationCurve;
using engine::Color;
using engine::testing_render::Near;

class CurveColorTest : public EffectTest {
 protected:
  CurveColorEffect* Make(engine::GameObject* on) {
    auto* e = on->AddComponent<CurveColorEffect>();
    e->simpleShader = ShaderOf("effects/curve_color");
    e->depthShader = ShaderOf("effects/curve_color_depth");
    e->selectiveShader = ShaderOf("effects/curve_selective");
    return e;
  }
  static AnimationCurve Inverted() { return AnimationCurve{{0, 1, -1, -1}, {1, 0, -1, -1}}; }
};

TEST_F(CurveColorTest, EachChannelFollowsItsCurveAtAll256Steps) {
  CurveColorEffect* e = Make(Holder());
  e->redChannel = Inverted();
  e->UpdateParameters();
  for (int i = 0; i < 256; ++i) {
    // Row 0 of the table holds red and row 1 green, which keeps its default straight curve. At i =
    // 51 they read 0.8 and 0.2. The tolerance is just over one 8-bit step, 1/255.
    ASSERT_NEAR(e->rgbChannelTex->GetPixel(i, 0).r, 1 - i / 255.0f, 0.004f) << i;
    ASSERT_NEAR(e->rgbChannelTex->GetPixel(i, 1).r, i / 255.0f, 0.004f) << i;
  }
  RenderTexture* dst = Target();
  e->OnRenderImage(Source([](int x, int) { return Color(x / 63.0f, x / 63.0f, 0.25f); }), dst);
  auto px = Read(dst);
  EXPECT_TRUE(Near(Px(px, 0, 5), Color32(255, 0, 64), 3));    // red turned over, green and blue kept
  EXPECT_TRUE(Near(Px(px, 63, 5), Color32(0, 255, 64), 3));
}

TEST_F(CurveColorTest, CurvesSetInASceneFileRemapThePicture) {
  // The process id keeps test processes running at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("curve_scene_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "grade.scene.json") << R"({"objects": [{"name": "Grade", "components": [{
    "type": "CurveColorEffect",
    "redChannel": [[0, 1, -1, -1], [1, 0, -1, -1]],
    "greenChannel": [[0, 0.5], [1, 0.5]],
    "blueChannel": [[0, 0], [0.5, 0], [0.5, 1], [1, 1]],
    "simpleShader": {"asset": "shader/effects/curve_color"},
    "depthShader": {"asset": "shader/effects/curve_color_depth"},
    "selectiveShader": {"asset": "shader/effects/curve_selective"}}]}]})";
  eng_->scenes().AddFolder(dir.string());
  eng_->LoadScene("grade");
  std::filesystem::remove_all(dir);
  auto* e = engine::GameObject::Find("Grade")->GetComponent<CurveColorEffect>();
  RenderTexture* dst = Target();
  e->OnRenderImage(Source([](int x, int) { return Color(x / 63.0f, x / 63.0f, x / 63.0f); }), dst);
  auto px = Read(dst);
  // Red turned over, green held at half, blue stepped up at the middle.
  EXPECT_TRUE(Near(Px(px, 0, 5), Color32(255, 128, 0), 3));
  // 20/63 is 81 of 255, so red becomes 255 - 81 = 174, and blue is 0 below the middle. Column 44
  // gives 178, hence red 77, and lies past the two keys at 0.5, so blue is full.
  EXPECT_TRUE(Near(Px(px, 20, 5), Color32(174, 128, 0), 3));
  EXPECT_TRUE(Near(Px(px, 44, 5), Color32(77, 128, 255), 3));
  EXPECT_TRUE(Near(Px(px, 63, 5), Color32(0, 128, 255), 3));
}

TEST_F(CurveColorTest, SelectiveSwapsOnlyTheKeyColour) {
  CurveColorEffect* e = Make(Holder());
  e->selective = true;
  e->selectiveFrom = Color(1, 0, 0);
  e->selectiveTo = Color(0, 0, 1);
  RenderTexture* dst = Target();
  e->OnRenderImage(Source([](int x, int) { return x < 32 ? Color(1, 0, 0) : Color(0, 1, 0); }), dst);
  auto px = Read(dst);
  EXPECT_TRUE(Near(Px(px, 10, 10), Color32(0, 0, 255), 3));
  // Green is not the key colour and has to come through unchanged.
  EXPECT_TRUE(Near(Px(px, 50, 10), Color32(0, 255, 0), 3));
  EXPECT_EQ(TemporariesInUse(), 0u);
}

TEST_F(CurveColorTest, DepthCurvesTakeOverWithDistance) {
  CurveColorEffect* e = Make(DepthScene(Color(0.8f, 0.8f, 0.8f), Color::black()));
  e->useDepth = true;
  e->curveMode = 1;
  // The curve stays at 0 up to depth 0.02, eases to 1 by 0.03 and remains there, so the near box
  // gets none of the depth curves and the far box gets them in full.
  e->zCurve = AnimationCurve{{0, 0, 0, 0}, {0.02f, 0, 0, 0}, {0.03f, 1, 0, 0}, {1, 1, 0, 0}};  // far from 30 units on
  e->depthRedChannel = e->depthGreenChannel = e->depthBlueChannel = Inverted();
  auto px = Frame();
  EXPECT_TRUE(Near(At(px, 16, 32), Color32(204, 204, 204), 4));  // near box: colour curves only
  // The far box starts with the same 0.8 grey, and the inverted curves make it 0.2, which is 51 of
  // 255.
  EXPECT_TRUE(Near(At(px, 48, 32), Color32(51, 51, 51), 6));     // far box: the far curves
}

}  // namespace
}  // namespace game::effects_test
