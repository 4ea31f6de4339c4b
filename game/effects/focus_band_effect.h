#pragma once
// FocusBandEffect: keeps a band of depth around one distance sharp and blurs what lies before
// and beyond it, as a camera lens focused there would.
#include "effects/screen_effect_base.h"
#include "engine/math/vector4.h"

namespace game {

class FocusBandEffect : public ScreenEffectBase {
  ENGINE_TYPE(FocusBandEffect, ScreenEffectBase)
 public:
  static void Describe(engine::TypeInfo<FocusBandEffect>& t);
  // Settings.
  int downsampleFactor = 2;      // 1..4: the blur works at this fraction of the size
  int farBlurPasses = 2;         // 0..4 rounds of the far blur
  bool nearBlurEnabled = true;   // blur the foreground too
  int nearBlurPasses = 2;        // rounds of the foreground blur
  float blurWidth = 1.5f;        // spread, in steps of 1/512 of the picture
  float focusDistance = 30;      // world units to the band's centre
  float bandSmoothness = 1.65f;  // how quickly the blur sets in, relative to the distance
  bool showBand = false;         // show the blur amounts instead
  std::shared_ptr<engine::Shader> focusShader;
  // State.
  engine::Vector4 bandParams{0, 0.2f, 1, 1};
  std::shared_ptr<engine::Material> focusMaterial;

  FocusBandEffect();
  DeviceNeeds Needs() const override;
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
};

}  // namespace game
