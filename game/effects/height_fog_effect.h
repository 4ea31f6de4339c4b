#pragma once
// HeightFogEffect: fog that thickens with distance from the camera and toward the ground,
// rebuilt per pixel from the depth texture.
#include "effects/screen_effect_base.h"
#include "engine/math/color.h"

namespace game {

class HeightFogEffect : public ScreenEffectBase {
  ENGINE_TYPE(HeightFogEffect, ScreenEffectBase)
 public:
  static void Describe(engine::TypeInfo<HeightFogEffect>& t);
  // Settings.
  int fogMode = 0;             // pass: 0 distance and height, 1 distance, 2 height
  float fogStart = 200;        // world units from the camera where fog begins
  float fogDensity = 1.0f;     // sent x 0.01, per world unit
  float heightFalloff = 100;   // world units over which the fog thins upward by e
  float fogBaseHeight = 0;     // world height below which the fog is thickest
  engine::Color fogTint{0.5f, 0.5f, 0.5f, 1};
  std::shared_ptr<engine::Shader> fogShader;
  // State: the camera's, read every frame.
  float cameraNear = 0.5f, cameraFar = 50, cameraFov = 60, cameraAspect = 1.333333f;
  std::shared_ptr<engine::Material> fogMaterial;

  HeightFogEffect();
  DeviceNeeds Needs() const override;
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
  // A quad over the target whose vertices carry the row of their frustum corner in z:
  // 3 bottom-left, 2 bottom-right, 1 top-right, 0 top-left.
  static void DrawCornerQuad(engine::Texture* source, engine::RenderTexture* destination, engine::Material* material, int pass);
};

}  // namespace game
