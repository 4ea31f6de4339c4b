#pragma once
// VignetteEffect: darkens and softens the rim of the picture and splits its colours there, as
// a simple lens does.
#include "effects/screen_effect_base.h"

namespace game {

class VignetteEffect : public ScreenEffectBase {
  ENGINE_TYPE(VignetteEffect, ScreenEffectBase)
 public:
  static void Describe(engine::TypeInfo<VignetteEffect>& t);
  // Settings.
  float intensity = 0.375f;  // darkening in the corners, 0..1 or so
  float aberration = 0.2f;   // colour split at the rim
  float blur = 0.1f;         // blend toward the blurred picture at the rim
  float blurSpread = 1.5f;   // spread of the blur, in steps of 1/512 of the picture
  std::shared_ptr<engine::Shader> vignetteShader;
  std::shared_ptr<engine::Shader> separableBlurShader;
  std::shared_ptr<engine::Shader> chromAberrationShader;
  // State.
  std::shared_ptr<engine::Material> vignetteMaterial;
  std::shared_ptr<engine::Material> separableBlurMaterial;
  std::shared_ptr<engine::Material> chromAberrationMaterial;

  VignetteEffect();
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
};

}  // namespace game
