/*
 * Runs each antialiasing mode over a hard black and white diagonal and counts the grey pixels
 * before and after. The source has none, so any grey in the result was made by the effect, and a
 * result without grey is a plain copy. The second test uses this to show that a mode without its
 * shader passes the picture through and leaves the effect on.
 */
#include "effects/edge_antialias_effect.h"

#include "effects/effect_test_support.h"

namespace game::effects_test {
namespace {

using engine::Color;

using EdgeAntialiasTest = EffectTest;

// A hard, stair-stepped diagonal edge: white above the line y = x / 2 + 16, black below.
Color Staircase(int x, int y) { return y > x / 2 + 16 ? Color::white() : Color::black(); }

// Counts the clearly grey pixels in rows y0 up to but not including y1. The limits 25 and 230
// leave out pixels that are nearly black or nearly white.
int Intermediate(const std::vector<Color32>& px, int y0, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < 64; ++x) {
      const int l = Luma(px[static_cast<size_t>(y * 64 + x)]);
      n += l > 25 && l < 230;
    }
  return n;
}

TEST_F(EdgeAntialiasTest, EveryModeSmoothsTheStepsAndLeavesFlatAreas) {
  struct Case {
    EdgeAntialiasMode mode;
    bool altPass;
  };
  const Case cases[] = {{EdgeAntialiasMode::Luma, false},  {EdgeAntialiasMode::Tuned, false},
                        {EdgeAntialiasMode::Soft, false},  {EdgeAntialiasMode::Normal, false},
                        {EdgeAntialiasMode::Sharp, false}, {EdgeAntialiasMode::Sharp, true},
                        {EdgeAntialiasMode::Long, false},  {EdgeAntialiasMode::TwoPass, false},
                        {EdgeAntialiasMode::TwoPass, true}};
  for (const Case& c : cases) {
    // The last digit is the alternative pass and the digits before it are the mode.
    SCOPED_TRACE(static_cast<int>(c.mode) * 10 + c.altPass);
    auto* e = Holder()->AddComponent<EdgeAntialiasEffect>();
    const char* names[] = {"luma", "tuned", "soft", "normal", "sharp", "long", "two_pass"};
    // The names are looked up by mode number, so they must keep the order of the modes and there
    // must be one for each of the kModes.
    for (int i = 0; i < EdgeAntialiasEffect::kModes; ++i) e->ModeShader(i) = ShaderOf(std::string("effects/edge_aa_") + names[i]);
    e->mode = c.mode;
    e->mode4AltPass = e->mode6AltPass = c.altPass;
    RenderTexture* src = Source(Staircase);
    RenderTexture* dst = Target();
    e->OnRenderImage(src, dst);
    auto before = Read(src), after = Read(dst);
    EXPECT_EQ(Intermediate(before, 0, 64), 0);
    // The edge climbs one row every two columns and crosses all 64 columns, from row 16 to row 47,
    // so more than 40 grey pixels means that most of its length was smoothed.
    EXPECT_GT(Intermediate(after, 0, 64), 40);  // grey steps along the edge
    EXPECT_EQ(Luma(Px(after, 60, 4)), 0);        // far from the edge: untouched
    EXPECT_EQ(Luma(Px(after, 4, 60)), 255);
    EXPECT_EQ(TemporariesInUse(), 0u);
  }
}

TEST_F(EdgeAntialiasTest, AModeWithoutItsShaderCopiesThePicture) {
  auto* e = Holder()->AddComponent<EdgeAntialiasEffect>();
  // The shader set here belongs to a different mode from the one chosen below.
  e->lumaShader = ShaderOf("effects/edge_aa_luma");
  e->mode = EdgeAntialiasMode::Long;
  RenderTexture* dst = Target();
  e->OnRenderImage(Source(Staircase), dst);
  EXPECT_EQ(Intermediate(Read(dst), 0, 64), 0);
  EXPECT_TRUE(e->enabled());  // the others' materials are made softly: a missing one is no fault
}

}  // namespace
}  // namespace game::effects_test
