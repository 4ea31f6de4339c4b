#pragma once
// ToneMapEffect: brings an HDR picture into the displayable range, by one of seven mappings;
// the two adaptive ones measure the picture's average luminance and follow it over time.
#include "effects/screen_effect_base.h"
#include "engine/math/animation_curve.h"
#include "engine/render/texture2d.h"

namespace game {

enum class ToneMapping {
  Photographic = 0,     // pass 6
  ResponseCurve = 1,    // pass 4
  Exponential = 2,      // pass 5
  Contrast = 3,         // pass 8
  Filmic = 4,           // pass 7
  Adaptive = 5,         // pass 0
  AdaptiveWhite = 6,    // pass 10
};

class ToneMapEffect : public ScreenEffectBase {
  ENGINE_TYPE(ToneMapEffect, ScreenEffectBase)
 public:
  static void Describe(engine::TypeInfo<ToneMapEffect>& t);
  // Settings.
  ToneMapping mapping = ToneMapping::Photographic;
  int luminanceSize = 256;    // side of the square the luminance is measured in (adaptive; at least 2)
  float exposure = 1.5f;      // at least 0.001
  float keyValue = 0.4f;      // middle grey of the adaptive mappings, at least 0.001
  float whiteLevel = 2.0f;    // luminance that maps to white (adaptive with white point)
  float adaptRate = 1.5f;     // per second, at least 0.001
  engine::AnimationCurve responseCurve;  // mapping 1; empty: made from (0, 0) to (2, 1)
  std::shared_ptr<engine::Shader> toneMapShader;
  // State.
  std::shared_ptr<engine::Texture2D> curveTexture;        // 256 x 1 from responseCurve
  std::unique_ptr<engine::RenderTexture> adaptedLuminance;  // 1 x 1, kept across frames
  std::shared_ptr<engine::Material> toneMapMaterial;
  int chainLength = 0;  // luminance targets used by the last adaptive frame

  ToneMapEffect();
  DeviceNeeds Needs() const override;
  bool CheckResources() override;
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
  float UpdateCurve();
  bool CreateAdaptedTarget();
};

}  // namespace game
