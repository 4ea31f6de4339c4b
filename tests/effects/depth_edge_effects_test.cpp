// Effects that read the depth texture to find edges and creases.
#include "effects/crease_effect.h"
#include "effects/effect_test_support.h"
#include "effects/normal_edge_effect.h"

namespace game::effects_test {
namespace {

using engine::Color;

using DepthEdgeTest = EffectTest;

// The near box ends at about x = 32 in front of the far one.
TEST_F(DepthEdgeTest, OutlinesFollowTheDepthJumpInBothModes) {
  for (EdgeDetectMode mode : {EdgeDetectMode::RobertsCross, EdgeDetectMode::Sobel}) {
    SCOPED_TRACE(static_cast<int>(mode));
    eng_->DestroyAll();
    auto* e = DepthScene(Color(0.8f, 0.8f, 0.8f), Color(0.8f, 0.8f, 0.8f))->AddComponent<NormalEdgeEffect>();
    e->edgeShader = ShaderOf("effects/normal_edge");
    e->mode = mode;
    auto px = Frame();
    int darkOnEdge = 0;
    for (int x = 29; x <= 35; ++x) darkOnEdge += Luma(At(px, x, 32)) < 40;
    EXPECT_GE(darkOnEdge, 1);
    EXPECT_NEAR(Luma(At(px, 10, 32)), 204, 3);  // flat faces keep their colour
    EXPECT_NEAR(Luma(At(px, 54, 32)), 204, 3);
  }
}

TEST_F(DepthEdgeTest, EdgesOnlyOverTheBackgroundColour) {
  auto* e = DepthScene(Color(1, 0, 0), Color(1, 0, 0))->AddComponent<NormalEdgeEffect>();
  e->edgeShader = ShaderOf("effects/normal_edge");
  e->edgeOnlyAmount = 1;
  e->backgroundColor = Color(0, 1, 0);
  auto px = Frame();
  EXPECT_TRUE(engine::testing_render::Near(At(px, 10, 32), Color32(0, 255, 0), 3));
}

TEST_F(DepthEdgeTest, CreasesBehindAnEdgeDarkenAndOpenFacesDoNot) {
  auto* e = DepthScene(Color(0.8f, 0.8f, 0.8f), Color(0.8f, 0.8f, 0.8f))->AddComponent<CreaseEffect>();
  e->blurShader = ShaderOf("effects/separable_blur");
  e->depthFetchShader = ShaderOf("effects/crease_depth");
  e->creaseApplyShader = ShaderOf("effects/crease_composite");
  e->intensity = 1;
  e->spread = 4;
  auto px = Frame();
  EXPECT_LT(Luma(At(px, 34, 32)), 204 - 20);  // far face just beside the near box
  EXPECT_NEAR(Luma(At(px, 60, 32)), 204, 4);  // far face well away from it
  EXPECT_NEAR(Luma(At(px, 20, 32)), 204, 4);  // the near face itself is in front
  EXPECT_EQ(TemporariesInUse(), 0u);
}

}  // namespace
}  // namespace game::effects_test
