#pragma once
// BarrelDistortEffect: bends the picture as a wide lens does, its rim drawn in toward the middle.
#include "effects/screen_effect_base.h"
#include "engine/render/texture2d.h"

namespace game {

class BarrelDistortEffect : public ScreenEffectBase {
  ENGINE_TYPE(BarrelDistortEffect, ScreenEffectBase)
 public:
  static void Describe(engine::TypeInfo<BarrelDistortEffect>& t);
  // Settings.
  float strengthX = 0.05f;  // bend across
  float strengthY = 0.05f;  // bend up and down
  std::shared_ptr<engine::Shader> distortShader;
  // State.
  std::shared_ptr<engine::Material> distortMaterial;

  BarrelDistortEffect();
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
};

}  // namespace game
