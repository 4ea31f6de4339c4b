// The two depth-of-field effects: what is in focus stays sharp, the rest blurs.
#include "effects/effect_test_support.h"
#include "effects/lens_depth_of_field_effect.h"
#include "effects/scatter_depth_of_field_effect.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/graphics.h"
#include "engine/render/mesh_primitives.h"

namespace game::effects_test {
namespace {

using engine::Color;

// Scatter() and Lens() each build a whole striped scene with its own camera, so a test that calls
// one again has to clear the engine first. Over 22 pixels of two-pixel stripes RowDetail meets
// about 11 black-white edges, 11 * 255 = 2805 when sharp, so the bound of 1500 is a little over
// half of that.
class DepthOfFieldTest : public EffectTest {
 protected:
  ScatterDepthOfFieldEffect* Scatter() {
    auto* e = StripedDepthScene()->AddComponent<ScatterDepthOfFieldEffect>();
    e->dofShader = ShaderOf("effects/scatter_dof");
    e->maxBlur = 4;
    return e;
  }
  LensDepthOfFieldEffect* Lens() {
    auto* e = StripedDepthScene()->AddComponent<LensDepthOfFieldEffect>();
    e->dofShader = ShaderOf("effects/lens_dof");
    e->bokehShader = ShaderOf("effects/bokeh_sprites");
    e->resolution = 2;
    e->maxBlurSpread = 6;
    return e;
  }
};

// The near box covers x < 32 at 4 units, the far one x > 32 at 40.
TEST_F(DepthOfFieldTest, ScatterKeepsTheFocusSharpInEveryQualityAndSize) {
  struct Case {
    int quality, resolutionMode, pass;
    bool nearBlur;
  };
  // In order: quality, resolutionMode, the expected finalPass, nearBlur. The passes follow no
  // simple formula: quality 0 goes from 10 to 13 as resolutionMode goes from 0 to 1, quality 2
  // from 14 to 15.
  const Case cases[] = {{0, 0, 10, false}, {0, 1, 13, false}, {1, 0, 11, false}, {1, 1, 12, true},
                        {2, 0, 14, false}, {2, 1, 15, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pass);
    eng_->DestroyAll();
    ScatterDepthOfFieldEffect* e = Scatter();
    e->blurQuality = c.quality;
    e->resolutionMode = c.resolutionMode;
    e->nearBlur = c.nearBlur;
    e->focusDistance = 4;
    auto px = Frame();
    EXPECT_EQ(e->finalPass, c.pass);
    // Both spans are 22 pixels wide and stay clear of the seam at x = 32, so their sums compare
    // directly.
    const int nearDetail = RowDetail(px, 32, 4, 26), farDetail = RowDetail(px, 32, 38, 60);
    EXPECT_GT(nearDetail, 1500);
    EXPECT_LT(farDetail, nearDetail / 2);
    EXPECT_EQ(TemporariesInUse(), 0u);
  }
}

TEST_F(DepthOfFieldTest, ScatterFocusesOnItsTargetAndClampsItsSettings) {
  ScatterDepthOfFieldEffect* e = Scatter();
  engine::GameObject* target = engine::GameObject::Create("Target");
  target->transform()->setPosition({12, 0, 40});
  e->focusTarget = target->transform();
  // Both settings start out of range, and the frame writes the clamped values back: -3 rises to 0
  // and 2 drops to 0.3. With the aperture at 0 the near box stays sharp too, although the focus
  // lies 36 units behind it.
  e->apertureSize = -3;
  e->focusRange = 2;
  auto px = Frame();
  EXPECT_FLOAT_EQ(e->apertureSize, 0);  // no aperture: nothing blurs
  EXPECT_FLOAT_EQ(e->focusRange, 0.3f);
  EXPECT_NEAR(e->focalPoint01, 0.04f, 0.002f);
  EXPECT_GT(RowDetail(px, 32, 4, 26), 1500);
  EXPECT_GT(RowDetail(px, 32, 38, 60), 1500);
}

TEST_F(DepthOfFieldTest, ABadBlurQualityWarnsEveryFrameAndUsesTheFirstPass) {
  ScatterDepthOfFieldEffect* e = Scatter();
  e->blurQuality = 5;
  // With resolutionMode 1 a quality of 0 ends in pass 13, so getting 10 shows that the fallback
  // ignores the resolution as well.
  e->resolutionMode = 1;
  e->focusDistance = 4;
  for (int frame = 0; frame < 2; ++frame) {
    // Drops the lines logged before this frame, so that the count below covers one frame only.
    engine::Log::TakeFrameLines();
    auto px = Frame();
    EXPECT_EQ(e->finalPass, 10);
    int warnings = 0;
    for (const auto& l : engine::Log::TakeFrameLines()) warnings += l.find("blurQuality") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_GT(RowDetail(px, 32, 4, 26), 1500);  // still draws, the focus sharp
    EXPECT_LT(RowDetail(px, 32, 38, 60), 750);
  }
}

TEST_F(DepthOfFieldTest, LensBlursAwayFromTheFocalDistance) {
  LensDepthOfFieldEffect* e = Lens();
  for (float focus : {4.0f, 40.0f}) {
    SCOPED_TRACE(focus);
    e->focalDistance = focus;
    auto px = Frame();
    const int nearDetail = RowDetail(px, 32, 4, 26), farDetail = RowDetail(px, 32, 38, 60);
    // The focus moves on the same component, so the halves swap roles: at 4 the near one must be
    // sharp, at 40 the far one.
    const int focused = focus < 10 ? nearDetail : farDetail, other = focus < 10 ? farDetail : nearDetail;
    EXPECT_GT(focused, 1500);
    EXPECT_LT(other, focused / 2);
    EXPECT_EQ(TemporariesInUse(), 0u);
  }
}

// A device whose points are too small for any disc: the bokeh falls back to the quad meshes.
class LensWithTinyPoints : public LensDepthOfFieldEffect {
  ENGINE_TYPE(LensWithTinyPoints, LensDepthOfFieldEffect)
 public:
  bool CheckResources() override {
    // The base call goes first, so that the limit set below is the one that lasts; its result is
    // passed on unchanged.
    const bool ok = LensDepthOfFieldEffect::CheckResources();
    bokehPointLimit = 1;
    return ok;
  }
};

TEST_F(DepthOfFieldTest, LensBokehGrowsBrightBlurredSpotsIntoDiscsAsPointsOrQuads) {
  // A small bright light far behind the focus, on a dark far wall.
  enum Draw { kNoBokeh, kPoints, kQuads };
  // Each run rebuilds the scene. The light's back is at 40.1 and the wall's front at 40.5, so the
  // wall does not hide it. At that depth 24 units span about 33 pixels, so the 3-unit light covers
  // about 4, and the pixel at x = 38 lies outside it unless a disc reaches there.
  auto run = [&](Draw draw, int step = 1) {
    eng_->DestroyAll();
    engine::GameObject* cam = AddCamera({0, 0, 0}, Color::black());
    engine::testing_render::AddMeshObject(engine::CreateCubeMesh({40, 40, 1}),
                                          engine::testing_render::ColorMaterial("unlit_color", Color(0.05f, 0.05f, 0.05f)), {0, 0, 41});
    engine::testing_render::AddMeshObject(engine::CreateCubeMesh({3, 3, 0.2f}),
                                          engine::testing_render::ColorMaterial("unlit_color", Color::white()), {0, 0, 40});
    LensDepthOfFieldEffect* e = draw == kQuads ? cam->AddComponent<LensWithTinyPoints>() : cam->AddComponent<LensDepthOfFieldEffect>();
    e->dofShader = ShaderOf("effects/lens_dof");
    e->bokehShader = ShaderOf("effects/bokeh_sprites");
    e->resolution = 2;
    e->focalDistance = 3;
    e->bokeh = draw != kNoBokeh;
    e->bokehIntensity = 4;
    e->bokehScale = 6;
    e->bokehThresholdLuminance = 0.3f;
    e->bokehDownsample = step;
    auto px = Frame();
    if (draw != kNoBokeh) {
      // With resolution 2 the 64-pixel side counts as 32, and the integer division drops a partial
      // block: step 1 gives 1024 sprites, step 2 gives 256 and step 3 gives 10 * 10 = 100.
      EXPECT_EQ(e->spritesDrawn, (32 / step) * (32 / step));
      EXPECT_EQ(e->bokehAsPoints, draw == kPoints);
    }
    return px;
  };
  const auto plain = run(kNoBokeh), points = run(kPoints), quads = run(kQuads);
  EXPECT_GT(Luma(At(points, 32 + 6, 32)), Luma(At(plain, 32 + 6, 32)) + 20);  // the disc reaches past the spot
  EXPECT_NEAR(Luma(At(points, 4, 4)), Luma(At(plain, 4, 4)), 3);              // the dark wall stays dark
  // Both ways of drawing the sprites give the same discs.
  int apart = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) apart += !engine::testing_render::Near(At(points, x, y), At(quads, x, y), 2);
  EXPECT_EQ(apart, 0);
  // One sprite per block of texels still makes the disc.
  for (int step : {2, 3}) {
    SCOPED_TRACE(step);
    const auto coarse = run(kPoints, step);
    EXPECT_GT(Luma(At(coarse, 32 + 6, 32)), Luma(At(plain, 32 + 6, 32)) + 20);
    EXPECT_NEAR(Luma(At(coarse, 4, 4)), Luma(At(plain, 4, 4)), 3);
  }
}

TEST_F(DepthOfFieldTest, EachBlocksSpriteTakesItsSpotWhereverInTheBlockItLies) {
  // Pass 0 of the sprite shader runs alone here, without the effect, so its output can be read
  // texel by texel.
  engine::Material spots(ShaderOf("effects/bokeh_sprites"));
  spots.SetVector("_BokehParams", {1, 1, 0.2f, 0.3f});
  spots.SetVector("_SpotBlock", {3, 0, 0, 0});
  for (int at = 0; at < 9; ++at) {
    SCOPED_TRACE(at);
    const int sx = 30 + at % 3, sy = 30 + at / 3;  // each place of the block of texels 30..32
    RenderTexture* picture = Source([&](int x, int y) { return x == sx && y == sy ? Color(1, 1, 1, 1) : Color(0, 0, 0, 1); });
    // 64 / 3 is 21, and texel 10 stands for source texels 30 to 32 on each axis, the block the
    // spot moves through.
    RenderTexture found(kW / 3, kH / 3, 0);  // a texel a block
    engine::Graphics::Blit(picture, &found, &spots, 0);
    const auto px = Read(&found);
    // Rows here are 21 texels long, so Px(), which steps by kW, would read the wrong place.
    auto texel = [&](int x, int y) { return px[static_cast<size_t>(y * (kW / 3) + x)]; };
    EXPECT_GT(texel(10, 10).a, 200);  // the block's texel holds a disc
    EXPECT_GT(texel(10, 10).r, 100);
    EXPECT_EQ(texel(9, 10).a, 0);     // and its neighbours none
    EXPECT_EQ(texel(10, 11).a, 0);
  }
}

}  // namespace
}  // namespace game::effects_test
