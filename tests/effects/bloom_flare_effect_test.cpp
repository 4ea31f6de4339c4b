#include "effects/bloom_flare_effect.h"

#include "effects/effect_test_support.h"

namespace game::effects_test {
namespace {

using engine::Color;

// A device whose targets cannot hold half floats.
class BloomWithoutHalfFloat : public BloomFlareEffect {
  ENGINE_TYPE(BloomWithoutHalfFloat, BloomFlareEffect)
 public:
  bool CheckSupport(bool needDepth) override {
    const bool ok = BloomFlareEffect::CheckSupport(needDepth);
    supportsHdrTargets = false;
    return ok;
  }
};

class BloomTest : public EffectTest {
 protected:
  template <typename T = BloomFlareEffect>
  T* Make() {
    auto* e = Holder()->AddComponent<T>();
    e->screenBlendShader = ShaderOf("effects/bloom_blend");
    e->brightPassShader = ShaderOf("effects/bright_pass");
    e->blurShader = ShaderOf("effects/separable_blur");
    e->anamorphicFlareShader = ShaderOf("effects/anamorphic_flare");
    e->ghostFlareShader = ShaderOf("effects/ghost_flare");
    e->vignetteShader = ShaderOf("effects/flare_vignette");
    e->addShader = ShaderOf("effects/additive");
    return e;
  }
  // A white 6x6 square at the centre of a dark grey picture.
  RenderTexture* BrightSpot() {
    return Source([](int x, int y) {
      return x >= 29 && x < 35 && y >= 29 && y < 35 ? Color::white() : Color(0.2f, 0.2f, 0.2f);
    });
  }
  std::vector<Color32> Run(BloomFlareEffect* e, RenderTexture* src) {
    RenderTexture* dst = Target();
    e->OnRenderImage(src, dst);
    return Read(dst);
  }
};

TEST_F(BloomTest, BrightPartsGlowOntoTheirNeighboursOnly) {
  for (int iterations : {0, 2}) {  // no iterations still blurs once
    SCOPED_TRACE(iterations);
    BloomFlareEffect* e = Make();
    e->bloomBlurIterations = iterations;
    auto px = Run(e, BrightSpot());
    EXPECT_EQ(e->bloomBlurIterations, std::max(iterations, 1));
    EXPECT_GT(Luma(Px(px, 27, 32)), 51 + 20);  // just beside the spot
    EXPECT_NEAR(Luma(Px(px, 4, 4)), 51, 3);    // far away: unchanged
    EXPECT_EQ(TemporariesInUse(), 0u);
  }
}

TEST_F(BloomTest, AnamorphicFlaresStreakSidewaysFarther) {
  BloomFlareEffect* plain = Make();
  auto without = Run(plain, BrightSpot());
  BloomFlareEffect* flared = Make();
  flared->lensFlares = true;
  flared->flareIntensity = 4;
  flared->flareThreshold = 0.1f;
  flared->stretchWidth = 12;  // the picture is small: streaks in units of 1/512 need length here
  auto with = Run(flared, BrightSpot());
  // Well to the side the streak adds light; as far above the spot it adds less.
  EXPECT_GT(Luma(Px(with, 18, 32)), Luma(Px(without, 18, 32)) + 3);
  EXPECT_GT(Luma(Px(with, 18, 32)) - Luma(Px(without, 18, 32)), Luma(Px(with, 32, 18)) - Luma(Px(without, 32, 18)));
}

TEST_F(BloomTest, HdrForcedOnWithoutHalfFloatsBlendsIn8BitWithTheChosenPass) {
  auto* forced = Make<BloomWithoutHalfFloat>();
  forced->hdrMode = BloomHdrMode::On;
  forced->blendPass = 0;  // screen
  auto got = Run(forced, BrightSpot());
  EXPECT_FALSE(forced->usedHdr);
  auto* screen = Make();
  screen->hdrMode = BloomHdrMode::Off;
  screen->blendPass = 0;
  auto want = Run(screen, BrightSpot());
  auto* add = Make();
  add->hdrMode = BloomHdrMode::Off;
  add->blendPass = 1;
  auto added = Run(add, BrightSpot());
  EXPECT_TRUE(engine::testing_render::Near(Px(got, 27, 32), Px(want, 27, 32), 2));
  EXPECT_GT(Luma(Px(added, 27, 32)), Luma(Px(got, 27, 32)) + 3);
}

}  // namespace
}  // namespace game::effects_test
