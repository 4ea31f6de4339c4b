#pragma once
// OverlayEffect: blends a texture over the picture (overlay, multiply, screen, add or alpha).
#include "effects/screen_effect_base.h"
#include "engine/render/texture2d.h"

namespace game {

class OverlayEffect : public ScreenEffectBase {
  ENGINE_TYPE(OverlayEffect, ScreenEffectBase)
 public:
  static void Describe(engine::TypeInfo<OverlayEffect>& t);
  // Settings.
  int blendPass = 3;  // pass: 0 overlay, 1 multiply, 2 screen, 3 add, 4 alpha
  float intensity = 1.0f;  // 0 leaves the picture as it is
  std::shared_ptr<engine::Texture2D> overlayTexture;  // the texture laid over
  std::shared_ptr<engine::Shader> overlayShader;
  // State.
  std::shared_ptr<engine::Material> overlayMaterial;

  OverlayEffect();
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
};

}  // namespace game
