#pragma once
// BloomFlareEffect: a glow around the bright parts of the picture, with optional lens flares
// (mirrored ghosts, or anamorphic streaks). Works in half-float targets when the picture is HDR.
#include "effects/screen_effect_base.h"
#include "engine/math/color.h"
#include "engine/render/texture2d.h"

namespace game {

enum class BloomHdrMode { Auto = 0, On = 1, Off = 2 };
enum class FlareMode { Ghosting = 0, Anamorphic = 1, AnamorphicGhosts = 2 };

class BloomFlareEffect : public ScreenEffectBase {
  ENGINE_TYPE(BloomFlareEffect, ScreenEffectBase)
 public:
  static void Describe(engine::TypeInfo<BloomFlareEffect>& t);
  // Settings.
  int blendPass = 1;                 // pass of the final blend: 0 screen, 1 add
  BloomHdrMode hdrMode = BloomHdrMode::Auto;
  float blurSpread = 1.5f;           // in steps of 1/512 of the picture
  float brightMaskValue = 0.5f;      // 0..1: how much the picture's alpha weights the glow
  float bloomIntensity = 1.0f;
  float bloomThreshold = 0.5f;       // brightness above which parts glow
  int bloomBlurIterations = 2;       // at least one blur runs
  bool lensFlares = false;
  int flareBlurIterations = 2;
  FlareMode flareMode = FlareMode::Anamorphic;
  float stretchWidth = 3.5f;         // length of the streaks
  float flareIntensity = 1.0f;
  float flareThreshold = 0.3f;
  engine::Color flareColorA{0.4f, 0.4f, 0.8f, 0.75f};
  engine::Color flareColorB{0.4f, 0.8f, 0.8f, 0.75f};
  engine::Color flareColorC{0.8f, 0.4f, 0.8f, 0.75f};
  engine::Color flareColorD{0.8f, 0.4f, 0.0f, 0.75f};
  std::shared_ptr<engine::Texture2D> flareMask;  // none: a radial fade
  std::shared_ptr<engine::Shader> screenBlendShader;
  std::shared_ptr<engine::Shader> brightPassShader;
  std::shared_ptr<engine::Shader> blurShader;
  std::shared_ptr<engine::Shader> anamorphicFlareShader;
  std::shared_ptr<engine::Shader> ghostFlareShader;
  std::shared_ptr<engine::Shader> vignetteShader;
  std::shared_ptr<engine::Shader> addShader;
  // State.
  bool usedHdr = false;  // the last frame worked in half-float targets
  std::shared_ptr<engine::Material> screenBlendMaterial, brightPassMaterial, blurMaterial, anamorphicFlareMaterial,
      ghostFlareMaterial, vignetteMaterial, addMaterial;

  BloomFlareEffect();
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;

  void AddTo(float amount, engine::RenderTexture* from, engine::RenderTexture* to);
  void FlareBlend(engine::RenderTexture* from, engine::RenderTexture* to);
  void Vignette(float amount, engine::RenderTexture* from, engine::RenderTexture* to);
  void BrightFilter(float threshold, float maskValue, engine::RenderTexture* from, engine::RenderTexture* to,
                    int pass = 0);
};

}  // namespace game
