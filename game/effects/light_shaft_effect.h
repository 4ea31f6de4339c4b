#pragma once
// LightShaftEffect: shafts of light radiating from the sun through gaps in what stands before
// the sky, by radial blurs of the bright sky around the sun.
#include "effects/screen_effect_base.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"

namespace game {

enum class ShaftBlend { Screen = 0, Add = 1 };

class LightShaftEffect : public ScreenEffectBase {
  ENGINE_TYPE(LightShaftEffect, ScreenEffectBase)
 public:
  static void Describe(engine::TypeInfo<LightShaftEffect>& t);
  // Settings.
  int resolution = 1;                    // divider of the shafts' target: 1 halves, 2 full, others quarter
  ShaftBlend blendMode = ShaftBlend::Screen;
  engine::Ref<engine::Transform> sunTransform;  // none: the middle of the view
  int radialIterations = 2;              // 1..4 rounds of two radial blurs
  engine::Color sunColor = engine::Color::white();
  float shaftBlurRadius = 2.5f;          // length of the shafts
  float shaftIntensity = 1.15f;
  float skyAlpha = 0.75f;                // how much of the sky picture shines (sent as 1 - it)
  float maxRadius = 0.75f;               // reach of the sun's glow, in view widths
  bool useDepth = true;                  // find the sky by depth; off: by a skybox picture
  std::shared_ptr<engine::Shader> sunShaftsShader;
  std::shared_ptr<engine::Shader> simpleClearShader;
  // State.
  std::shared_ptr<engine::Material> sunShaftsMaterial, simpleClearMaterial;
  bool sunInFront = true;  // the last frame's sun was in front of the camera

  LightShaftEffect();
  DeviceNeeds Needs() const override;
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
};

}  // namespace game
