/*
 * Feeds flat HDR colours through the tone map pass and checks single pixels, log lines and the
 * settings the pass writes back. Make sets up a component with the shader and one mapping, and
 * each test adjusts its fields before rendering or building the curve. Tests that count log lines
 * empty the log first, so the count belongs to their own renders.
 */
#include "effects/tone_map_effect.h"

#include "effects/effect_test_support.h"
#include "engine/core/log.h"

namespace game::effects_test {
namespace {

using engine::Color;

class ToneMapTest : public EffectTest {
 protected:
  ToneMapEffect* Make(ToneMapping mapping) {
    auto* e = Holder()->AddComponent<ToneMapEffect>();
    e->toneMapShader = ShaderOf("effects/tone_map");
    e->mapping = mapping;
    return e;
  }
};

// Values above 1, which a plain copy would clip to the same white, come out below white and
// still in order, in every mapping.
TEST_F(ToneMapTest, EveryMappingCompressesValuesAboveOneIntoRange) {
  for (int m = 0; m <= 6; ++m) {
    SCOPED_TRACE(m);
    ToneMapEffect* e = Make(static_cast<ToneMapping>(m));
    e->luminanceSize = 16;
    auto mapped = [&](float v) {
      RenderTexture* dst = Target();
      e->OnRenderImage(HdrSource(Color(v, v, v, 1)), dst);
      return static_cast<int>(Px(Read(dst), 10, 10).r);
    };
    const int lower = mapped(1.2f), higher = mapped(1.8f);
    // The limit of 252 keeps the brighter value clear of white at 255, and the gap of more than 5
    // levels below is wider than rounding could make.
    EXPECT_LT(higher, 252);
    EXPECT_GT(higher, lower + 5);
    EXPECT_EQ(TemporariesInUse(), 0u);
  }
}

TEST_F(ToneMapTest, AdaptiveChainHalvesDownToOnePixel) {
  struct Case {
    int size, chain;
  };
  // Each link halves the size, rounding down, until it reaches 1: 100 gives 50, 25, 12, 6, 3, 1,
  // so 6 links, while 256 needs 8 and 2 needs 1.
  for (Case c : {Case{256, 8}, Case{100, 6}, Case{2, 1}}) {
    ToneMapEffect* e = Make(ToneMapping::AdaptiveWhite);
    e->luminanceSize = c.size;
    e->OnRenderImage(HdrSource(Color(1, 1, 1, 1)), Target());
    EXPECT_EQ(e->chainLength, c.chain) << c.size;
  }
}

TEST_F(ToneMapTest, LuminanceSizeBelowTwoIsRefusedAndTheImageCopied) {
  ToneMapEffect* e = Make(ToneMapping::Adaptive);
  e->luminanceSize = 1;
  engine::Log::TakeFrameLines();
  RenderTexture* dst = Target();
  e->OnRenderImage(HdrSource(Color(0.5f, 0.25f, 0.75f, 1)), dst);
  EXPECT_TRUE(engine::testing_render::Near(Px(Read(dst), 3, 3), Color32(128, 64, 191), 2));
  auto lines = engine::Log::TakeFrameLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("luminanceSize"), std::string::npos);
}

TEST_F(ToneMapTest, AMappingOutsideTheSevenLogsEachFrameAndStillDraws) {
  ToneMapEffect* e = Make(static_cast<ToneMapping>(9));
  e->luminanceSize = 8;
  engine::Log::TakeFrameLines();
  for (int frame = 0; frame < 2; ++frame) {
    RenderTexture* dst = Target();
    e->OnRenderImage(HdrSource(Color(0.5f, 0.25f, 0.75f, 1)), dst);
    EXPECT_TRUE(engine::testing_render::Near(Px(Read(dst), 3, 3), Color32(128, 64, 191), 2));
    // Taking the lines also empties the log, so a count of 1 in the second round proves a new line
    // rather than the first one seen again.
    EXPECT_EQ(engine::Log::TakeFrameLines().size(), 1u);
  }
}

TEST_F(ToneMapTest, ExposureAndRatesAreKeptAboveZero) {
  ToneMapEffect* e = Make(ToneMapping::Adaptive);
  e->exposure = 0;
  e->keyValue = -1;
  e->adaptRate = 0;
  e->luminanceSize = 8;
  e->OnRenderImage(HdrSource(Color(1, 1, 1, 1)), Target());
  // Zero and a negative number both end at 0.001, and the fields themselves hold the raised value
  // after the render.
  EXPECT_FLOAT_EQ(e->exposure, 0.001f);
  EXPECT_FLOAT_EQ(e->keyValue, 0.001f);
  EXPECT_FLOAT_EQ(e->adaptRate, 0.001f);
}

TEST_F(ToneMapTest, ResponseCurveIsBuiltFromTwoKeysWhenMissing) {
  ToneMapEffect* e = Make(ToneMapping::ResponseCurve);
  e->CheckResources();
  EXPECT_FLOAT_EQ(e->UpdateCurve(), 0.5f);  // the default curve spans 0..2
  ASSERT_TRUE(e->curveTexture);
  // Texel 0 holds the start of the curve and texel 255 its end, so the default ramp runs from 0 to
  // 1.
  EXPECT_NEAR(e->curveTexture->GetPixel(255, 0).r, 1.0f, 0.01f);
  EXPECT_NEAR(e->curveTexture->GetPixel(0, 0).r, 0.0f, 0.01f);
}

}  // namespace
}  // namespace game::effects_test
