#pragma once
// CurveColorEffect: remaps the picture's colours through curves per channel, optionally with a
// second set for far pixels blended in by depth, and optionally swaps one chosen colour.
#include "effects/screen_effect_base.h"
#include "engine/math/animation_curve.h"
#include "engine/math/color.h"
#include "engine/render/texture2d.h"

namespace game {

class CurveColorEffect : public ScreenEffectBase {
  ENGINE_TYPE(CurveColorEffect, ScreenEffectBase)
 public:
  static void Describe(engine::TypeInfo<CurveColorEffect>& t);
  // Settings. Curves map 0..1 to 0..1; the defaults leave colours as they are.
  engine::AnimationCurve redChannel = Identity(), greenChannel = Identity(), blueChannel = Identity();
  engine::AnimationCurve zCurve = Identity();  // depth 0..1 to the share of the far curves
  engine::AnimationCurve depthRedChannel = Identity(), depthGreenChannel = Identity(), depthBlueChannel = Identity();
  bool useDepth = false;
  bool selective = false;                      // also replace selectiveFrom by selectiveTo
  engine::Color selectiveFrom = engine::Color::white();
  engine::Color selectiveTo = engine::Color::white();
  int curveMode = 0;                           // 1: the depth curves need the depth texture
  std::shared_ptr<engine::Shader> simpleShader;
  std::shared_ptr<engine::Shader> depthShader;
  std::shared_ptr<engine::Shader> selectiveShader;
  // State.
  bool updateTextures = true;  // rebuild the lookup textures before the next frame
  std::shared_ptr<engine::Texture2D> rgbChannelTex, rgbDepthChannelTex, zCurveTex;
  std::shared_ptr<engine::Material> simpleMaterial, depthMaterial, selectiveMaterial;

  void Start() override;
  CurveColorEffect();
  DeviceNeeds Needs() const override;
  bool CheckResources() override;
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
  void UpdateParameters();
  static engine::AnimationCurve Identity() { return engine::AnimationCurve{{0, 0, 1, 1}, {1, 1, 1, 1}}; }
};

}  // namespace game
