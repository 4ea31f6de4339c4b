// Effects that move or blend pixels without depth: barrel distortion, overlay, local contrast.
#include "effects/barrel_distort_effect.h"
#include "effects/effect_test_support.h"
#include "effects/local_contrast_effect.h"
#include "effects/overlay_effect.h"

namespace game::effects_test {
namespace {

using engine::Color;
using engine::testing_render::Near;

using ShapeTest = EffectTest;

TEST_F(ShapeTest, BarrelDistortionDrawsTheRimInTowardTheCentre) {
  auto* e = Holder()->AddComponent<BarrelDistortEffect>();
  e->distortShader = ShaderOf("effects/barrel_distort");
  e->strengthX = e->strengthY = 0.3f;
  // A white frame two pixels wide around black.
  auto frame = [](int x, int y) { return x < 2 || y < 2 || x >= kW - 2 || y >= kH - 2 ? Color::white() : Color::black(); };
  RenderTexture* dst = Target();
  e->OnRenderImage(Source(frame), dst);
  auto px = Read(dst);
  EXPECT_LT(Luma(Px(px, kW - 1, kH / 2)), 30);  // the rim now shows what lay beyond it
  int whiteAt = -1;
  for (int x = kW - 1; x >= kW / 2 && whiteAt < 0; --x)
    if (Luma(Px(px, x, kH / 2)) > 128) whiteAt = x;
  EXPECT_GT(whiteAt, kW / 2);
  EXPECT_LT(whiteAt, kW - 3);  // the frame's right side, moved toward the middle
  EXPECT_LT(Luma(Px(px, kW / 2, kH / 2)), 30);
}

TEST_F(ShapeTest, BarrelDistortionNeverFoldsThePictureOverItselfHoweverFarItPullsIn) {
  auto* e = Holder()->AddComponent<BarrelDistortEffect>();
  e->distortShader = ShaderOf("effects/barrel_distort");
  // Red grows to the right and green upward, so a picture read in order keeps both growing.
  auto ramp = [](int x, int y) {
    return Color(static_cast<float>(x) / (kW - 1), static_cast<float>(y) / (kH - 1), 0, 1);
  };
  RenderTexture* src = Source(ramp);
  for (float strength : {-0.05f, -0.2f, -0.5f, -2.0f}) {
    SCOPED_TRACE(strength);
    e->strengthX = e->strengthY = strength;
    RenderTexture* dst = Target();
    e->OnRenderImage(src, dst);
    auto px = Read(dst);
    for (int i = 1; i < kW; ++i) {
      EXPECT_GE(Px(px, i, kH / 2).r, Px(px, i - 1, kH / 2).r) << "middle row at " << i;
      EXPECT_GE(Px(px, i, i).r, Px(px, i - 1, i - 1).r) << "diagonal at " << i;
      EXPECT_GE(Px(px, i, i).g, Px(px, i - 1, i - 1).g) << "diagonal at " << i;
    }
    EXPECT_GT(Px(px, kW - 1, kH - 1).r, Px(px, kW / 2, kH / 2).r);  // the corner still shows the picture's right
  }
}

TEST_F(ShapeTest, OverlayBlendsItsTextureByPassAndIntensity) {
  auto overlay = std::make_shared<engine::Texture2D>(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) overlay->SetPixel(x, y, Color(0.25f, 0.25f, 0.25f, 1));
  overlay->Apply();
  struct Case {
    int pass;
    float intensity;
    int lumaFrom, lumaTo;  // expected range of the result over a 0.5 grey picture
  };
  const Case cases[] = {
      {0, 1, 50, 80},    // overlay: a dark layer darkens mid grey
      {1, 1, 25, 40},    // multiply
      {2, 1, 150, 170},  // screen lightens
      {3, 1, 185, 200},  // add
      {3, 0, 125, 131},  // no intensity: unchanged
      {4, 1, 60, 68},    // alpha over: the layer itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pass);
    auto* e = Holder()->AddComponent<OverlayEffect>();
    e->overlayShader = ShaderOf("effects/overlay");
    e->overlayTexture = overlay;
    e->blendPass = c.pass;
    e->intensity = c.intensity;
    RenderTexture* dst = Target();
    e->OnRenderImage(Source([](int, int) { return Color(0.5f, 0.5f, 0.5f); }), dst);
    const int l = Luma(Px(Read(dst), 20, 20));
    EXPECT_GE(l, c.lumaFrom);
    EXPECT_LE(l, c.lumaTo);
  }
}

TEST_F(ShapeTest, LocalContrastSteepensAnEdgeAndLeavesFlatAreas) {
  auto* e = Holder()->AddComponent<LocalContrastEffect>();
  e->blurShader = ShaderOf("effects/separable_blur");
  e->compositeShader = ShaderOf("effects/contrast_composite");
  e->intensity = 1.5f;
  RenderTexture* dst = Target();
  e->OnRenderImage(Source([](int x, int) { return x < 32 ? Color(0.4f, 0.4f, 0.4f) : Color(0.6f, 0.6f, 0.6f); }), dst);
  auto px = Read(dst);
  EXPECT_LT(Luma(Px(px, 30, 32)), 102 - 5);  // the dark side darker near the edge
  EXPECT_GT(Luma(Px(px, 33, 32)), 153 + 5);  // the light side lighter
  EXPECT_NEAR(Luma(Px(px, 2, 32)), 102, 3);
  EXPECT_NEAR(Luma(Px(px, 61, 32)), 153, 3);
  EXPECT_EQ(TemporariesInUse(), 0u);
}

}  // namespace
}  // namespace game::effects_test
