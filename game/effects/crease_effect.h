#pragma once
// CreaseEffect: darkens creases, the places that lie deeper than their surroundings, from the
// depth texture: a cheap shading of corners and of what lies just behind an edge.
#include "effects/screen_effect_base.h"

namespace game {

class CreaseEffect : public ScreenEffectBase {
  ENGINE_TYPE(CreaseEffect, ScreenEffectBase)
 public:
  static void Describe(engine::TypeInfo<CreaseEffect>& t);
  // Settings.
  float intensity = 0.5f;  // darkening per unit of relative depth step
  int softness = 1;        // blur iterations of the surrounding depth
  float spread = 1.0f;     // blur spread, in steps of 1/512 of the picture
  std::shared_ptr<engine::Shader> blurShader;
  std::shared_ptr<engine::Shader> depthFetchShader;
  std::shared_ptr<engine::Shader> creaseApplyShader;
  // State.
  std::shared_ptr<engine::Material> blurMaterial, depthFetchMaterial, creaseApplyMaterial;

  CreaseEffect();
  DeviceNeeds Needs() const override;
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
};

}  // namespace game
