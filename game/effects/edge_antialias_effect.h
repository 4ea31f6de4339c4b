#pragma once
// EdgeAntialiasEffect: smooths the stair-stepped edges of the picture, by one of seven methods
// with a shader each.
#include <array>

#include "effects/screen_effect_base.h"

namespace game {

enum class EdgeAntialiasMode {
  Luma = 0,     // luminance edges blended across and along
  Tuned = 1,    // the same with the three thresholds below
  Soft = 2,     // four filtered diagonal taps (anisotropic)
  Normal = 3,   // averaged along the edge normal
  Sharp = 4,    // limited blend that keeps edges crisp
  Long = 5,     // reaching far along long edges
  TwoPass = 6,  // luminance into alpha first, then the blend
};

class EdgeAntialiasEffect : public ScreenEffectBase {
  ENGINE_TYPE(EdgeAntialiasEffect, ScreenEffectBase)
 public:
  static void Describe(engine::TypeInfo<EdgeAntialiasEffect>& t);
  static constexpr int kModes = 7;
  // Settings.
  EdgeAntialiasMode mode = EdgeAntialiasMode::Tuned;
  float edgeThresholdMin = 0.05f;  // Tuned: contrast always left alone
  float edgeThreshold = 0.2f;      // Tuned: contrast left alone, relative to the brightest neighbour
  float edgeSharpness = 4.0f;      // Tuned: texels the blend reaches along an edge
  float sharpThreshold = 0.2f;     // Sharp: relative contrast of an edge
  float sharpSharpness = 18.0f;    // Sharp: higher keeps edges crisper
  bool mode4AltPass = false;       // Sharp: the wider pass
  bool mode6AltPass = false;       // TwoPass: the wider second pass
  std::shared_ptr<engine::Shader> lumaShader, tunedShader, softShader, normalShader, sharpShader, longShader,
      twoPassShader;  // one per mode
  // State.
  std::array<std::shared_ptr<engine::Material>, kModes> modeMaterials;

  EdgeAntialiasEffect();
  void CheckMoreResources() override;
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
  // The shader of a mode, in mode order.
  std::shared_ptr<engine::Shader>& ModeShader(int mode);
};

}  // namespace game
