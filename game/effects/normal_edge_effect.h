#pragma once
// NormalEdgeEffect: draws outlines where depth or surface slope jumps, optionally over a plain
// background instead of the picture.
#include "effects/screen_effect_base.h"
#include "engine/math/color.h"

namespace game {

enum class EdgeDetectMode { RobertsCross = 0, Sobel = 1 };

class NormalEdgeEffect : public ScreenEffectBase {
  ENGINE_TYPE(NormalEdgeEffect, ScreenEffectBase)
 public:
  static void Describe(engine::TypeInfo<NormalEdgeEffect>& t);
  // Settings.
  EdgeDetectMode mode = EdgeDetectMode::RobertsCross;
  float sensitivityX = 1;     // to depth jumps
  float sensitivityY = 1;     // to bends of the surface
  float edgeOnlyAmount = 0;   // 1: outlines over backgroundColor only
  engine::Color backgroundColor = engine::Color::white();
  std::shared_ptr<engine::Shader> edgeShader;
  // State.
  std::shared_ptr<engine::Material> edgeMaterial;

  NormalEdgeEffect();
  DeviceNeeds Needs() const override;
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
};

}  // namespace game
