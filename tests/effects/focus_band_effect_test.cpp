#include "effects/focus_band_effect.h"

#include "effects/effect_test_support.h"

namespace game::effects_test {
namespace {

class FocusBandTest : public EffectTest {
 protected:
  FocusBandEffect* Make() {
    auto* e = StripedDepthScene()->AddComponent<FocusBandEffect>();
    e->focusShader = ShaderOf("effects/focus_band");
    e->blurWidth = 6;  // the picture is small: spreads in 1/512 steps need width here
    e->bandSmoothness = 0.5f;
    return e;
  }
};

// The near box covers x < 32 at 4 units, the far one x > 32 at 40.
TEST_F(FocusBandTest, TheFocusedDepthStaysSharpAndTheOtherBlurs) {
  for (bool nearBlur : {true, false}) {
    SCOPED_TRACE(nearBlur);
    eng_->DestroyAll();
    FocusBandEffect* e = Make();
    e->nearBlurEnabled = nearBlur;
    e->focusDistance = 4;
    auto sharpNear = Frame();
    e->focusDistance = 40;
    auto sharpFar = Frame();
    const int nearWhenFocused = RowDetail(sharpNear, 32, 4, 26), farWhenFocused = RowDetail(sharpFar, 32, 38, 60);
    EXPECT_GT(nearWhenFocused, 1500);
    EXPECT_GT(farWhenFocused, 1500);
    EXPECT_LT(RowDetail(sharpNear, 32, 38, 60), farWhenFocused / 2);  // far blurred while the near is in focus
    if (nearBlur) EXPECT_LT(RowDetail(sharpFar, 32, 4, 26), nearWhenFocused / 2);
    else EXPECT_GT(RowDetail(sharpFar, 32, 4, 26), nearWhenFocused * 9 / 10);  // the foreground is left sharp
    EXPECT_EQ(TemporariesInUse(), 0u);
  }
}

TEST_F(FocusBandTest, OutOfRangeSettingsAreClampedAndWrittenBack) {
  FocusBandEffect* e = Make();
  e->downsampleFactor = 7;
  e->farBlurPasses = -1;
  e->nearBlurEnabled = false;
  e->focusDistance = 4;
  auto px = Frame();
  EXPECT_EQ(e->downsampleFactor, 4);
  EXPECT_EQ(e->farBlurPasses, 0);
  // With no far blur the far image is only the downsampled copy: coarser, not smeared away.
  EXPECT_GT(RowDetail(px, 32, 38, 60), 0);
}

}  // namespace
}  // namespace game::effects_test
