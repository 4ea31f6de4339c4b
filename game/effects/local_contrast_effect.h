#pragma once
// LocalContrastEffect: an unsharp mask. Each pixel is pushed away from a blurred copy of its
// surroundings, which sharpens detail without changing flat areas.
#include "effects/screen_effect_base.h"

namespace game {

class LocalContrastEffect : public ScreenEffectBase {
  ENGINE_TYPE(LocalContrastEffect, ScreenEffectBase)
 public:
  static void Describe(engine::TypeInfo<LocalContrastEffect>& t);
  // Settings.
  float intensity = 0.5f;   // how far pixels are pushed from their surroundings
  float threshold = 0;      // differences below this (0..1) are left alone
  float blurSpread = 1.0f;  // size of the surroundings, in quarter-size texels
  std::shared_ptr<engine::Shader> blurShader;
  std::shared_ptr<engine::Shader> compositeShader;
  // State.
  std::shared_ptr<engine::Material> blurMaterial;
  std::shared_ptr<engine::Material> compositeMaterial;

  LocalContrastEffect();
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
};

}  // namespace game
