#include "effects/vignette_effect.h"

#include <algorithm>

#include "effects/effect_test_support.h"

namespace game::effects_test {
namespace {

using engine::Color;

class VignetteTest : public EffectTest {
 protected:
  VignetteEffect* Make() {
    auto* e = Holder()->AddComponent<VignetteEffect>();
    e->vignetteShader = ShaderOf("effects/vignette");
    e->separableBlurShader = ShaderOf("effects/separable_blur");
    e->chromAberrationShader = ShaderOf("effects/aberration");
    return e;
  }
};

TEST_F(VignetteTest, DarkensTheCornersMoreThanTheCentre) {
  VignetteEffect* e = Make();
  RenderTexture* dst = Target();
  e->OnRenderImage(Source([](int, int) { return Color(0.8f, 0.8f, 0.8f); }), dst);
  auto px = Read(dst);
  const int centre = Luma(Px(px, 32, 32)), corner = Luma(Px(px, 1, 1)), edge = Luma(Px(px, 1, 32));
  EXPECT_NEAR(centre, 204, 4);  // the middle keeps its brightness
  EXPECT_LT(corner, centre - 40);
  EXPECT_LT(corner, edge);
  EXPECT_LT(edge, centre);
  EXPECT_EQ(TemporariesInUse(), 0u);
}

// Without blur and colour split only the darkening is left: a pixel keeps 1 - 1.6 x intensity x d
// of its brightness, d = |2 uv - 1|^2 / 2, from 0 at the centre to 1 in the corners.
TEST_F(VignetteTest, TheDarkeningFollowsTheSquaredDistanceFromTheCentre) {
  auto expected = [](float intensity, int x, int y) {
    const float rx = ((static_cast<float>(x) + 0.5f) / kW - 0.5f) * 2, ry = ((static_cast<float>(y) + 0.5f) / kH - 0.5f) * 2;
    const float d = (rx * rx + ry * ry) * 0.5f;
    return 204.0f * std::clamp(1 - intensity * d * 1.6f, 0.0f, 1.0f);
  };
  for (float intensity : {0.375f, 0.5f}) {
    SCOPED_TRACE(intensity);
    VignetteEffect* e = Make();
    e->intensity = intensity;
    e->blur = 0;
    e->aberration = 0;
    RenderTexture* dst = Target();
    e->OnRenderImage(Source([](int, int) { return Color(0.8f, 0.8f, 0.8f); }), dst);
    auto px = Read(dst);
    for (auto [x, y] : {std::pair{1, 1}, std::pair{1, 32}, std::pair{32, 32}}) {
      EXPECT_NEAR(Px(px, x, y).g, expected(intensity, x, y), 1.5f) << x << ", " << y;
    }
  }
}

TEST_F(VignetteTest, SplitsColoursAtTheRimButNotInTheMiddle) {
  VignetteEffect* e = Make();
  e->intensity = 0;
  e->blur = 0;
  e->aberration = 8;
  // A white vertical bar near the left rim and one through the middle, on black.
  auto bar = [](int x, int) { return (x >= 4 && x < 8) || (x >= 30 && x < 34) ? Color::white() : Color::black(); };
  RenderTexture* dst = Target();
  e->OnRenderImage(Source(bar), dst);
  auto px = Read(dst);
  // Near the rim red and blue come apart around the bar's edges; in the middle they stay white.
  bool split = false;
  for (int x = 1; x < 12; ++x) split |= std::abs(Px(px, x, 10).r - Px(px, x, 10).b) > 60;
  EXPECT_TRUE(split);
  EXPECT_TRUE(engine::testing_render::Near(Px(px, 31, 32), Color32(255, 255, 255), 6));
}

}  // namespace
}  // namespace game::effects_test
