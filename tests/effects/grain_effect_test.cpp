/*
 * Checks the grain effect by calling OnRenderImage on small sources and comparing the pixels read
 * back. Make() supplies the effect with a repeatable noise tile, and Measure() reduces a picture
 * to its mean brightness and spread. The grain also draws on the engine's global random stream, so
 * a replay needs InitState with the same seed right before the call. Other tests count the cells
 * of the noise grid and take the tile away.
 */
#include "effects/grain_effect.h"

#include <cmath>

#include "effects/effect_test_support.h"
#include "engine/math/random.h"
#include "engine/io/assets.h"

namespace game::effects_test {
namespace {

using engine::Color;

class GrainTest : public EffectTest {
 protected:
  GrainEffect* Make() {
    auto* e = Holder()->AddComponent<GrainEffect>();
    e->grainShader = ShaderOf("effects/grain");
    e->noiseTexture = std::make_shared<engine::Texture2D>(16, 16);
    uint32_t h = 12345;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        // h carries on from call to call and wraps at 32 bits; its bits 8 to 15 give 0 to 255,
        // scaled to 0..1.
        auto next = [&] { return static_cast<float>((h = h * 1664525u + 1013904223u) >> 8 & 0xff) / 255.0f; };
        // Declarators run left to right, so the channels draw in a fixed order, which arguments of
        // one call would not guarantee.
        const float r = next(), g = next(), b = next();
        e->noiseTexture->SetPixel(x, y, Color(r, g, b));
      }
    e->noiseTexture->Apply();
    return e;
  }
  struct Stats {
    double mean = 0, spread = 0;
  };
  // The spread is the standard deviation of Luma. px must not be empty, as both steps divide by
  // its size.
  static Stats Measure(const std::vector<Color32>& px) {
    Stats s;
    for (const auto& c : px) s.mean += Luma(c);
    s.mean /= static_cast<double>(px.size());
    for (const auto& c : px) s.spread += (Luma(c) - s.mean) * (Luma(c) - s.mean);
    s.spread = std::sqrt(s.spread / static_cast<double>(px.size()));
    return s;
  }
};

TEST_F(GrainTest, AddsNoiseAroundTheSameBrightnessThatMovesEveryFrameAndReplaysFromItsSeed) {
  GrainEffect* e = Make();
  RenderTexture* src = Source([](int, int) { return Color(0.5f, 0.5f, 0.5f); });
  RenderTexture* a = Target();
  RenderTexture* b = Target();
  RenderTexture* again = Target();
  engine::Random::InitState(7);
  e->OnRenderImage(src, a);
  e->OnRenderImage(src, b);
  engine::Random::InitState(7);
  e->OnRenderImage(src, again);
  const auto pa = Read(a), pb = Read(b);
  const Stats s = Measure(pa);
  EXPECT_NEAR(s.mean, 128, 8);  // grain, not a shift in brightness
  EXPECT_GT(s.spread, 4);
  int differing = 0;
  for (size_t i = 0; i < pa.size(); ++i) differing += Luma(pa[i]) != Luma(pb[i]);
  EXPECT_GT(differing, static_cast<int>(pa.size()) / 4);
  EXPECT_EQ(Read(again), pa);  // the same random stream, the same grain
  // The 16-pixel cells read the tile from places of their own: no two neighbours repeat.
  int repeats = 0;
  for (int cy = 0; cy < kH / 16; ++cy)
    for (int cx = 0; cx + 1 < kW / 16; ++cx) {
      int same = 0;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) same += Luma(Px(pa, cx * 16 + x, cy * 16 + y)) == Luma(Px(pa, cx * 16 + 16 + x, cy * 16 + y));
      // A pair of cells counts as a repeat when more than 192 of its 256 pixels match, since some
      // match by chance.
      repeats += same > 16 * 16 * 3 / 4;
    }
  EXPECT_EQ(repeats, 0);
}

TEST_F(GrainTest, TheGridOfA1024By768PictureHas16ColumnsOf64PixelSquares) {
  GrainEffect* e = Make();
  e->noiseTexture = std::make_shared<engine::Texture2D>(64, 64);
  // Run for grainMaterial, which the direct DrawNoiseGrid call below takes.
  e->CheckResources();
  engine::RenderTexture src(1024, 768, 0), dst(1024, 768, 0);
  src.Create();
  dst.Create();
  // 16 columns of 1/16 of the width; rows of the same 64 pixels: 768 / 64 = 12.
  EXPECT_EQ(GrainEffect::DrawNoiseGrid(&src, &dst, e->grainMaterial.get(), e->noiseTexture.get(), 0), 16 * 12);
}

TEST_F(GrainTest, WithoutANoiseTileThePicturePassesThrough) {
  GrainEffect* e = Make();
  e->noiseTexture.reset();
  RenderTexture* dst = Target();
  e->OnRenderImage(Source([](int x, int) { return Color(x / 64.0f, 0.2f, 0.7f); }), dst);
  // At x = 32 the red is 32 / 64 = 0.5, about 128 of 255.
  EXPECT_TRUE(engine::testing_render::Near(Px(Read(dst), 32, 5), Color32(128, 51, 179), 2));
}

}  // namespace
}  // namespace game::effects_test
