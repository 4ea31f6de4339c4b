#pragma once
// ScatterDepthOfFieldEffect: depth of field around a focus distance or object, the blur amount
// of each pixel growing with its distance from the focus, with an optionally separately blurred
// foreground that spreads over what lies behind it.
#include "effects/screen_effect_base.h"
#include "engine/core/transform.h"

namespace game {

class ScatterDepthOfFieldEffect : public ScreenEffectBase {
  ENGINE_TYPE(ScatterDepthOfFieldEffect, ScreenEffectBase)
 public:
  static void Describe(engine::TypeInfo<ScatterDepthOfFieldEffect>& t);
  // Settings.
  engine::Ref<engine::Transform> focusTarget;  // focus on this object when set
  float focusDistance = 10;   // world units, without a target
  float focusRange = 0.05f;   // 0..0.3: the sharp range around the focus, relative to its depth
  float apertureSize = 10;    // larger blurs more; 0 or more
  float maxBlur = 2;          // spread of the blurs; 0 or more
  int blurQuality = 1;        // 0, 1 or 2: taps of the final blend
  int resolutionMode = 1;     // 0: work at full size; others: half
  bool nearBlur = false;      // blur the foreground separately
  float nearOverlap = 0.55f;  // spread of the foreground blur
  bool showFocus = false;     // show the blur amount instead
  std::shared_ptr<engine::Shader> dofShader;
  // State.
  float focalPoint01 = 10;  // focus depth as a fraction of the far plane
  int finalPass = 0;        // the pass of the last frame's final blend
  std::shared_ptr<engine::Material> dofMaterial;

  ScatterDepthOfFieldEffect();
  DeviceNeeds Needs() const override;
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
  float FocalDepth(float worldDistance) const;
};

}  // namespace game
