#pragma once
// GrainEffect: film grain, a noise tile laid over the picture in a grid of cells, each reading
// the tile from a place of its own that changes every frame.
#include "effects/screen_effect_base.h"
#include "engine/math/vector3.h"
#include "engine/render/texture2d.h"

namespace game {

class GrainEffect : public ScreenEffectBase {
  ENGINE_TYPE(GrainEffect, ScreenEffectBase)
 public:
  static void Describe(engine::TypeInfo<GrainEffect>& t);
  // Settings.
  engine::Vector3 grainParams{0.975f, 0.875f, 1.2f};  // midtone response, shadow/highlight response, strength
  engine::Vector3 channelTiling{24, 28, 34};          // noise texels across one quad, per channel
  engine::Vector3 channelWeights{1, 1, 1};            // grain per channel
  engine::FilterMode noiseFilterMode = engine::FilterMode::Bilinear;
  std::shared_ptr<engine::Texture2D> noiseTexture;
  std::shared_ptr<engine::Shader> grainShader;
  // State.
  std::shared_ptr<engine::Material> grainMaterial;

  GrainEffect();
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
  // Covers the target in one pass with cells one noise tile wide, each reading a random place
  // of the tile (drawn afresh from the engine's random stream on every call). Returns the
  // number of cells.
  static int DrawNoiseGrid(engine::Texture* source, engine::RenderTexture* destination, engine::Material* material,
                           engine::Texture* noise, int pass);
};

}  // namespace game
